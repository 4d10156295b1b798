// Times the stability count inside one process, build by build (the
// walk's and the block count's, runs alternated), and the first place
// alone, for bench/stability_bench.py; also measures the clock with a
// chain of dependent adds.
//
//     stability_kernels FILE WITHIN JOBS RUNS [first | fast | blocks]
//
// "fast" leaves out the baseline build, which whole-space runs would wait
// minutes for; "blocks" keeps the block count's builds alone.
// Prints JSON: the measured clock (GHz), and per build its name and the
// seconds of each run (and the first-place count of each object and a
// digest of the whole table, which must agree between builds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool/analysis/first_place.h"
#include "tool/analysis/stability.h"
#include "tool/analysis/stability_blocks.h"
#include "tool/cli/load.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cycles per second from adds that each wait for the one before: one a
// cycle on every x86-64 core. The best of several tries, as other work
// on the machine only ever slows it.
double measured_ghz() {
    double best = 0;
    for (int attempt = 0; attempt < 7; ++attempt) {
        uint64_t x = 0;
        constexpr int ROUNDS = 2000000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ROUNDS; ++i) {
#define ADD4 "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
#define ADD20 ADD4 ADD4 ADD4 ADD4 ADD4
            asm volatile(ADD20 ADD20 ADD20 ADD20 ADD20 : "+r"(x));
        }
        const double s = seconds_since(start);
        best = std::max(best, double(ROUNDS) * 100 / s / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: stability_kernels FILE WITHIN JOBS RUNS [first | fast | blocks]\n");
        return 2;
    }
    std::string message;
    if (!load_ranked_tables(argv[1], message)) {
        std::fprintf(stderr, "stability_kernels: %s\n", message.c_str());
        return 1;
    }
    const int within = std::atoi(argv[2]), jobs = std::atoi(argv[3]), runs = std::atoi(argv[4]);
    const std::string only = argc > 5 ? argv[5] : "";
    const bool first = only == "first";
    std::vector<StabilityKernel> kernels = stability_kernels();
    if (first) kernels = {StabilityKernel::best};
    if (only == "fast" && kernels.size() > 1) kernels.erase(kernels.begin());
    if (only == "blocks")
        kernels.erase(std::remove_if(kernels.begin(), kernels.end(), [](StabilityKernel k) { return !is_block_kernel(k); }),
                      kernels.end());
    // Run r of every build, then run r + 1 of every build: whatever else
    // the machine does weighs on all builds alike.
    std::vector<std::vector<double>> seconds(kernels.size());
    std::vector<Stability> result(kernels.size());
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < kernels.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const StabilityRun run{jobs, nullptr, {}, kernels[i]};
            if (!(first ? compute_first_place(within, run, result[i]) : compute_stability(within, run, result[i])))
                return 1;
            seconds[i].push_back(seconds_since(start));
        }
    std::printf("{\"ghz\": %.4f, \"builds\": [", measured_ghz());
    for (size_t i = 0; i < kernels.size(); ++i) {
        const Stability& s = result[i];
        std::printf("%s{\"name\": \"%s\", \"seconds\": [", i ? ", " : "", first ? "first place" : kernel_name(kernels[i]));
        for (int r = 0; r < runs; ++r) std::printf("%s%.6f", r ? ", " : "", seconds[i][size_t(r)]);
        std::printf("], \"settings\": %llu, \"first\": [", (unsigned long long)s.settings);
        for (int p = 0; p < s.objects; ++p) std::printf("%s%llu", p ? ", " : "", (unsigned long long)s.count[p][0]);
        // A digest of the whole table, which must agree between builds.
        uint64_t digest = 0;
        for (int p = 0; p < s.objects; ++p)
            for (int q = 0; q < s.objects; ++q) digest = digest * 1000003 + s.count[p][q];
        std::printf("], \"table\": \"%016llx\"}", (unsigned long long)digest);
    }
    std::printf("]}\n");
    return 0;
}

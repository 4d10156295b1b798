#include "tool/analysis/stability.h"

#include "tool/analysis/first_place.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The space is cut into chunks of whole digits, handed to the threads from
// one atomic counter; within a chunk the kernel (stability_kernel.inc)
// walks the outer digits in Gray order and settles the fastest digit for
// all its values at once. The walk counts ranks alone: the central
// priorities come from the first place, counted without a walk.

namespace {

constexpr int LANES = 16;

typedef int16_t Words __attribute__((vector_size(2 * LANES)));
typedef int8_t Bytes __attribute__((vector_size(2 * LANES)));
static_assert(MAX_OBJECTS <= 2 * LANES, "two vectors of scores hold every object");

struct Digit {
    int slot;  // criterion
    int sign;
    int low;   // magnitude
    int length;
};

struct Space {
    int n = 0;
    int c = 0;
    int m = 0;                    // digits: criteria with more than one value
    Digit digit[MAX_CRITERIA]{};  // longest first; digit 0 is settled whole, digit 1 turns fastest
    int priority[MAX_CRITERIA]{};  // criteria that do not vary keep this
    int rating[MAX_OBJECTS][MAX_CRITERIA]{};
    int inner = 0;  // digits within one chunk (digit 0 among them); the others fix the chunk
    uint64_t chunk_size = 1;
    uint64_t chunks = 1;
};

struct Tally {
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS];
};

PriorityRange range_of(int weight, int within) {
    const int sign = weight < 0 ? -1 : 1;
    const int magnitude = std::abs(weight);
    return PriorityRange{sign * std::max(1, magnitude - within), sign * std::min(9, magnitude + within)};
}

int values_in(const PriorityRange& r) { return std::abs(r.high - r.low) + 1; }

// Chunks enough for every thread to get many (so that uneven ones even
// out and a stop is seen soon), each still long enough that setting one
// up costs nothing against walking it.
void choose_chunks(Space& s, int jobs) {
    s.inner = s.m;
    s.chunk_size = 1;
    for (int d = 0; d < s.m; ++d) s.chunk_size *= uint64_t(s.digit[d].length);
    s.chunks = 1;
    constexpr uint64_t MIN_CHUNK = 4096;
    while (s.inner > 1 && s.chunks < uint64_t(32) * uint64_t(jobs) &&
           s.chunk_size / uint64_t(s.digit[s.inner - 1].length) >= MIN_CHUNK) {
        --s.inner;
        s.chunk_size /= uint64_t(s.digit[s.inner].length);
        s.chunks *= uint64_t(s.digit[s.inner].length);
    }
}

Space space_of(int within, int jobs) {
    Space s;
    s.n = count_objects(objects);
    s.c = count_criteria(criteria);
    for (int p = 0; p < s.n; ++p)
        for (int k = 0; k < s.c; ++k) s.rating[p][k] = objects[p].rating[k];
    for (int k = 0; k < s.c; ++k) {
        const PriorityRange r = range_of(criteria[k].weight, within);
        s.priority[k] = criteria[k].weight;
        if (values_in(r) > 1)
            s.digit[s.m++] = Digit{k, criteria[k].weight < 0 ? -1 : 1, std::abs(r.low), values_in(r)};
    }
    std::stable_sort(s.digit, s.digit + s.m, [](const Digit& a, const Digit& b) { return a.length > b.length; });
    choose_chunks(s, jobs);
    return s;
}

#define ALWAYS_INLINE __attribute__((always_inline)) inline

// The kernel, built for AVX-512 and AVX2 as well as the baseline where
// the loader can tell which the machine has. STABILITY_BASELINE_ONLY
// builds the baseline alone, as a compiler without the others would.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__) && !defined(STABILITY_BASELINE_ONLY)
#define STABILITY_CHOOSES 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define STABILITY_AVX2 1
#include "tool/analysis/stability_kernel.inc"
#undef STABILITY_AVX2
}  // namespace avx2
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
namespace avx512 {
#define STABILITY_AVX2 1
#define STABILITY_AVX512 1
#include "tool/analysis/stability_kernel.inc"
#undef STABILITY_AVX512
#undef STABILITY_AVX2
}  // namespace avx512
#pragma GCC pop_options
#endif

namespace baseline {
#include "tool/analysis/stability_kernel.inc"
}  // namespace baseline

typedef bool (*Kernel)(const Space&, Tally&, uint64_t, const std::atomic<bool>*);

bool runs_here(StabilityKernel kernel) {
    switch (kernel) {
    case StabilityKernel::best:
    case StabilityKernel::baseline: return true;
#ifdef STABILITY_CHOOSES
    case StabilityKernel::avx2: return __builtin_cpu_supports("avx2");
    case StabilityKernel::avx512:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
    default: return false;
#endif
    }
    return false;
}

Kernel kernel_of(StabilityKernel kernel) {
    if (kernel == StabilityKernel::best) {
        const std::vector<StabilityKernel> here = stability_kernels();
        kernel = here.back();
    }
    switch (kernel) {
#ifdef STABILITY_CHOOSES
    case StabilityKernel::avx2: return avx2::walk_chunk;
    case StabilityKernel::avx512: return avx512::walk_chunk;
#endif
    default: return baseline::walk_chunk;
    }
}

struct Shared {
    Shared(const Space& s, const std::atomic<bool>* flag, Kernel k) : space(s), stop(flag), kernel(k) {}
    const Space space;
    const std::atomic<bool>* stop;
    const Kernel kernel;
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    Tally total{};
};

void work(Shared& shared) {
    auto tally = std::make_unique<Tally>();
    *tally = Tally{};
    for (;;) {
        const uint64_t chunk = shared.next_chunk.fetch_add(1);
        if (chunk >= shared.space.chunks) break;
        if (!shared.kernel(shared.space, *tally, chunk, shared.stop)) {
            shared.stopped = true;
            break;
        }
        shared.done += shared.space.chunk_size;
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (int p = 0; p < MAX_OBJECTS; ++p)
        for (int r = 0; r < MAX_OBJECTS; ++r) shared.total.count[p][r] += tally->count[p][r];
    --shared.running;
    shared.finished.notify_all();
}

}  // namespace

std::vector<StabilityKernel> stability_kernels() {
    std::vector<StabilityKernel> here;
    for (const StabilityKernel k : {StabilityKernel::baseline, StabilityKernel::avx2, StabilityKernel::avx512})
        if (runs_here(k)) here.push_back(k);
    return here;
}

const char* kernel_name(StabilityKernel kernel) {
    switch (kernel) {
    case StabilityKernel::best: return kernel_name(stability_kernels().back());
    case StabilityKernel::baseline: return "baseline";
    case StabilityKernel::avx2: return "AVX2";
    case StabilityKernel::avx512: return "AVX-512";
    }
    return "baseline";
}

void describe_space(int within, Stability& space) {
    space.within = within;
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    space.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        space.range[k] = range_of(criteria[k].weight, within);
        space.settings *= uint64_t(values_in(space.range[k]));
    }
}

bool compute_stability(int within, const StabilityRun& run, Stability& result) {
    result = Stability{};
    describe_space(within, result);
    if (result.objects == 0) return true;
    const int jobs = std::max(1, run.jobs);
    Shared shared(space_of(within, jobs), run.stop, kernel_of(run.kernel));
    const int threads = int(std::min<uint64_t>(uint64_t(jobs), shared.space.chunks));
    shared.running = threads;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(work, std::ref(shared));
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        while (!shared.finished.wait_for(lock, std::chrono::milliseconds(200),
                                         [&] { return shared.running == 0; })) {
            if (run.progress) {
                lock.unlock();
                run.progress(shared.done.load());
                lock.lock();
            }
        }
    }
    for (auto& w : workers) w.join();
    if (shared.stopped) return false;
    Stability first;
    if (!compute_first_place(within, run, first)) return false;
    for (int p = 0; p < result.objects; ++p) {
        for (int r = 0; r < result.objects; ++r) result.count[p][r] = shared.total.count[p][r];
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = first.first_priority_sum[p][k];
    }
    return true;
}

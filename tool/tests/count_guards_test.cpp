// Guards that identical counts cannot fool, on the bench's two files. The
// work of the first place and of the walk is held to bounds: a slower path
// gives the very same counts, so only the work done shows it. And the
// build of the count that runs must be the widest the processor runs; a
// build this machine cannot run shows as a skipped test, by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/first_place.h"
#include "tool/analysis/stability.h"
#include "tool/analysis/stability_blocks.h"
#include "tool_fixture.h"

// The builds by name in the test list, not as bytes.
void PrintTo(StabilityKernel kernel, std::ostream* out) { *out << kernel_name(kernel); }

namespace {

struct BenchFile {
    const char* name;
    int priority[MAX_CRITERIA];
    int rating[MAX_OBJECTS][MAX_CRITERIA];
};

// bench/stability_bench.py's bench and contested files.
const BenchFile bench_files[] = {
    {"bench",
     {5, -4, 7, 3, -6, 5, -3, 6, 4, -5},
     {{1, 3, 5, 5, 1, 2, 5, 5, 5, 4}, {5, 5, 4, 5, 4, 2, 1, 5, 1, 1}, {3, 1, 4, 1, 4, 3, 2, 4, 3, 3},
      {3, 4, 5, 1, 3, 1, 5, 5, 3, 3}, {4, 2, 5, 3, 1, 3, 3, 4, 4, 1}, {4, 5, 5, 4, 1, 4, 5, 5, 4, 4},
      {5, 3, 4, 5, 4, 5, 5, 1, 5, 2}, {2, 1, 5, 1, 5, 4, 4, 2, 4, 2}, {1, 4, 4, 5, 3, 5, 4, 3, 5, 5},
      {4, 4, 4, 2, 3, 3, 1, 1, 2, 5}, {4, 5, 4, 3, 2, 3, 4, 4, 5, 4}, {4, 5, 1, 3, 3, 4, 1, 4, 5, 3},
      {4, 2, 4, 4, 1, 3, 4, 3, 1, 2}, {4, 2, 4, 1, 1, 1, 4, 5, 5, 1}, {5, 2, 2, 1, 5, 1, 5, 3, 3, 2},
      {1, 3, 5, 5, 4, 2, 5, 2, 4, 5}, {2, 5, 5, 3, 1, 4, 2, 2, 5, 3}, {5, 4, 4, 2, 5, 2, 4, 1, 1, 4},
      {1, 1, 3, 3, 1, 1, 5, 4, 3, 3}, {4, 3, 1, 4, 4, 5, 5, 2, 2, 5}}},
    {"contested",
     {7, -3, 5, 9, -1, 4, -6, 2, 8, -5},
     {{3, 2, 4, 1, 1, 5, 1, 3, 5, 1}, {5, 2, 1, 1, 4, 4, 1, 2, 1, 5}, {4, 1, 5, 1, 2, 5, 1, 5, 5, 4},
      {1, 2, 1, 5, 2, 3, 4, 2, 5, 1}, {5, 3, 5, 2, 1, 5, 5, 2, 3, 1}, {5, 1, 5, 1, 5, 2, 4, 5, 4, 3},
      {4, 5, 4, 3, 3, 2, 2, 2, 1, 5}, {3, 5, 4, 3, 4, 3, 5, 1, 1, 5}, {4, 2, 3, 2, 4, 4, 1, 1, 5, 5},
      {3, 3, 3, 5, 4, 5, 4, 1, 1, 3}, {4, 1, 1, 3, 5, 4, 3, 4, 3, 1}, {4, 3, 2, 5, 1, 4, 1, 2, 3, 2},
      {2, 4, 4, 4, 1, 2, 4, 4, 5, 3}, {2, 4, 5, 3, 4, 3, 4, 2, 2, 1}, {2, 2, 2, 2, 1, 4, 5, 2, 3, 3},
      {1, 2, 4, 5, 3, 5, 5, 3, 2, 5}, {5, 1, 4, 5, 4, 4, 4, 4, 1, 4}, {4, 1, 2, 1, 2, 4, 2, 1, 3, 5},
      {1, 1, 1, 5, 2, 5, 1, 3, 5, 1}, {1, 2, 5, 4, 2, 3, 3, 5, 3, 4}}},
};

std::string name_of(char letter, int number) {
    char name[8];
    std::snprintf(name, sizeof name, "%c%d", letter, number);
    return name;
}

void load(const BenchFile& f) {
    clear_tables();
    for (int k = 0; k < MAX_CRITERIA; ++k) add_criterion(name_of('C', k), f.priority[k]);
    for (int j = 0; j < MAX_OBJECTS; ++j)
        add_object(name_of('O', j), std::vector<int>(f.rating[j], f.rating[j] + MAX_CRITERIA));
    score_and_sort();
}

// The first place over the whole space on one thread: boxes halved and
// settings tried one by one, each bound about a tenth above today's.
TEST(CountWork, FirstPlaceOverTheWholeSpaceStaysWithinItsBounds) {
    const struct {
        const BenchFile& file;
        uint64_t boxes_split;
        uint64_t settings_tried;
    } bounds[] = {
        {bench_files[0], 205000, 2900000},  // today 186,858 and 2,630,559
        {bench_files[1], 360000, 5100000},  // today 326,933 and 4,626,004
    };
    for (const auto& b : bounds) {
        load(b.file);
        auto space = std::make_unique<SettingSpace>();
        space_near(MAX_WITHIN, *space);
        auto place = std::make_unique<FirstPlace>();
        ASSERT_TRUE(compute_first_place(*space, StabilityRun{1, nullptr, {}}, *place));
        const char* const what = b.file.name;
        ASSERT_EQ(place->settings, 3486784401u) << what;  // 9^10
        std::printf("%s: %llu boxes split, %llu settings tried\n", what, (unsigned long long)place->boxes_split,
                    (unsigned long long)place->settings_tried);
        EXPECT_LE(place->boxes_split, b.boxes_split) << what;
        EXPECT_LE(place->settings_tried, b.settings_tried) << what;
    }
}

// The full count within 2 on two threads, on every build of the walk:
// chunks enough for the threads and at most one digit's worth more, each
// pass over the objects settling every value of the fastest digit (the
// longest range) for one value of digit 1 or more, and the 16-bit counts
// emptied once a chunk and otherwise not before 32768 settings.
TEST(CountWork, TheWalkStaysWithinItsBounds) {
    for (const BenchFile& f : bench_files) {
        load(f);
        for (const StabilityKernel kernel : stability_kernels()) {
            if (is_block_kernel(kernel)) continue;
            Stability s;
            ASSERT_TRUE(compute_stability(2, StabilityRun{2, nullptr, {}, kernel}, s));
            uint64_t longest = 1;
            for (int k = 0; k < s.criteria; ++k) longest = std::max<uint64_t>(longest, uint64_t(values_in(s.range[k])));
            const std::string what = std::string(f.name) + ", " + kernel_name(kernel);
            std::printf("%s: %llu chunks, %llu passes, %llu flushes\n", what.c_str(),
                        (unsigned long long)s.walk.chunks, (unsigned long long)s.walk.passes,
                        (unsigned long long)s.walk.flushes);
            EXPECT_GE(s.walk.chunks, pieces_for(2)) << what;
            EXPECT_LE(s.walk.chunks, pieces_for(2) * MAX_WEIGHT) << what;
            EXPECT_LE(s.walk.passes, s.settings / longest) << what;
            EXPECT_LE(s.walk.flushes, s.walk.chunks + s.settings / 32768) << what;
        }
    }
}

const StabilityKernel narrow_to_wide[] = {StabilityKernel::baseline, StabilityKernel::avx2, StabilityKernel::avx512,
                                          StabilityKernel::blocks_avx2, StabilityKernel::blocks_avx512};

// Asked of the processor here, not of the count's own table.
bool processor_runs(StabilityKernel kernel) {
#if defined(__x86_64__) && defined(__GNUC__)
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl");
    const bool popcnt = __builtin_cpu_supports("popcnt");
    switch (kernel) {
    case StabilityKernel::avx2: return avx2;
    case StabilityKernel::avx512: return avx512;
    case StabilityKernel::blocks_avx2: return avx2 && popcnt;
    case StabilityKernel::blocks_avx512: return avx512 && popcnt;
    default: return true;
    }
#else
    return kernel == StabilityKernel::baseline || kernel == StabilityKernel::best;
#endif
}

TEST(KernelDispatch, TheBestIsTheWidestThisProcessorRuns) {
    std::vector<StabilityKernel> want;
    for (const StabilityKernel k : narrow_to_wide)
        if (stability_kernel_built(k) && processor_runs(k)) want.push_back(k);
    ASSERT_EQ(stability_kernels(), want);
    load(bench_files[1]);
    Stability s;
    ASSERT_TRUE(compute_stability(1, StabilityRun{2, nullptr, {}}, s));
    EXPECT_EQ(s.walk.kernel, want.back()) << "counted by the " << kernel_name(s.walk.kernel) << " build";
    EXPECT_STREQ(kernel_name(StabilityKernel::best), kernel_name(want.back()));
}

class EveryKernel : public testing::TestWithParam<StabilityKernel> {};

// The build asked for is the one that counts, and it counts as the
// baseline does.
TEST_P(EveryKernel, CountsWhenAskedAndAsTheBaseline) {
    const StabilityKernel kernel = GetParam();
    if (!stability_kernel_built(kernel)) GTEST_SKIP() << "the " << kernel_name(kernel) << " build is not in this program";
    if (!processor_runs(kernel))
        GTEST_SKIP() << "the " << kernel_name(kernel) << " build is untested: this processor does not run it";
    load(bench_files[1]);
    Stability want, got;
    ASSERT_TRUE(compute_stability(2, StabilityRun{2, nullptr, {}, StabilityKernel::baseline}, want));
    ASSERT_TRUE(compute_stability(2, StabilityRun{2, nullptr, {}, kernel}, got));
    EXPECT_EQ(got.walk.kernel, kernel);
    for (int p = 0; p < want.objects; ++p)
        for (int r = 0; r < want.objects; ++r) ASSERT_EQ(got.count[p][r], want.count[p][r]) << p << ", " << r;
}

INSTANTIATE_TEST_SUITE_P(Builds, EveryKernel, testing::ValuesIn(narrow_to_wide),
                         [](const testing::TestParamInfo<StabilityKernel>& info) {
                             std::string name;
                             for (const char* c = kernel_name(info.param); *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace

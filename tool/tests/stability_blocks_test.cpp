// The block count against the walk: random files at every distance with
// ties, random ranged spaces (ranges across 0, summed ratings), 1 to 15
// threads, and blocks of one to four words a mask, on each block build
// this processor runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/stability.h"
#include "tool/analysis/stability_blocks.h"
#include "tool/tests/stability_reference.h"
#include "tool_fixture.h"

namespace {

std::vector<StabilityKernel> block_kernels() {
    std::vector<StabilityKernel> here;
    for (const StabilityKernel k : stability_kernels())
        if (is_block_kernel(k)) here.push_back(k);
    return here;
}

template <class... Values>
std::string case_name(const char* format, Values... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

void expect_same_ranks(const Stability& got, const Stability& want, const std::string& what) {
    ASSERT_EQ(got.settings, want.settings) << what;
    for (int p = 0; p < want.objects; ++p)
        for (int r = 0; r < want.objects; ++r)
            ASSERT_EQ(got.count[p][r], want.count[p][r]) << what << ": object " << p << " rank " << r + 1;
}

// Criteria of any sign and size, rows copied from earlier ones for ties,
// and a distance cut down until the space stays small enough to walk.
int build_file(std::mt19937& random, int c, int n, int within) {
    clear_tables();
    for (int k = 0; k < c; ++k) {
        const int w = int(random() % 9) + 1;
        add_criterion(case_name("C%d", k), random() % 2 ? w : -w);
    }
    std::vector<std::vector<int>> rows;
    for (int j = 0; j < n; ++j) {
        std::vector<int> ratings;
        if (!rows.empty() && random() % 3 == 0) {
            ratings = rows[random() % rows.size()];
        } else {
            for (int k = 0; k < c; ++k) ratings.push_back(int(random() % 5) + 1);
        }
        rows.push_back(ratings);
        add_object(case_name("O%d", j), ratings);
    }
    score_and_sort();
    for (;; --within) {
        Stability space;
        describe_space(within, space);
        if (space.settings <= 400000 || within == 0) return within;
    }
}

TEST(StabilityBlocks, AgreeWithTheWalkOnRandomFiles) {
    const auto kernels = block_kernels();
    if (kernels.empty()) GTEST_SKIP() << "no block build runs on this processor";
    std::mt19937 random(3232);
    std::set<int> distances, words;
    for (int trial = 0; trial < 160; ++trial) {
        const int c = 1 + int(random() % MAX_CRITERIA);
        const int n = 1 + int(random() % MAX_OBJECTS);
        const int within = build_file(random, c, n, int(random() % (MAX_WITHIN + 1)));
        distances.insert(within);
        Stability want;
        ASSERT_TRUE(compute_stability(within, StabilityRun{2, nullptr, {}, StabilityKernel::avx2}, want));
        for (const StabilityKernel kernel : kernels) {
            auto space = std::make_unique<BlockSpace>();
            block_space_near(within, *space);
            words.insert(plan_blocks(*space, kernel).words);
            const int jobs = 1 + trial % 15;
            Stability got;
            ASSERT_TRUE(compute_stability(within, StabilityRun{jobs, nullptr, {}, kernel}, got));
            expect_same_ranks(got, want,
                              case_name("%s, trial %d, %d criteria, %d objects within %d on %d threads",
                                        kernel_name(kernel), trial, c, n, within, jobs));
        }
    }
    EXPECT_EQ(distances.size(), size_t(MAX_WITHIN + 1));  // every distance was tried
    EXPECT_GE(words.size(), 2u);                            // masks of one word and of several
}

// Full sets of objects over blocks of exactly one to four 256-bit words
// and just past them (the last word part full), with the bench's shape of
// ten criteria among them.
TEST(StabilityBlocks, BlocksOfEveryWidth) {
    const auto kernels = block_kernels();
    if (kernels.empty()) GTEST_SKIP() << "no block build runs on this processor";
    struct Case {
        int criteria, within;
    };
    // Priorities of 5: within w, 2w + 1 values each.
    const Case cases[] = {{4, 1}, {5, 1}, {3, 2}, {4, 2}, {3, 3}, {6, 1}, {10, 1}, {3, 4}, {2, 8}, {4, 4}};
    std::mt19937 random(256);
    for (const Case& c : cases) {
        clear_tables();
        for (int k = 0; k < c.criteria; ++k) add_criterion(case_name("C%d", k), k % 3 == 1 ? -5 : 5);
        for (int j = 0; j < MAX_OBJECTS; ++j) {
            std::vector<int> ratings;
            for (int k = 0; k < c.criteria; ++k) ratings.push_back(int(random() % 5) + 1);
            add_object(case_name("O%d", j), ratings);
        }
        score_and_sort();
        Stability want;
        ASSERT_TRUE(compute_stability(c.within, StabilityRun{4, nullptr, {}, StabilityKernel::avx2}, want));
        for (const StabilityKernel kernel : kernels)
            for (const int jobs : {1, 15}) {
                Stability got;
                ASSERT_TRUE(compute_stability(c.within, StabilityRun{jobs, nullptr, {}, kernel}, got));
                expect_same_ranks(got, want,
                                  case_name("%s, %d criteria within %d on %d threads", kernel_name(kernel),
                                            c.criteria, c.within, jobs));
            }
    }
}

// A group's spaces: ranges across 0, members' ratings summed (up to 64
// members), ties from copied rows; against the walk, and against a plain
// sort where the space is small.
TEST(StabilityBlocks, RangedSpacesAgreeWithTheWalk) {
    const auto kernels = block_kernels();
    if (kernels.empty()) GTEST_SKIP() << "no block build runs on this processor";
    std::mt19937 random(2727);
    int crossing = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int members = 1 + int(random() % (trial % 3 == 0 ? 64 : 10));
        const int c = 1 + int(random() % (trial % 2 ? 4 : 7));
        const RangedSpace space = random_ranged_space(random, members, c, 1 + int(random() % MAX_OBJECTS),
                                                      trial % 4 == 0 ? 18 : 6);
        if (settings_in(space) > 400000) continue;
        for (int k = 0; k < c; ++k) crossing += space.range[k].low < 0 && space.range[k].high > 0;
        Stability want;
        ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{2, nullptr, {}, StabilityKernel::avx2}, want));
        if (settings_in(space) <= 20000) {
            const Reference sorted = count_ranged_by_sorting(space);
            for (int p = 0; p < space.objects; ++p)
                for (int r = 0; r < space.objects; ++r) ASSERT_EQ(want.count[p][r], sorted.count[p][r]);
        }
        for (const StabilityKernel kernel : kernels) {
            auto blocks = std::make_unique<BlockSpace>();
            block_space_of(space, *blocks);
            const BlockPlan plan = plan_blocks(*blocks, kernel);
            if (plan.fits) {
                EXPECT_LE(plan.table_bytes, uint64_t(8) << 20);
            }
            const int jobs = 1 + trial % 15;
            Stability got;
            ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{jobs, nullptr, {}, kernel}, got));
            expect_same_ranks(got, want, case_name("%s, trial %d on %d threads", kernel_name(kernel), trial, jobs));
            for (int p = 0; p < space.objects; ++p)
                for (int k = 0; k < space.criteria; ++k)
                    ASSERT_EQ(got.first_priority_sum[p][k], want.first_priority_sum[p][k]) << "trial " << trial;
        }
    }
    EXPECT_GT(crossing, 50);  // ranges across 0 were tried
}

// Three criteria from -9 to 9 and 64 members' ratings: a pair's differences
// spread over thousands of outer values, more masks than the budget holds
// even with a block of one criterion, so the walk counts the space.
TEST(StabilityBlocks, SpacesTooLargeForBlocksAreWalked) {
    const auto kernels = block_kernels();
    if (kernels.empty()) GTEST_SKIP() << "no block build runs on this processor";
    std::mt19937 random(320);
    RangedSpace space{};
    space.criteria = 3;
    space.objects = MAX_OBJECTS;
    for (int k = 0; k < 3; ++k) space.range[k] = SignedRange{-9, 9};
    for (int p = 0; p < MAX_OBJECTS; ++p)
        for (int k = 0; k < 3; ++k) space.rating[p][k] = p % 5 == 4 ? space.rating[p - 1][k] : int(random() % 321);
    const Reference want = count_ranged_by_sorting(space);
    for (const StabilityKernel kernel : kernels) {
        auto blocks = std::make_unique<BlockSpace>();
        block_space_of(space, *blocks);
        EXPECT_FALSE(plan_blocks(*blocks, kernel).fits) << kernel_name(kernel);
        Stability got;
        ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{3, nullptr, {}, kernel}, got));
        ASSERT_EQ(got.settings, want.settings);
        for (int p = 0; p < space.objects; ++p)
            for (int r = 0; r < space.objects; ++r)
                ASSERT_EQ(got.count[p][r], want.count[p][r]) << kernel_name(kernel) << ": object " << p;
    }
}

// The tables stay within their budget: summed ratings of 0 to 120 (some
// 25 members) on criteria of five values would want over 12 MB of
// 256-bit masks with a block of four criteria (625 settings), so the
// block shrinks. Only the plan is made, nothing counted.
TEST(StabilityBlocks, TablesShrinkToTheirBudget) {
    const auto kernels = block_kernels();
    if (kernels.empty()) GTEST_SKIP() << "no block build runs on this processor";
    std::mt19937 random(64);
    BlockSpace space;
    space.criteria = MAX_CRITERIA;
    space.objects = MAX_OBJECTS;
    for (int k = 0; k < MAX_CRITERIA; ++k) {
        for (int v = 1; v <= 5; ++v) space.value[k][space.length[k]++] = v;
        for (int p = 0; p < MAX_OBJECTS; ++p) space.rating[p][k] = int(random() % 121);
    }
    for (const StabilityKernel kernel : kernels) {
        const BlockPlan plan = plan_blocks(space, kernel);
        ASSERT_TRUE(plan.fits) << kernel_name(kernel);
        EXPECT_LE(plan.table_bytes, uint64_t(8) << 20) << kernel_name(kernel);
        EXPECT_LT(plan.block_criteria, 4) << kernel_name(kernel);
    }
}

}  // namespace

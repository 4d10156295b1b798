// The stability count built for the x86-64 baseline only (no AVX2 clone),
// as it runs on machines without AVX2, checked against score_and_sort run
// on every setting of random small data sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/stability.h"
#include "tool/tests/stability_reference.h"

namespace {

void random_tables(std::mt19937& random, int c, int n) {
    std::fill(std::begin(criteria), std::end(criteria), Criterion{});
    std::fill(std::begin(objects), std::end(objects), Object{});
    for (int k = 0; k < c; ++k) {
        const int w = int(random() % 9) + 1;
        criteria[k].weight = int8_t(random() % 2 ? w : -w);
        criteria[k].name[0] = char('A' + k);
    }
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < c; ++k) objects[j].rating[k] = int8_t(j > 0 && random() % 3 == 0 ? objects[j - 1].rating[k] : random() % 5 + 1);
        objects[j].score = NEW_OBJECT_SCORE;
    }
    score_and_sort();
}

TEST(StabilityBaseline, EveryCountAgreesWithTheProgramsOwnSort) {
    std::mt19937 random(31);
    for (int trial = 0; trial < 60; ++trial) {
        const int c = 1 + int(random() % 4);
        const int n = 1 + int(random() % MAX_OBJECTS);
        const int within = int(random() % (MAX_WITHIN + 1));  // digits of every length
        random_tables(random, c, n);
        const Reference want = count_by_sorting(within);
        Stability s;
        ASSERT_TRUE(compute_stability(within, StabilityRun{2, nullptr, {}}, s));
        for (int p = 0; p < n; ++p)
            for (int r = 0; r < n; ++r) ASSERT_EQ(s.count[p][r], want.count[p][r]) << "trial " << trial;
    }
}

}  // namespace

namespace {

// Up to 64 members and ranges of up to 18 values, whose pieces stretch
// the walk's byte compares as far as they go.
TEST(StabilityBaseline, RangedCountsAgreeWithAPlainSort) {
    std::mt19937 random(57);
    for (int trial = 0; trial < 300; ++trial) {
        const int members = 1 + int(random() % (trial % 2 ? 64 : 12));
        const RangedSpace space =
            random_ranged_space(random, members, 1 + int(random() % 3), 1 + int(random() % MAX_OBJECTS), 18);
        const Reference want = count_ranged_by_sorting(space);
        Stability s;
        ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{2, nullptr, {}}, s));
        ASSERT_EQ(s.settings, want.settings);
        for (int p = 0; p < space.objects; ++p) {
            for (int r = 0; r < space.objects; ++r) ASSERT_EQ(s.count[p][r], want.count[p][r]) << "trial " << trial;
            for (int k = 0; k < space.criteria; ++k)
                ASSERT_EQ(s.first_priority_sum[p][k], want.first_sum[p][k]) << "trial " << trial;
        }
    }
}

}  // namespace

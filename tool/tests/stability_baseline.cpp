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
#include "tool/stability.h"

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

// Ranks by score_and_sort on every setting; the reserved byte carries each
// object's present position.
void count_by_sorting(int within, uint64_t count[MAX_OBJECTS][MAX_OBJECTS]) {
    Criterion typed[MAX_CRITERIA + 1];
    Object ranked[MAX_OBJECTS + 1];
    std::copy(std::begin(criteria), std::end(criteria), typed);
    std::copy(std::begin(objects), std::end(objects), ranked);
    const int c = count_criteria(typed);
    const int n = count_objects(ranked);
    for (int p = 0; p < n; ++p) ranked[p].reserved = uint8_t(p);
    int low[MAX_CRITERIA], high[MAX_CRITERIA], magnitude[MAX_CRITERIA];
    for (int k = 0; k < c; ++k) {
        low[k] = std::max(1, std::abs(typed[k].weight) - within);
        high[k] = std::min(9, std::abs(typed[k].weight) + within);
        magnitude[k] = low[k];
    }
    for (;;) {
        std::copy(std::begin(ranked), std::end(ranked), objects);
        for (int k = 0; k < c; ++k) criteria[k].weight = int8_t(typed[k].weight < 0 ? -magnitude[k] : magnitude[k]);
        score_and_sort();
        for (int r = 0; r < n; ++r) ++count[objects[r].reserved][r];
        int k = 0;
        for (; k < c && magnitude[k] == high[k]; ++k) magnitude[k] = low[k];
        if (k == c) break;
        ++magnitude[k];
    }
    std::copy(std::begin(typed), std::end(typed), criteria);
    std::copy(std::begin(ranked), std::end(ranked), objects);
    for (int p = 0; p < n; ++p) objects[p].reserved = 0;
}

TEST(StabilityBaseline, EveryCountAgreesWithTheProgramsOwnSort) {
    std::mt19937 random(31);
    for (int trial = 0; trial < 60; ++trial) {
        const int c = 1 + int(random() % 4);
        const int n = 1 + int(random() % MAX_OBJECTS);
        const int within = int(random() % (MAX_WITHIN + 1));  // digits of every length
        random_tables(random, c, n);
        uint64_t want[MAX_OBJECTS][MAX_OBJECTS] = {};
        count_by_sorting(within, want);
        Stability s;
        ASSERT_TRUE(compute_stability(within, StabilityRun{2, nullptr, {}}, s));
        for (int p = 0; p < n; ++p)
            for (int r = 0; r < n; ++r) ASSERT_EQ(s.count[p][r], want[p][r]) << "trial " << trial;
    }
}

}  // namespace

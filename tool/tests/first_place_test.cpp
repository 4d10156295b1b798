// The first place by subdivision against trying every setting of the box,
// on boxes deep enough to be halved many times: contests among three and
// more objects settled setting by setting, ties among them, ranges across
// 0, a group's summed ratings, and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tool/analysis/first_place.h"

namespace {

struct Tried {
    FirstPlace place;
    uint64_t tied = 0;  // settings where the first shares its score
};

// The next value of a priority: 0 is no priority.
int next_value(int w) { return w == -1 ? 1 : w + 1; }
int first_value(int low) { return low == 0 ? 1 : low; }

Tried first_by_trying(const SettingSpace& space) {
    Tried t;
    int w[MAX_CRITERIA];
    for (int k = 0; k < space.criteria; ++k) w[k] = first_value(space.low[k]);
    for (;;) {
        int best = 0;
        int64_t best_score = 0;
        bool tied = false;
        for (int p = 0; p < space.objects; ++p) {
            int64_t score = 0;
            for (int k = 0; k < space.criteria; ++k) score += int64_t(space.rating[p][k]) * w[k];
            if (p > 0 && score == best_score) tied = true;
            if (p == 0 || score > best_score) best = p, best_score = score, tied = false;
        }
        ++t.place.settings;
        ++t.place.first[best];
        t.tied += tied;
        for (int k = 0; k < space.criteria; ++k) t.place.priority_sum[best][k] += w[k];
        int k = 0;
        for (; k < space.criteria && w[k] == space.high[k]; ++k) w[k] = first_value(space.low[k]);
        if (k == space.criteria) break;
        w[k] = next_value(w[k]);
    }
    return t;
}

void expect_same(const SettingSpace& space, const FirstPlace& want, const char* what, int trial) {
    for (const int jobs : {1, 4}) {
        FirstPlace got;
        ASSERT_TRUE(compute_first_place(space, StabilityRun{jobs, nullptr, {}}, got));
        ASSERT_EQ(got.settings, want.settings) << what << " " << trial << ", jobs " << jobs;
        for (int p = 0; p < space.objects; ++p) {
            ASSERT_EQ(got.first[p], want.first[p]) << what << " " << trial << ", jobs " << jobs << ", object " << p;
            for (int k = 0; k < space.criteria; ++k)
                ASSERT_EQ(got.priority_sum[p][k], want.priority_sum[p][k])
                    << what << " " << trial << ", jobs " << jobs << ", object " << p << ", criterion " << k;
        }
    }
}

// A range of 1 to 9 values of one sign, or across 0 (which it skips).
void random_range(std::mt19937& random, int& low, int& high) {
    for (;;) {
        int a = int(random() % 19) - 9, b = int(random() % 19) - 9;
        low = std::min(a, b) == 0 ? 1 : std::min(a, b);
        high = std::max(a, b) == 0 ? -1 : std::max(a, b);
        if (low <= high) return;
    }
}

TEST(FirstPlaceBySubdivision, DeepBoxesAgreeWithTryingEverySetting) {
    // Five to seven criteria and up to 20 objects: the boxes are halved
    // many times, and their parts end in every way (one object left, two,
    // or three and more tried setting by setting). Copied rows and copied
    // ratings make ties; a third of the trials rate as a group's sums.
    std::mt19937 random(31);
    uint64_t tied = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SettingSpace space;
        space.criteria = 5 + trial % 3;
        space.objects = 3 + int(random() % 18);
        uint64_t points = 1;
        for (int k = 0; k < space.criteria; ++k) {
            do random_range(random, space.low[k], space.high[k]);
            while (points * uint64_t(space.high[k] - space.low[k] + 1) > 200000);
            points *= uint64_t(space.high[k] - space.low[k] + 1);
        }
        const int members = trial % 3 == 0 ? 1 + int(random() % 64) : 0;
        for (int p = 0; p < space.objects; ++p)
            for (int k = 0; k < space.criteria; ++k) {
                const int fresh = members ? members + int(random() % (4 * members + 1)) : 1 + int(random() % 5);
                const bool copy = p > 0 && random() % 4 == 0;
                space.rating[p][k] = copy ? space.rating[p - 1][k] : fresh;
            }
        const Tried want = first_by_trying(space);
        tied += want.tied;
        expect_same(space, want.place, "trial", trial);
    }
    EXPECT_GT(tied, 0u) << "the trials must hold ties at the top";
}

TEST(FirstPlaceBySubdivision, ThreeObjectsTiedInOneTriedBox) {
    // 81 settings and three candidates, small enough that every part the
    // threads are handed is tried setting by setting.
    // On the diagonal w1 = w2 all three score alike, and the earliest
    // position is first, whichever the positions; off it one of the outer
    // two leads, and the middle one never does.
    const int rows[3][2] = {{2, 4}, {4, 2}, {3, 3}};
    const int orders[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (int order = 0; order < 3; ++order) {
        SettingSpace space;
        space.criteria = 2;
        space.objects = 3;
        for (int k = 0; k < 2; ++k) space.low[k] = 1, space.high[k] = 9;
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 2; ++k) space.rating[p][k] = rows[orders[order][p]][k];
        const Tried want = first_by_trying(space);
        ASSERT_EQ(want.tied, 9u);
        expect_same(space, want.place, "order", order);
        // The middle row {3, 3} is first on the diagonal only where it
        // stands first.
        FirstPlace got;
        ASSERT_TRUE(compute_first_place(space, StabilityRun{1, nullptr, {}}, got));
        for (int p = 0; p < 3; ++p) {
            if (orders[order][p] != 2) continue;
            EXPECT_EQ(got.first[p], p == 0 ? 9u : 0u) << "order " << order;
        }
    }
}

TEST(FirstPlaceBySubdivision, ThreeObjectsTiedInLargeBoxes) {
    // The same three rows on the first two criteria, rated alike on a
    // third and apart on a fourth, over boxes too large to try setting by
    // setting: the three are settled together from tables of partial
    // sums, and the ties where they score alike go to the earliest.
    const int rows[3][4] = {{2, 4, 3, 1}, {4, 2, 3, 2}, {3, 3, 3, 1}};
    const int orders[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    const int ranges[3][2] = {{1, 9}, {-9, -1}, {-5, 4}};
    int trial = 0;
    for (const auto& order : orders)
        for (const auto& range : ranges) {
            SettingSpace space;
            space.criteria = 4;
            space.objects = 3;
            for (int k = 0; k < 4; ++k) space.low[k] = k == 3 ? range[0] : 1, space.high[k] = k == 3 ? range[1] : 9;
            for (int p = 0; p < 3; ++p)
                for (int k = 0; k < 4; ++k) space.rating[p][k] = rows[order[p]][k];
            const Tried want = first_by_trying(space);
            EXPECT_GT(want.tied, 0u) << "trial " << trial;
            expect_same(space, want.place, "trial", trial++);
        }
}

TEST(FirstPlaceBySubdivision, ManyObjectsNearlyLevel) {
    // Every object within one step of level on every criterion: most of
    // them stay candidates deep into the halving, which the tried boxes
    // and the pairs must settle with the tie order intact.
    std::mt19937 random(8);
    for (int trial = 0; trial < 6; ++trial) {
        SettingSpace space;
        space.criteria = 6;
        space.objects = MAX_OBJECTS;
        for (int k = 0; k < space.criteria; ++k) {
            space.low[k] = trial % 2 ? -4 : 1;
            space.high[k] = trial % 2 ? 3 : 8;
        }
        for (int p = 0; p < space.objects; ++p)
            for (int k = 0; k < space.criteria; ++k) space.rating[p][k] = 3 + int(random() % 3) - 1;
        expect_same(space, first_by_trying(space).place, "trial", trial);
    }
}

}  // namespace

// The count the plain way, for the tests of the stability walk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/stability.h"

// The plain way: set every priority, run the program's own sort on the
// tables as they stand after the load, and read off where each object
// lands. The reserved byte carries each object's present position.
struct Reference {
    uint64_t settings = 0;
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS] = {};
    int64_t first_sum[MAX_OBJECTS][MAX_CRITERIA] = {};
};

inline Reference count_by_sorting(int within) {
    Reference ref;
    Criterion typed[MAX_CRITERIA + 1];
    Object ranked[MAX_OBJECTS + 1];
    std::copy(std::begin(criteria), std::end(criteria), typed);
    std::copy(std::begin(objects), std::end(objects), ranked);
    const int c = count_criteria(typed);
    const int n = count_objects(ranked);
    for (int p = 0; p < n; ++p) ranked[p].reserved = uint8_t(p);
    int low[MAX_CRITERIA], high[MAX_CRITERIA], magnitude[MAX_CRITERIA];
    for (int k = 0; k < c; ++k) {
        const int m = std::abs(typed[k].weight);
        low[k] = std::max(1, m - within);
        high[k] = std::min(9, m + within);
        magnitude[k] = low[k];
    }
    for (;;) {
        std::copy(std::begin(ranked), std::end(ranked), objects);
        for (int k = 0; k < c; ++k) criteria[k].weight = int8_t(typed[k].weight < 0 ? -magnitude[k] : magnitude[k]);
        score_and_sort();
        ++ref.settings;
        for (int r = 0; r < n; ++r) ++ref.count[objects[r].reserved][r];
        for (int k = 0; k < c; ++k) ref.first_sum[objects[0].reserved][k] += criteria[k].weight;
        int k = 0;
        for (; k < c && magnitude[k] == high[k]; ++k) magnitude[k] = low[k];
        if (k == c) break;
        ++magnitude[k];
    }
    std::copy(std::begin(typed), std::end(typed), criteria);
    std::copy(std::begin(ranked), std::end(ranked), objects);
    for (int p = 0; p < n; ++p) objects[p].reserved = 0;
    return ref;
}


// The same for explicit ranges and ratings of any size: every setting
// scored in full and sorted stably, position order breaking ties.
inline Reference count_ranged_by_sorting(const RangedSpace& space) {
    Reference ref;
    const int c = space.criteria;
    const int n = space.objects;
    int priority[MAX_CRITERIA];
    for (int k = 0; k < c; ++k) priority[k] = space.range[k].low;
    const auto next_priority = [](const SignedRange& r, int p) { return p == -1 && r.high > 0 ? 1 : p + 1; };
    for (;;) {
        int order[MAX_OBJECTS];
        long score[MAX_OBJECTS];
        for (int p = 0; p < n; ++p) {
            order[p] = p;
            score[p] = 0;
            for (int k = 0; k < c; ++k) score[p] += long(space.rating[p][k]) * priority[k];
        }
        std::stable_sort(order, order + n, [&](int a, int b) { return score[a] > score[b]; });
        ++ref.settings;
        for (int r = 0; r < n; ++r) ++ref.count[order[r]][r];
        if (n > 0)
            for (int k = 0; k < c; ++k) ref.first_sum[order[0]][k] += priority[k];
        int k = 0;
        for (; k < c && priority[k] == space.range[k].high; ++k) priority[k] = space.range[k].low;
        if (k == c) break;
        priority[k] = next_priority(space.range[k], priority[k]);
    }
    return ref;
}

// A group's space at random: `members` people's ratings of 1 to 5 summed,
// so the columns spread as a group's do, some rows repeated for ties, and
// ranges of either sign or crossing 0 of up to `longest` values.
template <class Random>
RangedSpace random_ranged_space(Random& random, int members, int c, int n, int longest = 5) {
    RangedSpace space{};
    space.criteria = c;
    space.objects = n;
    for (int k = 0; k < c; ++k) {
        int low = int(random() % 19) - 9, high = low + int(random() % unsigned(longest));
        if (low == 0) low = 1;
        high = std::max(low, std::min(9, high == 0 ? 1 : high));
        space.range[k] = SignedRange{low, high};
    }
    for (int p = 0; p < n; ++p)
        for (int k = 0; k < c; ++k) {
            int sum = 0;
            for (int m = 0; m < members; ++m) sum += int(random() % 5) + 1;
            space.rating[p][k] = p > 0 && random() % 4 == 0 ? space.rating[p - 1][k] : sum;
        }
    return space;
}

// The count the plain way, for the tests of the stability walk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "model/scoring.h"
#include "model/tables.h"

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


// The first place alone, over every setting of a box of priorities,
// without visiting each setting: the box is split until in each part one
// object is first throughout (counted whole), two or three share it
// (counted from the partial sums of the two halves of the criteria) or
// the part is small enough to try point by point. Exact, ties included:
// an earlier position wins a tie.
#pragma once

#include <cstdint>

#include "model/tables.h"
#include "tool/analysis/stability_space.h"

// A box of settings: criterion k takes every signed priority from low[k]
// to high[k] (low <= high), 0 left out where the range crosses it.
// Ratings are any integers with |rating| x 9 x criteria within 2^31; the
// stability space uses 0..5, a group's summed ratings up to 320.
struct SettingSpace {
    int criteria = 0;
    int objects = 0;  // position p wins ties against every later one
    int low[MAX_CRITERIA] = {};
    int high[MAX_CRITERIA] = {};
    int rating[MAX_OBJECTS][MAX_CRITERIA] = {};
};

struct FirstPlace {
    uint64_t settings = 0;
    uint64_t first[MAX_OBJECTS] = {};  // settings in which position p is first
    // Over those settings, the sum of each criterion's priority.
    int64_t priority_sum[MAX_OBJECTS][MAX_CRITERIA] = {};
    // The work done, which the counts alone cannot show: boxes halved
    // (for the threads and by them) and settings tried one by one.
    uint64_t boxes_split = 0;
    uint64_t settings_tried = 0;
};

// The space near the present tables (after score_and_sort): every
// priority keeps its sign and moves at most `within` in size.
void space_near(int within, SettingSpace& space);

// Counts the first place of every setting. Returns false, with the counts
// incomplete, when the stop flag ended the run; `progress` is told the
// settings settled so far as the parts are settled, and at the end.
bool compute_first_place(const SettingSpace& space, const StabilityRun& run, FirstPlace& result);

// For the stability report: the first-place counts and the central
// priorities of the tables near the present ones into `result`
// (count[p][0] and first_priority_sum), its ranks beyond the first left 0.
bool compute_first_place(int within, const StabilityRun& run, Stability& result);

// Rank stability: every setting of the priorities near the ones the user
// typed, visited once, and for each object how many settings give it each
// rank. Works on the global tables after score_and_sort: position p is
// slot p of `objects`, and that order breaks ties in every setting, as the
// object screen's re-sort does. The space is described in
// stability_space.h.
#pragma once

#include <cstdint>
#include <vector>

#include "model/tables.h"
#include "tool/analysis/stability_space.h"

// Whether this program holds a build of the count for `kernel`: the
// vector builds need x86-64 and a loader that can tell the processor, and
// the block count GCC.
bool stability_kernel_built(StabilityKernel kernel);

// The builds of the count in this program that this processor can run,
// the baseline first and `best` last.
std::vector<StabilityKernel> stability_kernels();
const char* kernel_name(StabilityKernel kernel);

// Counts every setting: the ranks by the walk, the central priorities by
// the first place alone (first_place.h). Returns false, with the counts
// incomplete, when the stop flag ended the run.
bool compute_stability(int within, const StabilityRun& run, Stability& result);

// Rank stability over ranges given one by one, for ratings of any size up
// to MAX_RANGED_RATING (a group's summed ratings). A range runs from low
// to high (low <= high, signed); one that crosses 0 holds the magnitudes
// 1 to -low below 0 and 1 to high above it, and never 0 itself. Position
// p is row p of `rating`, and that order breaks ties in every setting.
constexpr int MAX_RANGED_RATING = 64 * HIGHEST_RATING;  // 64 members' highest ratings

struct SignedRange {
    int low;
    int high;
};

struct RangedSpace {
    int criteria;
    int objects;
    SignedRange range[MAX_CRITERIA];
    int rating[MAX_OBJECTS][MAX_CRITERIA];  // 0..MAX_RANGED_RATING
};

// The priorities a range holds: 0 is not one of them.
int priorities_in(const SignedRange& range);
uint64_t settings_in(const RangedSpace& space);

// As compute_stability, over the given ranges; result.range holds them
// (low and high as given) and result.within is -1.
bool compute_ranged_stability(const RangedSpace& space, const StabilityRun& run, Stability& result);

// The first place alone over the given ranges, by subdivision
// (first_place.h) rather than the walk: count[p][0] and the central
// priorities, first_only set, the ranks beyond the first left 0.
bool compute_ranged_first_place(const RangedSpace& space, const StabilityRun& run, Stability& result);

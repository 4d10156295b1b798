// Rank stability: every setting of the priorities near the ones the user
// typed, visited once, and for each object how many settings give it each
// rank. Works on the global tables after score_and_sort: position p is
// slot p of `objects`, and that order breaks ties in every setting, as the
// object screen's re-sort does.
//
// A setting keeps the sign of every priority and gives its magnitude one of
// the values from max(1, |p| - within) to min(9, |p| + within).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/tables.h"

constexpr int MAX_WITHIN = 8;  // covers the whole space of sign-keeping priorities

struct PriorityRange {
    int low;   // signed priorities, low has the smaller magnitude
    int high;
};

struct Stability {
    int within;
    int criteria;
    int objects;
    PriorityRange range[MAX_CRITERIA];
    uint64_t settings;
    bool first_only;  // only count[p][0] and the sums below were counted
    // count[p][r]: settings in which the object now at position p takes
    // position r (rank r + 1).
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS];
    // Over the settings in which the object at p is first: the sum of each
    // criterion's priority. Divided by count[p][0] it gives the mean.
    int64_t first_priority_sum[MAX_OBJECTS][MAX_CRITERIA];
};

// The ranges and the number of settings for the present tables.
void describe_space(int within, Stability& space);

// The builds of the walk; `best` is the widest this processor runs
// (AVX-512, else AVX2, else the baseline).
enum class StabilityKernel { best, baseline, avx2, avx512 };

struct StabilityRun {
    int jobs;                              // worker threads, at least 1
    const std::atomic<bool>* stop;         // may be null; set, it ends the run early
    std::function<void(uint64_t)> progress;  // may be empty; settings done so far, called now and then
    StabilityKernel kernel = StabilityKernel::best;
};

// The builds of the walk in this program that this processor can run,
// the baseline first.
std::vector<StabilityKernel> stability_kernels();
const char* kernel_name(StabilityKernel kernel);

// Counts every setting: the ranks by the walk, the central priorities by
// the first place alone (first_place.h). Returns false, with the counts
// incomplete, when the stop flag ended the run.
bool compute_stability(int within, const StabilityRun& run, Stability& result);

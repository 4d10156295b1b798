// What the stability count and the first place share: the space of
// settings near the present tables, how a count is run, and what it
// gives. Both stability.h and first_place.h build on it; neither needs
// the other's header for these.
//
// A setting keeps the sign of every priority and gives its magnitude one of
// the values from max(1, |p| - within) to min(MAX_WEIGHT, |p| + within).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "model/tables.h"

constexpr int MAX_WITHIN = MAX_WEIGHT - 1;  // covers the whole space of sign-keeping priorities

struct PriorityRange {
    int low;   // signed priorities, low has the smaller magnitude
    int high;
};

// The builds of the count: the walk's (baseline, AVX2, AVX-512) and the
// block count's (stability_blocks.h, AVX2 and AVX-512). `best` is the
// widest block count this processor runs, else the baseline walk.
enum class StabilityKernel { best, baseline, avx2, avx512, blocks_avx2, blocks_avx512 };

// The work of the walk, which the counts alone cannot show (all 0 but
// `kernel` where the block count counted the ranks).
struct WalkWork {
    uint64_t chunks = 0;   // pieces of the space walked
    uint64_t passes = 0;   // passes over the objects, each settling a block of digit 1's values
    uint64_t flushes = 0;  // emptyings of the 16-bit counts into the totals
    StabilityKernel kernel = StabilityKernel::best;  // the build that counted the ranks, never `best`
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
    WalkWork walk;  // left 0 by the first place alone
};

// The range of a priority `weight` moved at most `within` in size.
PriorityRange range_near(int weight, int within);
int values_in(const PriorityRange& range);

// The ranges and the number of settings for the present tables.
void describe_space(int within, Stability& space);

struct StabilityRun {
    int jobs;                              // worker threads, at least 1
    const std::atomic<bool>* stop;         // may be null; set, it ends the run early
    std::function<void(uint64_t)> progress;  // may be empty; settings done so far (see each count)
    StabilityKernel kernel = StabilityKernel::best;
    // Counts only share `share` of `shares` of the space (every shares-th
    // chunk of the walk and part of the first place, from the share-th),
    // for counts spread over processes that share no memory; the shares'
    // counts add up to the whole. The split follows `jobs`, which must be
    // the same for every share.
    int share = 0;
    int shares = 1;
};

// The page's build has no threads: there every count runs on the caller's.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool COUNT_THREADS = false;
#else
constexpr bool COUNT_THREADS = true;
#endif

// How many pieces a count cuts its space into for `jobs` threads: enough
// for uneven pieces to even out and for a stop to be seen soon.
uint64_t pieces_for(int jobs);

// Runs work(0) ... work(threads - 1) on threads of their own (work(0) on
// this one where the build has none), telling run.progress the settings
// `done` five times a second meanwhile and once at the end.
void run_threads(int threads, const StabilityRun& run, const std::atomic<uint64_t>& done,
                 const std::function<void(int)>& work);

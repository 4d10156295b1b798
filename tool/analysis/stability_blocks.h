// The full rank table counted a block of settings at a time, one bit per
// setting. A block is every setting of a few criteria; the others fix an
// outer setting. Whether object j beats object i at a setting of the block
// depends on the other criteria only through one number, the pair's score
// difference over them, so each pair has a table of bit masks over the
// block indexed by that number, built once per count for the numbers that
// occur. At each outer setting, for each object, the rivals that beat it
// on the whole block or on none of it are counted as numbers, and the
// masks of the others are added bit by bit (a carry-save sum over bit
// planes); the population counts of the planes give how many settings of
// the block put the object at each rank.
#pragma once

#include <cstdint>

#include "model/tables.h"
#include "tool/analysis/stability.h"
#include "tool/analysis/stability_space.h"

// Values one criterion may take: at most every priority of both signs.
constexpr int MAX_VALUES = 2 * MAX_WEIGHT;

// Every setting of a space: criterion k takes each of value[k][0] to
// value[k][length[k] - 1]. Position p breaks ties against every later one.
struct BlockSpace {
    int criteria = 0;
    int objects = 0;
    int length[MAX_CRITERIA] = {};
    int value[MAX_CRITERIA][MAX_VALUES] = {};
    int rating[MAX_OBJECTS][MAX_CRITERIA] = {};  // |rating| x 9 x criteria within 2^30
};

// The stability space of the present tables (after score_and_sort) within
// `within`, and a ranged space (0 left out of a range that crosses it).
void block_space_near(int within, BlockSpace& space);
void block_space_of(const RangedSpace& ranged, BlockSpace& space);

// The builds of the block count: 256-bit and 512-bit words.
bool is_block_kernel(StabilityKernel kernel);
bool block_kernel_runs_here(StabilityKernel kernel);
bool block_kernel_built(StabilityKernel kernel);

// Adds the settings in which the object at p takes rank r + 1 into
// count[p][r], with `kernel` one of the block builds this processor runs.
// Stopped: the stop flag ended the run, the counts incomplete. Too large:
// nothing counted, as the tables would take more than 8 MiB even with a
// block of one criterion (large ratings only; the walk counts those).
enum class BlockCount { counted, stopped, too_large };
BlockCount count_ranks_by_blocks(const BlockSpace& space, StabilityKernel kernel, const StabilityRun& run,
                                 uint64_t (&count)[MAX_OBJECTS][MAX_OBJECTS]);

// What a count's tables come to, for the tests and the bench: whether
// they fit, the block's settings, criteria and words a mask, the outer
// settings, and the bytes of the masks.
struct BlockPlan {
    bool fits = false;
    int block_settings = 0;
    int block_criteria = 0;
    int words = 0;
    uint64_t outer_settings = 0;
    uint64_t table_bytes = 0;
};
BlockPlan plan_blocks(const BlockSpace& space, StabilityKernel kernel);

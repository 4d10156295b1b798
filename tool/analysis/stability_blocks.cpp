#include "tool/analysis/stability_blocks.h"

#include "tool/analysis/stability_space.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Every setting is a block setting (a bit) beside an outer setting. The
// block is the longest criteria, as many as fill at most MAX_BLOCK_BITS
// bits, fewer where the tables would pass TABLE_BUDGET. Object j beats
// object i at a setting exactly when
//     D(s) + e > 0,   D(s) = block_j(s) - block_i(s),   e = outer_j - outer_i + [j before i]
// so pair (i, j) needs a mask {s : D(s) > -e} for each e that some outer
// setting gives; below min D's reach it is every setting, past max D none.

namespace {

constexpr int MAX_BLOCK_BITS = 1024;
constexpr uint64_t TABLE_BUDGET = uint64_t(8) << 20;

// Rivals in groups of 8 lanes: every object's, padded.
constexpr int RIVAL_LANES = 24;
static_assert(MAX_OBJECTS <= RIVAL_LANES, "three groups of lanes hold every rival");

struct Tables {
    int n = 0;
    int settings = 0;  // of the block
    int words = 1;     // vector words a mask
    int stride = 0;    // uint64_t a mask
    // Criteria outside the block that vary, first fastest.
    int outer_digits = 0;
    int outer_length[MAX_CRITERIA] = {};
    int outer_value[MAX_CRITERIA][MAX_VALUES] = {};
    int outer_rating[MAX_CRITERIA][MAX_OBJECTS] = {};
    int fixed_score[MAX_OBJECTS] = {};  // from the criteria of one value
    uint64_t outer_settings = 1;
    // Rival b of object a at an outer setting: x = clamp(score_b - score_a
    // - base[a][b], 0, top[a][b]). It beats a on none of the block at 0,
    // on all of it at top, and elsewhere where the mask at
    // masks + start[a][b] + (x - 1) x stride says. Each pair's masks are
    // one for every x between, in a row.
    int base[MAX_OBJECTS][RIVAL_LANES];
    int top[MAX_OBJECTS][RIVAL_LANES];
    int start[MAX_OBJECTS][RIVAL_LANES];
    const uint64_t* masks = nullptr;
    const uint64_t* every = nullptr;  // a mask of every setting of the block
};

struct Tally {
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS];
};

}  // namespace

#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__) && !defined(STABILITY_BASELINE_ONLY)
#define BLOCKS_BUILT 1
#include <immintrin.h>
namespace {
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
namespace blocks_avx2 {
#define WORD_BYTES 32
#include "tool/analysis/stability_blocks_kernel.inc"
#undef WORD_BYTES
}  // namespace blocks_avx2
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,avx512f,avx512bw,avx512vl")
namespace blocks_avx512 {
#define WORD_BYTES 64
#include "tool/analysis/stability_blocks_kernel.inc"
#undef WORD_BYTES
}  // namespace blocks_avx512
#pragma GCC pop_options
}  // namespace
#endif

namespace {

int word_bytes(StabilityKernel kernel) { return kernel == StabilityKernel::blocks_avx512 ? 64 : 32; }

// The part of a space the tables are built from: which criteria make the
// block, and per unordered pair the outer differences that leave the
// block undecided.
struct Plan {
    int block[MAX_CRITERIA] = {};
    int block_criteria = 0;
    int settings = 1;
    int words = 1;
    uint64_t outer_settings = 1;
    uint64_t bytes = 0;
    int low[MAX_OBJECTS][MAX_OBJECTS] = {};   // least D of pair (i, j), i < j
    int high[MAX_OBJECTS][MAX_OBJECTS] = {};  // greatest
    // For i < j: the values of outer_j - outer_i that occur and leave the
    // block undecided, ascending.
    std::vector<int> undecided[MAX_OBJECTS][MAX_OBJECTS];
};

bool in_block(const Plan& plan, int k) {
    return std::find(plan.block, plan.block + plan.block_criteria, k) != plan.block + plan.block_criteria;
}

// The sums sum_k c_k v_k over every choice of one value per criterion
// outside the block, as a bit set over -reach..reach.
void outer_differences(const BlockSpace& space, const Plan& plan, int i, int j, std::vector<int>& out) {
    int reach = 0;
    for (int k = 0; k < space.criteria; ++k) {
        if (in_block(plan, k)) continue;
        int most = 0;
        for (int t = 0; t < space.length[k]; ++t) most = std::max(most, std::abs(space.value[k][t]));
        reach += std::abs(space.rating[j][k] - space.rating[i][k]) * most;
    }
    const int bits = 2 * reach + 1;
    const int words = (bits + 63) / 64;
    std::vector<uint64_t> have(size_t(words), 0), next(size_t(words), 0);
    have[size_t(reach / 64)] |= uint64_t(1) << (reach % 64);
    for (int k = 0; k < space.criteria; ++k) {
        const int c = space.rating[j][k] - space.rating[i][k];
        if (in_block(plan, k) || c == 0) continue;
        std::fill(next.begin(), next.end(), 0);
        for (int t = 0; t < space.length[k]; ++t) {
            const int shift = c * space.value[k][t];
            const int q = std::abs(shift) / 64, r = std::abs(shift) % 64;
            for (int w = 0; w < words; ++w) {
                // Bit b of `have` moves to bit b + shift.
                const int from = shift >= 0 ? w - q : w + q;
                const auto at = [&](int x) { return x >= 0 && x < words ? have[size_t(x)] : uint64_t(0); };
                uint64_t moved;
                if (shift >= 0)
                    moved = r == 0 ? at(from) : (at(from) << r) | (at(from - 1) >> (64 - r));
                else
                    moved = r == 0 ? at(from) : (at(from) >> r) | (at(from + 1) << (64 - r));
                next[size_t(w)] |= moved;
            }
        }
        have.swap(next);
    }
    if (bits % 64) have.back() &= (uint64_t(1) << (bits % 64)) - 1;
    out.clear();
    for (int w = 0; w < words; ++w)
        for (uint64_t x = have[size_t(w)]; x; x &= x - 1) out.push_back(w * 64 + __builtin_ctzll(x) - reach);
}

// A block as a candidate: its criteria (a bit each) and what a setting
// of it costs, in words handled per setting: the rivals' sorting at each
// outer setting weighs about as much as one word of masks.
struct Candidate {
    unsigned criteria;
    int settings;
    int words;
    int spread;  // of the ratings, summed over its criteria: the masks it needs
};

bool cheaper(const Candidate& a, const Candidate& b) {
    const int64_t cost_a = int64_t(1 + a.words) * b.settings, cost_b = int64_t(1 + b.words) * a.settings;
    return cost_a != cost_b ? cost_a < cost_b : a.spread < b.spread;
}

// Every set of criteria that vary whose settings fill at most
// MAX_BLOCK_BITS bits, cheapest first.
std::vector<Candidate> candidate_blocks(const BlockSpace& space, int wbits) {
    int varying[MAX_CRITERIA], spread[MAX_CRITERIA];
    int count = 0;
    for (int k = 0; k < space.criteria; ++k) {
        int low = space.rating[0][k], high = low;
        for (int p = 1; p < space.objects; ++p) {
            low = std::min(low, space.rating[p][k]);
            high = std::max(high, space.rating[p][k]);
        }
        spread[k] = high - low;
        if (space.length[k] > 1) varying[count++] = k;
    }
    std::vector<Candidate> candidates;
    for (unsigned set = 1; set < (1u << count); ++set) {
        Candidate c{0, 1, 0, 0};
        for (int d = 0; d < count && c.settings <= MAX_BLOCK_BITS; ++d)
            if (set >> d & 1) {
                c.criteria |= 1u << varying[d];
                c.settings *= space.length[varying[d]];
                c.spread += spread[varying[d]];
            }
        if (c.settings > MAX_BLOCK_BITS) continue;
        c.words = (c.settings + wbits - 1) / wbits;
        candidates.push_back(c);
    }
    if (candidates.empty()) candidates.push_back(Candidate{0, 1, 1, 0});  // a single setting
    std::sort(candidates.begin(), candidates.end(), cheaper);
    return candidates;
}

void take_block(const BlockSpace& space, const Candidate& c, Plan& plan) {
    plan.block_criteria = 0;
    for (int k = 0; k < space.criteria; ++k)
        if (c.criteria >> k & 1) plan.block[plan.block_criteria++] = k;
    plan.settings = c.settings;
    plan.words = c.words;
    plan.outer_settings = 1;
    for (int k = 0; k < space.criteria; ++k)
        if (!in_block(plan, k)) plan.outer_settings *= uint64_t(space.length[k]);
}

void measure_plan(const BlockSpace& space, int wbytes, Plan& plan) {
    const uint64_t mask_bytes = uint64_t(plan.words) * uint64_t(wbytes);
    plan.bytes = 0;
    for (int i = 0; i < space.objects; ++i)
        for (int j = i + 1; j < space.objects; ++j) {
            int low = 0, high = 0;
            for (int b = 0; b < plan.block_criteria; ++b) {
                const int k = plan.block[b], c = space.rating[j][k] - space.rating[i][k];
                int least = c * space.value[k][0], most = least;
                for (int t = 1; t < space.length[k]; ++t) {
                    least = std::min(least, c * space.value[k][t]);
                    most = std::max(most, c * space.value[k][t]);
                }
                low += least;
                high += most;
            }
            plan.low[i][j] = low;
            plan.high[i][j] = high;
            std::vector<int>& keep = plan.undecided[i][j];
            outer_differences(space, plan, i, j, keep);
            // Pair (i, j) is undecided for 1 - high <= e <= -low, e = R.
            keep.erase(std::remove_if(keep.begin(), keep.end(), [&](int r) { return r < 1 - high || r > -low; }),
                       keep.end());
            const uint64_t span = keep.empty() ? 0 : uint64_t(keep.back() - keep.front() + 1);
            plan.bytes += 2 * span * mask_bytes;
        }
}

// The cheapest block whose tables fit the budget, trying of each size
// the one whose ratings spread least, a few sizes at most. False where
// none fits: large ratings spread a pair's differences over more outer
// values than the budget holds masks for.
bool plan_space(const BlockSpace& space, int wbytes, Plan& plan) {
    constexpr int TRIES = 12;
    const std::vector<Candidate> candidates = candidate_blocks(space, wbytes * 8);
    std::vector<int> tried;
    for (const Candidate& c : candidates) {
        if (std::find(tried.begin(), tried.end(), c.settings) != tried.end()) continue;
        if (int(tried.size()) == TRIES) break;
        tried.push_back(c.settings);
        take_block(space, c, plan);
        measure_plan(space, wbytes, plan);
        if (plan.bytes <= TABLE_BUDGET) return true;
    }
    return false;
}

struct alignas(64) Line {
    uint64_t word[8];
};

// What one count owns: the tables and the storage they point into.
struct Built {
    Tables tables;
    std::vector<Line> masks;
    std::vector<Line> every;
};

// Object i's score over the block, setting by setting, the first block
// criterion fastest.
void score_block(const BlockSpace& space, const Plan& plan, int i, int* score) {
    int digit[MAX_CRITERIA] = {};
    for (int s = 0; s < plan.settings; ++s) {
        int sum = 0;
        for (int b = 0; b < plan.block_criteria; ++b)
            sum += space.rating[i][plan.block[b]] * space.value[plan.block[b]][digit[b]];
        score[s] = sum;
        for (int b = 0; b < plan.block_criteria && ++digit[b] == space.length[plan.block[b]]; ++b) digit[b] = 0;
    }
}

void fix_outer(const BlockSpace& space, const Plan& plan, Tables& t) {
    for (int k = 0; k < space.criteria; ++k) {
        if (in_block(plan, k)) continue;
        if (space.length[k] == 1) {
            for (int i = 0; i < space.objects; ++i) t.fixed_score[i] += space.rating[i][k] * space.value[k][0];
            continue;
        }
        const int d = t.outer_digits++;
        t.outer_length[d] = space.length[k];
        for (int v = 0; v < space.length[k]; ++v) t.outer_value[d][v] = space.value[k][v];
        for (int i = 0; i < space.objects; ++i) t.outer_rating[d][i] = space.rating[i][k];
    }
}

void build_tables(const BlockSpace& space, int wbytes, const Plan& plan, Built& built) {
    Tables& t = built.tables;
    const int n = space.objects;
    t.n = n;
    t.settings = plan.settings;
    t.words = plan.words;
    t.stride = plan.words * wbytes / 8;
    t.outer_settings = plan.outer_settings;
    fix_outer(space, plan, t);
    // No rival: never beats, whatever the scores.
    for (int a = 0; a < RIVAL_LANES && a < MAX_OBJECTS; ++a)
        for (int b = 0; b < RIVAL_LANES; ++b) {
            t.base[a][b] = 1 << 30;
            t.top[a][b] = 1;
            t.start[a][b] = 0;
        }
    std::vector<int> block_score(size_t(n) * size_t(plan.settings));
    for (int i = 0; i < n; ++i) score_block(space, plan, i, &block_score[size_t(i) * size_t(plan.settings)]);
    size_t mask_count = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const std::vector<int>& keep = plan.undecided[i][j];
            if (!keep.empty()) mask_count += 2 * size_t(keep.back() - keep.front() + 1);
        }
    built.masks.assign((mask_count * size_t(t.stride) + 7) / 8, Line{});
    uint64_t* const masks = built.masks.empty() ? nullptr : built.masks.front().word;
    size_t mask_at = 0;
    std::vector<int> by_difference(size_t(plan.settings)), start;
    std::vector<uint64_t> running(size_t(t.stride)), every(size_t(t.stride), 0);
    for (int s = 0; s < plan.settings; ++s) every[size_t(s / 64)] |= uint64_t(1) << (s % 64);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // j the rival of i: e = R (outer_j - outer_i); i the rival of
            // j: e = 1 - R, the block's difference turned round. The tie
            // goes to i, placed first.
            const std::vector<int>& keep = plan.undecided[i][j];
            const int low = plan.low[i][j], high = plan.high[i][j];
            if (keep.empty()) {
                t.base[i][j] = -high;
                t.top[i][j] = 1;
                t.base[j][i] = low;
                t.top[j][i] = 1;
                continue;
            }
            const int least = keep.front(), most = keep.back(), span = most - least + 1;
            t.base[i][j] = least - 1;
            t.base[j][i] = -most;
            t.top[i][j] = t.top[j][i] = span + 1;
            t.start[i][j] = int(mask_at);
            t.start[j][i] = int(mask_at + size_t(span) * size_t(t.stride));
            // The settings by D, greatest first (a counting sort).
            const int* bi = &block_score[size_t(i) * size_t(plan.settings)];
            const int* bj = &block_score[size_t(j) * size_t(plan.settings)];
            start.assign(size_t(high - low + 2), 0);
            for (int s = 0; s < plan.settings; ++s) ++start[size_t(high - (bj[s] - bi[s]) + 1)];
            for (size_t x = 1; x < start.size(); ++x) start[x] += start[x - 1];
            for (int s = 0; s < plan.settings; ++s) by_difference[size_t(start[size_t(high - (bj[s] - bi[s]))]++)] = s;
            // start[x] now ends the settings with D = high - x.
            std::fill(running.begin(), running.end(), 0);
            int taken = 0;  // settings of by_difference in `running`
            for (int r = least; r <= most; ++r) {
                // j beats i at e = r where D >= 1 - r; i beats j elsewhere.
                const int ends = start[size_t(high - (1 - r))];
                for (; taken < ends; ++taken) {
                    const int s = by_difference[size_t(taken)];
                    running[size_t(s / 64)] |= uint64_t(1) << (s % 64);
                }
                uint64_t* const mine = masks + size_t(t.start[i][j]) + size_t(r - least) * size_t(t.stride);
                uint64_t* const theirs = masks + size_t(t.start[j][i]) + size_t(most - r) * size_t(t.stride);
                for (int w = 0; w < t.stride; ++w) {
                    mine[w] = running[size_t(w)];
                    theirs[w] = every[size_t(w)] & ~running[size_t(w)];
                }
            }
            mask_at += 2 * size_t(span) * size_t(t.stride);
        }
    // The tie: a rival placed before beats on equal scores.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b) --t.base[a][b];
    t.masks = masks;
    built.every.assign((size_t(t.stride) + 7) / 8, Line{});
    std::copy(every.begin(), every.end(), built.every.front().word);
    t.every = built.every.front().word;
}

typedef void (*Counter)(const Tables&, uint64_t, uint64_t, Tally&);

Counter counter_of(StabilityKernel kernel) {
#ifdef BLOCKS_BUILT
    if (kernel == StabilityKernel::blocks_avx512) return blocks_avx512::count_outer_settings;
    return blocks_avx2::count_outer_settings;
#else
    (void)kernel;
    return nullptr;
#endif
}

}  // namespace

bool is_block_kernel(StabilityKernel kernel) {
    return kernel == StabilityKernel::blocks_avx2 || kernel == StabilityKernel::blocks_avx512;
}

bool block_kernel_built(StabilityKernel kernel) {
#ifdef BLOCKS_BUILT
    return is_block_kernel(kernel);
#else
    (void)kernel;
    return false;
#endif
}

bool block_kernel_runs_here(StabilityKernel kernel) {
#ifdef BLOCKS_BUILT
    if (kernel == StabilityKernel::blocks_avx2)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (kernel == StabilityKernel::blocks_avx512)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
               __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
#endif
    (void)kernel;
    return false;
}

void block_space_near(int within, BlockSpace& space) {
    Stability described;
    describe_space(within, described);
    space = BlockSpace{};
    space.criteria = described.criteria;
    space.objects = described.objects;
    for (int k = 0; k < space.criteria; ++k) {
        const PriorityRange r = described.range[k];
        const int sign = r.low < 0 ? -1 : 1;
        space.length[k] = std::abs(r.high - r.low) + 1;
        for (int t = 0; t < space.length[k]; ++t) space.value[k][t] = r.low + sign * t;
    }
    for (int p = 0; p < space.objects; ++p)
        for (int k = 0; k < space.criteria; ++k) space.rating[p][k] = objects[p].rating[k];
}

void block_space_of(const RangedSpace& ranged, BlockSpace& space) {
    space = BlockSpace{};
    space.criteria = ranged.criteria;
    space.objects = ranged.objects;
    for (int k = 0; k < space.criteria; ++k) {
        for (int v = ranged.range[k].low; v <= ranged.range[k].high; ++v)
            if (v != 0) space.value[k][space.length[k]++] = v;
    }
    for (int p = 0; p < space.objects; ++p)
        for (int k = 0; k < space.criteria; ++k) space.rating[p][k] = ranged.rating[p][k];
}

BlockPlan plan_blocks(const BlockSpace& space, StabilityKernel kernel) {
    const auto plan = std::make_unique<Plan>();
    const bool fits = plan_space(space, word_bytes(kernel), *plan);
    return BlockPlan{fits, plan->settings, plan->block_criteria, plan->words, plan->outer_settings, plan->bytes};
}

BlockCount count_ranks_by_blocks(const BlockSpace& space, StabilityKernel kernel, const StabilityRun& run,
                                 uint64_t (&count)[MAX_OBJECTS][MAX_OBJECTS]) {
    if (space.objects == 0) return BlockCount::counted;
    const Counter counter = counter_of(kernel);
    const int wbytes = word_bytes(kernel);
    const auto built = std::make_unique<Built>();
    {
        const auto plan = std::make_unique<Plan>();
        if (!plan_space(space, wbytes, *plan)) return BlockCount::too_large;
        build_tables(space, wbytes, *plan, *built);
    }
    const Tables& t = built->tables;
    const int jobs = std::max(1, run.jobs);
    // Runs of outer settings, many per thread, handed out from one counter;
    // none so long that Ctrl-C or the progress would wait on it for
    // seconds: each thread looks at the stop flag between runs.
    constexpr uint64_t MOST_SETTINGS_A_RUN = uint64_t(1) << 24;
    const uint64_t per_run = std::max<uint64_t>(
        1, std::min(t.outer_settings / pieces_for(jobs), MOST_SETTINGS_A_RUN / std::max<uint64_t>(1, t.settings)));
    const uint64_t runs = (t.outer_settings + per_run - 1) / per_run;
    std::atomic<uint64_t> next{0}, done{0};
    std::atomic<bool> stopped{false};
    std::vector<Tally> tallies(size_t(std::min<uint64_t>(uint64_t(jobs), runs)), Tally{});
    const auto work = [&](int thread) {
        Tally& tally = tallies[size_t(thread)];
        for (;;) {
            if (run.stop && run.stop->load()) {
                stopped = true;
                break;
            }
            const uint64_t r = next.fetch_add(1);
            if (r >= runs) break;
            const uint64_t first = r * per_run, end = std::min(t.outer_settings, first + per_run);
            counter(t, first, end, tally);
            done += (end - first) * uint64_t(t.settings);
        }
    };
    run_threads(int(tallies.size()), run, done, work);
    if (stopped) return BlockCount::stopped;
    for (const Tally& tally : tallies)
        for (int p = 0; p < space.objects; ++p)
            for (int r = 0; r < space.objects; ++r) count[p][r] += tally.count[p][r];
    return BlockCount::counted;
}

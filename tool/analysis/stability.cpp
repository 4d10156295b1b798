#include "tool/analysis/stability.h"

#include "tool/analysis/first_place.h"
#include "tool/analysis/stability_blocks.h"
#include "tool/analysis/stability_space.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The space is cut into chunks of whole digits, handed to the threads from
// one atomic counter; within a chunk the kernel (stability_kernel.inc)
// walks the outer digits in Gray order and settles the fastest digit for
// all its values at once. The walk counts ranks alone: the central
// priorities come from the first place, counted without a walk. In words,
// with a worked example: docs/counting.md.

namespace {

constexpr int LANES = 16;

typedef int16_t Words __attribute__((vector_size(2 * LANES)));
typedef int8_t Bytes __attribute__((vector_size(2 * LANES)));
static_assert(MAX_OBJECTS <= 2 * LANES, "two vectors of scores hold every object");

struct Digit {
    int slot;  // criterion
    int sign;
    int low;   // magnitude
    int length;
};

struct Space {
    int n = 0;
    int c = 0;
    int m = 0;                    // digits: criteria with more than one value
    // Longest first. Neither digit 0 nor digit 1 is walked: digit 0 is
    // settled whole by a table of thresholds, digit 1 value by value.
    Digit digit[MAX_CRITERIA]{};
    int priority[MAX_CRITERIA]{};  // criteria that do not vary keep this
    int rating[MAX_OBJECTS][MAX_CRITERIA]{};
    int inner = 0;  // digits within one chunk (digit 0 among them); the others fix the chunk
    uint64_t chunk_size = 1;
    uint64_t chunks = 1;
    // The values (from each digit's low) of digits 0 and 1 at which the
    // walk takes the scores it compares; steps from there reach both ways,
    // so the compares stay exact for twice the rating differences. 0 for
    // the stability command's spaces, whose ratings never need it.
    int middle[2] = {0, 0};
};

struct Tally {
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS];
    uint64_t passes = 0;
    uint64_t flushes = 0;
};

// Chunks enough for every thread to get many (pieces_for), each still
// long enough that setting one up costs nothing against walking it.
void choose_chunks(Space& s, int jobs) {
    s.inner = s.m;
    s.chunk_size = 1;
    for (int d = 0; d < s.m; ++d) s.chunk_size *= uint64_t(s.digit[d].length);
    s.chunks = 1;
    constexpr uint64_t MIN_CHUNK = 4096;
    while (s.inner > 1 && s.chunks < pieces_for(jobs) &&
           s.chunk_size / uint64_t(s.digit[s.inner - 1].length) >= MIN_CHUNK) {
        --s.inner;
        s.chunk_size /= uint64_t(s.digit[s.inner].length);
        s.chunks *= uint64_t(s.digit[s.inner].length);
    }
}

Space space_of(int within, int jobs) {
    Space s;
    s.n = count_objects(objects);
    s.c = count_criteria(criteria);
    for (int p = 0; p < s.n; ++p)
        for (int k = 0; k < s.c; ++k) s.rating[p][k] = objects[p].rating[k];
    for (int k = 0; k < s.c; ++k) {
        const PriorityRange r = range_near(criteria[k].weight, within);
        s.priority[k] = criteria[k].weight;
        if (values_in(r) > 1)
            s.digit[s.m++] = Digit{k, criteria[k].weight < 0 ? -1 : 1, std::abs(r.low), values_in(r)};
    }
    std::stable_sort(s.digit, s.digit + s.m, [](const Digit& a, const Digit& b) { return a.length > b.length; });
    choose_chunks(s, jobs);
    return s;
}

#define ALWAYS_INLINE __attribute__((always_inline)) inline

// The kernel, built for AVX-512 and AVX2 as well as the baseline where
// the loader can tell which the machine has. STABILITY_BASELINE_ONLY
// builds the baseline alone, as a compiler without the others would. GCC
// takes the target of a stretch of code from its pragma, Clang from an
// attribute given to every function of the stretch.
#if defined(__x86_64__) && defined(__ELF__) && !defined(STABILITY_BASELINE_ONLY)
#define STABILITY_CHOOSES 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#define STABILITY_AVX2 1
#include "tool/analysis/stability_kernel.inc"
#undef STABILITY_AVX2
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
#endif
namespace avx512 {
#define STABILITY_AVX2 1
#define STABILITY_AVX512 1
#include "tool/analysis/stability_kernel.inc"
#undef STABILITY_AVX512
#undef STABILITY_AVX2
}  // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace baseline {
#include "tool/analysis/stability_kernel.inc"
}  // namespace baseline

typedef bool (*Kernel)(const Space&, Tally&, uint64_t, const std::atomic<bool>*);

bool runs_here(StabilityKernel kernel) {
    switch (kernel) {
    case StabilityKernel::best:
    case StabilityKernel::baseline: return true;
#ifdef STABILITY_CHOOSES
    case StabilityKernel::avx2: return __builtin_cpu_supports("avx2");
    case StabilityKernel::avx512:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
    case StabilityKernel::avx2:
    case StabilityKernel::avx512: return false;
#endif
    case StabilityKernel::blocks_avx2:
    case StabilityKernel::blocks_avx512: return block_kernel_runs_here(kernel);
    }
    return false;
}

StabilityKernel chosen(StabilityKernel kernel) {
    return kernel == StabilityKernel::best ? stability_kernels().back() : kernel;
}

// The walk of the same width as a block build.
StabilityKernel walk_beside(StabilityKernel kernel) {
    return kernel == StabilityKernel::blocks_avx512 ? StabilityKernel::avx512 : StabilityKernel::avx2;
}

Kernel kernel_of(StabilityKernel kernel) {
    switch (kernel) {
#ifdef STABILITY_CHOOSES
    case StabilityKernel::avx2: return avx2::walk_chunk;
    case StabilityKernel::avx512: return avx512::walk_chunk;
#endif
    default: return baseline::walk_chunk;
    }
}

// What the worker threads of one count share: the next chunk, the
// settings done, the stop, and the counts added up as each thread ends.
struct Pool {
    const std::atomic<bool>* stop = nullptr;
    uint64_t share = 0;   // this run's share of the chunks: share, share + shares, ...
    uint64_t shares = 1;
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    Tally total{};
};

void hand_in(Pool& pool, const Tally& tally) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (int p = 0; p < MAX_OBJECTS; ++p)
        for (int r = 0; r < MAX_OBJECTS; ++r) pool.total.count[p][r] += tally.count[p][r];
    pool.total.passes += tally.passes;
    pool.total.flushes += tally.flushes;
}

// Runs `work` on `threads` threads, telling run.progress the settings done
// now and then. False when the stop flag ended the count.
template <class Work>
bool run_pool(Pool& pool, int threads, const StabilityRun& run, Work work) {
    pool.stop = run.stop;
    pool.share = uint64_t(std::max(0, run.share));
    pool.shares = uint64_t(std::max(1, run.shares));
    run_threads(threads, run, pool.done, [&](int) { work(); });
    return !pool.stopped;
}

struct Shared : Pool {
    Shared(const Space& s, Kernel k) : space(s), kernel(k) {}
    const Space space;
    const Kernel kernel;
};

void work(Shared& shared) {
    auto tally = std::make_unique<Tally>();
    *tally = Tally{};
    for (;;) {
        const uint64_t chunk = shared.share + shared.next_chunk.fetch_add(1) * shared.shares;
        if (chunk >= shared.space.chunks) break;
        if (!shared.kernel(shared.space, *tally, chunk, shared.stop)) {
            shared.stopped = true;
            break;
        }
        shared.done += shared.space.chunk_size;
    }
    hand_in(shared, *tally);
}

}  // namespace

bool stability_kernel_built(StabilityKernel kernel) {
    if (is_block_kernel(kernel)) return block_kernel_built(kernel);
#ifdef STABILITY_CHOOSES
    return true;
#else
    return kernel == StabilityKernel::best || kernel == StabilityKernel::baseline;
#endif
}

std::vector<StabilityKernel> stability_kernels() {
    std::vector<StabilityKernel> here;
    for (const StabilityKernel k : {StabilityKernel::baseline, StabilityKernel::avx2, StabilityKernel::avx512,
                                    StabilityKernel::blocks_avx2, StabilityKernel::blocks_avx512})
        if (runs_here(k)) here.push_back(k);
    return here;
}

const char* kernel_name(StabilityKernel kernel) {
    switch (kernel) {
    case StabilityKernel::best: return kernel_name(chosen(kernel));
    case StabilityKernel::baseline: return "baseline";
    case StabilityKernel::avx2: return "AVX2";
    case StabilityKernel::avx512: return "AVX-512";
    case StabilityKernel::blocks_avx2: return "blocks, AVX2";
    case StabilityKernel::blocks_avx512: return "blocks, AVX-512";
    }
    return "baseline";
}

bool compute_stability(int within, const StabilityRun& run, Stability& result) {
    result = Stability{};
    describe_space(within, result);
    if (result.objects == 0) return true;
    StabilityKernel kernel = chosen(run.kernel);
    BlockCount blocks = BlockCount::too_large;
    if (is_block_kernel(kernel)) {
        // Shares are cut from the walk's chunks: a count in shares walks.
        if (run.shares <= 1) {
            auto space = std::make_unique<BlockSpace>();
            block_space_near(within, *space);
            blocks = count_ranks_by_blocks(*space, kernel, run, result.count);
            if (blocks == BlockCount::stopped) return false;
            result.walk.kernel = kernel;
        }
        kernel = walk_beside(kernel);
    }
    if (blocks == BlockCount::too_large) {
        const int jobs = std::max(1, run.jobs);
        Shared shared(space_of(within, jobs), kernel_of(kernel));
        const int threads = int(std::min<uint64_t>(uint64_t(jobs), shared.space.chunks));
        if (!run_pool(shared, threads, run, [&] { work(shared); })) return false;
        result.walk = WalkWork{shared.space.chunks, shared.total.passes, shared.total.flushes, kernel};
        for (int p = 0; p < result.objects; ++p)
            for (int r = 0; r < result.objects; ++r) result.count[p][r] = shared.total.count[p][r];
    }
    Stability first;
    if (!compute_first_place(within, run, first)) return false;
    for (int p = 0; p < result.objects; ++p) {
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = first.first_priority_sum[p][k];
    }
    return true;
}

// Ranged stability: explicit signed ranges and large ratings, through the
// same walk (walk_chunk) as above, unchanged. The driver shapes each space
// it hands the walk so that the walk's assumptions hold:
// - A range that crosses 0 becomes two parts, one of each sign, since a
//   digit keeps one sign. The space is the product of every criterion's
//   parts: each choice of one part per criterion is a box of its own.
// - Each rating column is moved by a constant so that it centres on 0:
//   every score moves by the same amount in every setting, so no order
//   changes, and the scores stay within +-11,520, far below the padding
//   lanes' score as the walk's 16-bit differences need.
// - The walk settles the two fastest digits by byte compares, exact while
//   the rating differences times the steps of both stay within a byte
//   (longest_second). Ratings of 1 to 5 always fit; summed ratings may
//   not, so the driver picks the two criteria that need the fewest visits
//   and cuts their parts into pieces short enough, each piece again a box.
// - Every criterion is a digit, of length 1 where its part holds one
//   value. The walk counts ranks alone: the central priorities come from
//   the first place, below.

namespace {

// What a byte holds above the walk's tie mark: see longest_second.
constexpr int BYTE_BUDGET = 126;

struct Part {
    int sign;
    int low;  // magnitude
    int length;
};

struct Parts {
    int count;
    Part part[2 * MAX_WEIGHT];  // at most two signs, each cut into at most MAX_WEIGHT pieces
};

struct Boxes {
    int c = 0;
    int n = 0;
    int rating[MAX_OBJECTS][MAX_CRITERIA]{};  // centred columns
    Parts parts[MAX_CRITERIA]{};
    int first = -1;   // the criterion made digit 0, -1 for none
    int second = -1;  // digit 1
    uint64_t boxes = 1;
};

int longest_part(const SignedRange& r) {
    if (r.low < 0 && r.high > 0) return std::max(-r.low, r.high);
    return std::abs(r.high - r.low) + 1;
}

// The one or two single-sign parts of a range, each cut into pieces of at
// most `longest` values.
Parts parts_of(const SignedRange& r, int longest) {
    Parts p{};
    const auto add = [&](int sign, int low, int length) {
        for (int start = 0; start < length; start += longest)
            p.part[p.count++] = Part{sign, low + start, std::min(longest, length - start)};
    };
    if (r.low < 0 && r.high > 0) {
        add(-1, 1, -r.low);
        add(1, 1, r.high);
    } else if (r.high < 0) {
        add(-1, -r.high, r.high - r.low + 1);
    } else {
        add(1, r.low, r.high - r.low + 1);
    }
    return p;
}

// Steps from a piece's middle value (Space::middle) to its farthest.
int reach(int length) { return length / 2; }

// The longest pieces of criterion d (at most `longest`) that digit 1 may
// take beside pieces of `la` values of criterion a as digit 0. The walk
// compares object j with object i, w steps from digit 0's middle and v
// from digit 1's (either way), as
//     clamp(clamp(score_j - score_i) - (h_i - h_j) v)  >  (g_i - g_j) w - [j < i]
// in bytes (g, h: the two columns). That decides exactly while for every
// pair |g_i - g_j| reach(la) + |h_i - h_j| reach(lb) stays within
// BYTE_BUDGET - 1: both sides and their sum then stay inside a byte,
// however far the clamped difference lay beyond it.
int longest_second(const Boxes& b, int a, int la, int d, int longest) {
    int lb = longest;
    for (int i = 0; i < b.n; ++i)
        for (int j = i + 1; j < b.n; ++j) {
            const int dh = std::abs(b.rating[i][d] - b.rating[j][d]);
            if (dh == 0) continue;
            const int left = BYTE_BUDGET - 1 - std::abs(b.rating[i][a] - b.rating[j][a]) * reach(la);
            lb = std::min(lb, 2 * (left / dh) + 1);
        }
    return lb;
}

Boxes boxes_of(const RangedSpace& space) {
    Boxes b;
    b.c = space.criteria;
    b.n = space.objects;
    int spread[MAX_CRITERIA] = {};
    for (int k = 0; k < b.c; ++k) {
        int low = space.rating[0][k], high = low;
        for (int p = 1; p < b.n; ++p) {
            low = std::min(low, space.rating[p][k]);
            high = std::max(high, space.rating[p][k]);
        }
        const int centre = low + (high - low) / 2;
        for (int p = 0; p < b.n; ++p) b.rating[p][k] = space.rating[p][k] - centre;
        spread[k] = high - low;
    }
    // The two digits to settle at once, and how long their pieces may be:
    // the fewest visits, each visit settling one piece of each. Visits are
    // the settings times pieces_a x pieces_b / (values_a x values_b). Of
    // equal counts, the longer digit 0 (more settings per compare).
    const auto pieces = [&](int k, int longest) { return parts_of(space.range[k], longest).count; };
    int64_t best_pieces = 1, best_values = 0;  // no choice yet
    int best_first = 1, best_second = 1;
    const auto consider = [&](int a, int la, int d, int lb) {
        const int64_t p = int64_t(pieces(a, la)) * (d >= 0 ? pieces(d, lb) : 1);
        const int64_t v = int64_t(priorities_in(space.range[a])) * (d >= 0 ? priorities_in(space.range[d]) : 1);
        if (best_values == 0 || p * best_values < best_pieces * v ||
            (p * best_values == best_pieces * v && la > best_first)) {
            best_pieces = p;
            best_values = v;
            b.first = a;
            b.second = d;
            best_first = la;
            best_second = lb;
        }
    };
    for (int a = 0; a < b.c; ++a)
        for (int la = 1; la <= longest_part(space.range[a]) && spread[a] * reach(la) <= BYTE_BUDGET - 1; ++la) {
            if (b.c == 1) consider(a, la, -1, 1);
            for (int d = 0; d < b.c; ++d)
                if (d != a) consider(a, la, d, longest_second(b, a, la, d, longest_part(space.range[d])));
        }
    for (int k = 0; k < b.c; ++k) {
        b.parts[k] = parts_of(space.range[k], k == b.first ? best_first : k == b.second ? best_second : MAX_WEIGHT);
        b.boxes *= uint64_t(b.parts[k].count);
    }
    return b;
}

// Box `box` as a space for the walk: one part per criterion, numbered as
// mixed-radix digits of the box.
Space box_space(const Boxes& b, uint64_t box, int jobs) {
    Space s;
    s.n = b.n;
    s.c = b.c;
    for (int p = 0; p < s.n; ++p)
        for (int k = 0; k < s.c; ++k) s.rating[p][k] = b.rating[p][k];
    uint64_t rest = box;
    Part chosen[MAX_CRITERIA];
    for (int k = 0; k < s.c; ++k) {
        chosen[k] = b.parts[k].part[rest % uint64_t(b.parts[k].count)];
        rest /= uint64_t(b.parts[k].count);
        s.priority[k] = chosen[k].sign * chosen[k].low;
    }
    const auto add = [&](int k) { s.digit[s.m++] = Digit{k, chosen[k].sign, chosen[k].low, chosen[k].length}; };
    if (b.first >= 0) add(b.first);
    if (b.second >= 0) add(b.second);
    const int fixed = s.m;
    for (int d = 0; d < fixed; ++d) s.middle[d] = (s.digit[d].length - 1) / 2;
    for (int k = 0; k < s.c; ++k)
        if (k != b.first && k != b.second) add(k);
    std::stable_sort(s.digit + fixed, s.digit + s.m, [](const Digit& x, const Digit& y) { return x.length > y.length; });
    choose_chunks(s, jobs);
    return s;
}

struct RangedShared : Pool {
    RangedShared(const Boxes& b, Kernel k) : boxes(b), kernel(k) {}
    const Boxes& boxes;
    const Kernel kernel;
    std::vector<uint64_t> chunk_end;  // per box: chunks up to and including it
    int jobs = 1;
};

void work_boxes(RangedShared& shared) {
    auto tally = std::make_unique<Tally>();
    *tally = Tally{};
    auto space = std::make_unique<Space>();
    uint64_t built = UINT64_MAX;
    const uint64_t chunks = shared.chunk_end.empty() ? 0 : shared.chunk_end.back();
    for (;;) {
        const uint64_t chunk = shared.next_chunk.fetch_add(1);
        if (chunk >= chunks) break;
        const uint64_t box = uint64_t(
            std::upper_bound(shared.chunk_end.begin(), shared.chunk_end.end(), chunk) - shared.chunk_end.begin());
        if (box != built) {
            *space = box_space(shared.boxes, box, shared.jobs);
            built = box;
        }
        const uint64_t first = box == 0 ? 0 : shared.chunk_end[box - 1];
        if (!shared.kernel(*space, *tally, chunk - first, shared.stop)) {
            shared.stopped = true;
            break;
        }
        shared.done += space->chunk_size;
    }
    hand_in(shared, *tally);
}

}  // namespace

int priorities_in(const SignedRange& range) {
    const int values = range.high - range.low + 1;
    return range.low < 0 && range.high > 0 ? values - 1 : values;
}

uint64_t settings_in(const RangedSpace& space) {
    uint64_t settings = 1;
    for (int k = 0; k < space.criteria; ++k) settings *= uint64_t(priorities_in(space.range[k]));
    return settings;
}

namespace {

// The ranges as the first place takes a box.
void box_of(const RangedSpace& space, SettingSpace& box) {
    box.criteria = space.criteria;
    box.objects = space.objects;
    for (int k = 0; k < space.criteria; ++k) {
        box.low[k] = space.range[k].low;
        box.high[k] = space.range[k].high;
    }
    for (int p = 0; p < space.objects; ++p)
        for (int k = 0; k < space.criteria; ++k) box.rating[p][k] = space.rating[p][k];
}

bool count_ranged_by_walking(const RangedSpace& space, StabilityKernel kernel, const StabilityRun& run,
                             Stability& result);
bool add_central_priorities(const RangedSpace& space, const StabilityRun& run, Stability& result);
}  // namespace

bool compute_ranged_stability(const RangedSpace& space, const StabilityRun& run, Stability& result) {
    result = Stability{};
    result.within = -1;
    result.criteria = space.criteria;
    result.objects = space.objects;
    result.settings = settings_in(space);
    for (int k = 0; k < space.criteria; ++k) result.range[k] = PriorityRange{space.range[k].low, space.range[k].high};
    if (result.objects == 0) return true;
    StabilityKernel kernel = chosen(run.kernel);
    if (is_block_kernel(kernel)) {
        auto blocks = std::make_unique<BlockSpace>();
        block_space_of(space, *blocks);
        result.walk.kernel = kernel;
        switch (count_ranks_by_blocks(*blocks, kernel, run, result.count)) {
        case BlockCount::counted: return add_central_priorities(space, run, result);
        case BlockCount::stopped: return false;
        case BlockCount::too_large: break;
        }
        kernel = walk_beside(kernel);
    }
    if (!count_ranged_by_walking(space, kernel, run, result)) return false;
    return add_central_priorities(space, run, result);
}

namespace {

bool count_ranged_by_walking(const RangedSpace& space, StabilityKernel kernel, const StabilityRun& run,
                             Stability& result) {
    const auto boxes = std::make_unique<Boxes>(boxes_of(space));
    RangedShared shared(*boxes, kernel_of(kernel));
    shared.jobs = std::max(1, run.jobs);
    uint64_t chunks = 0;
    {
        auto s = std::make_unique<Space>();
        for (uint64_t box = 0; box < boxes->boxes; ++box) {
            *s = box_space(*boxes, box, shared.jobs);
            chunks += s->chunks;
            shared.chunk_end.push_back(chunks);
        }
    }
    const int threads = int(std::min<uint64_t>(uint64_t(shared.jobs), chunks));
    if (!run_pool(shared, threads, run, [&] { work_boxes(shared); })) return false;
    result.walk = WalkWork{chunks, shared.total.passes, shared.total.flushes, kernel};
    for (int p = 0; p < result.objects; ++p)
        for (int r = 0; r < result.objects; ++r) result.count[p][r] = shared.total.count[p][r];
    return true;
}

// The central priorities, as for one person's file, from the first place
// counted without the walk.
bool add_central_priorities(const RangedSpace& space, const StabilityRun& run, Stability& result) {
    auto first = std::make_unique<SettingSpace>();
    box_of(space, *first);
    auto place = std::make_unique<FirstPlace>();
    StabilityRun plain = run;
    plain.progress = nullptr;
    if (!compute_first_place(*first, plain, *place)) return false;
    for (int p = 0; p < result.objects; ++p)
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = place->priority_sum[p][k];
    return true;
}

}  // namespace

bool compute_ranged_first_place(const RangedSpace& space, const StabilityRun& run, Stability& result) {
    auto box = std::make_unique<SettingSpace>();
    box_of(space, *box);
    auto first = std::make_unique<FirstPlace>();
    if (!compute_first_place(*box, run, *first)) return false;
    result = Stability{};
    result.within = -1;
    result.criteria = space.criteria;
    result.objects = space.objects;
    for (int k = 0; k < space.criteria; ++k) result.range[k] = PriorityRange{space.range[k].low, space.range[k].high};
    result.settings = first->settings;
    result.first_only = true;
    for (int p = 0; p < space.objects; ++p) {
        result.count[p][0] = first->first[p];
        for (int k = 0; k < space.criteria; ++k) result.first_priority_sum[p][k] = first->priority_sum[p][k];
    }
    return true;
}

#include "tool/stability.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The walk visits the settings of one box of the space in reflected
// mixed-radix Gray order, so that each step moves one priority by one and
// changes every score by that criterion's rating column: one vector add.
// Each object's rank is then the number of keys above its own, found by
// comparing every key with the vector of all keys; the sums behind the
// central priorities are kept per criterion and settled only when the
// leader changes.

namespace {

// Sort keys: score * KEY_SCALE + (KEY_SCALE - 1 - position now). They are
// all distinct and order the objects exactly as the stable sort does:
// higher score first, equal scores in their present order. |score| <= 450,
// so keys stay within +-14431 and fit 16 bits.
constexpr int KEY_SCALE = 32;
static_assert(MAX_OBJECTS <= KEY_SCALE, "a key has room for every position");
constexpr int LANES = 16;
constexpr int16_t PAD_KEY = INT16_MIN;  // below every real key: padding ranks last

typedef int16_t Vec __attribute__((vector_size(2 * LANES)));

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
    Digit digit[MAX_CRITERIA]{};  // longest first; digit 0 turns fastest
    int priority[MAX_CRITERIA]{};  // criteria that do not vary keep this
    int rating[MAX_OBJECTS][MAX_CRITERIA]{};
    int inner = 0;  // digits turned within one chunk; the others fix the chunk
    uint64_t chunk_size = 1;
    uint64_t chunks = 1;
};

struct Tally {
    uint64_t count[MAX_OBJECTS][MAX_OBJECTS];
    int64_t first_sum[MAX_OBJECTS][MAX_CRITERIA];  // by criterion slot
};

PriorityRange range_of(int weight, int within) {
    const int sign = weight < 0 ? -1 : 1;
    const int magnitude = std::abs(weight);
    return PriorityRange{sign * std::max(1, magnitude - within), sign * std::min(9, magnitude + within)};
}

int values_in(const PriorityRange& r) { return std::abs(r.high - r.low) + 1; }

// Chunks enough for every thread to get many (so that uneven ones even
// out and a stop is seen soon), each still long enough that setting one
// up costs nothing against walking it.
void choose_chunks(Space& s, int jobs) {
    s.inner = s.m;
    s.chunk_size = 1;
    for (int d = 0; d < s.m; ++d) s.chunk_size *= uint64_t(s.digit[d].length);
    s.chunks = 1;
    constexpr uint64_t MIN_CHUNK = 4096;
    while (s.inner > 1 && s.chunks < uint64_t(32) * uint64_t(jobs) &&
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
        const PriorityRange r = range_of(criteria[k].weight, within);
        s.priority[k] = criteria[k].weight;
        if (values_in(r) > 1)
            s.digit[s.m++] = Digit{k, criteria[k].weight < 0 ? -1 : 1, std::abs(r.low), values_in(r)};
    }
    std::stable_sort(s.digit, s.digit + s.m, [](const Digit& a, const Digit& b) { return a.length > b.length; });
    choose_chunks(s, jobs);
    return s;
}

#define ALWAYS_INLINE __attribute__((always_inline)) inline

template <int LANE>
ALWAYS_INLINE void splat(const Vec& v, Vec& out) {
    constexpr int16_t l = LANE;
    out = __builtin_shuffle(v, Vec{l, l, l, l, l, l, l, l, l, l, l, l, l, l, l, l});
}

// above[h] gains -1 in each lane whose key lies below key LANE of
// `source`, for each LANE in the list; even and odd lanes go to separate
// sums, so that the adds need not wait on each other.
template <int H, int LANE>
ALWAYS_INLINE void count_above_one(const Vec& source, const Vec key[H], Vec above[2][H]) {
    Vec other;
    splat<LANE>(source, other);
    for (int h = 0; h < H; ++h) above[LANE & 1][h] += other > key[h];
}

template <int H, int... LANE>
ALWAYS_INLINE void count_above(const Vec& source, const Vec key[H], Vec above[2][H],
                               std::integer_sequence<int, LANE...>) {
    (count_above_one<H, LANE>(source, key, above), ...);
}

// One walk over a chunk, with vectors of H * 16 keys, one lane per object
// in its present order; the last vector holds LAST objects or fewer.
template <int H, int LAST>
class Walk {
public:
    Walk(const Space& s, Tally& tally) : s_(s), tally_(tally) {}

    // Walks the chunk; false when the stop flag ended it.
    ALWAYS_INLINE bool run(uint64_t chunk, const std::atomic<bool>* stop) {
        start(chunk);
        Vec key[H];
        for (int h = 0; h < H; ++h) key[h] = key_[h];
        visit(key);
        if (s_.inner > 0) {
            for (;;) {
                turn_fastest(key);
                int d = 1;
                while (d < s_.inner && !can_turn(d)) {
                    dir_[d] = -dir_[d];
                    ++d;
                }
                if (d >= s_.inner) break;
                if (stop && stop->load(std::memory_order_relaxed)) return false;
                turn(d, key);
                visit(key);
            }
        }
        finish();
        return true;
    }

private:
    const Space& s_;
    Tally& tally_;
    Vec key_[H];
    Vec delta_[MAX_CRITERIA][H];  // per digit: 32 x sign x rating, one lane per object
    static constexpr int BATCH = 64;
    // Counts are added a batch of settings late, when the vectors that
    // hold them have long left the store buffer.
    Vec batch_[BATCH][H];
    int batched_;
    // Objects 2q and 2q + 1 with ranks r and s: pair_count_[q][20 r + s].
    // A chunk has fewer than 2^32 settings.
    uint32_t pair_count_[MAX_OBJECTS / 2 * MAX_OBJECTS * MAX_OBJECTS];
    uint32_t last_count_[MAX_OBJECTS];  // the last object, when n is odd
    Vec pair_base_[H];                  // lane 2q: 400 q
    Vec rank_[H];                       // in the setting being visited
    int magnitude_[MAX_CRITERIA];
    int dir_[MAX_CRITERIA];
    int priority_[MAX_CRITERIA];  // per digit, signed
    // Per digit: the sum of its priority over settings 0 .. turned_at - 1,
    // and that sum when the present leader took the lead.
    int64_t sum_[MAX_CRITERIA];
    uint64_t turned_at_[MAX_CRITERIA];
    int64_t lead_start_[MAX_CRITERIA];
    uint64_t t_;  // the setting being visited, counted from the chunk's first
    int leader_;

    void start(uint64_t chunk) {
        for (int d = 0; d < s_.m; ++d) {
            const Digit& g = s_.digit[d];
            int offset = 0;
            if (d >= s_.inner) {
                offset = int(chunk % uint64_t(g.length));
                chunk /= uint64_t(g.length);
            }
            magnitude_[d] = g.low + offset;
            dir_[d] = 1;
            priority_[d] = g.sign * magnitude_[d];
            sum_[d] = 0;
            turned_at_[d] = 0;
            lead_start_[d] = 0;
        }
        int priority[MAX_CRITERIA];
        std::copy(s_.priority, s_.priority + s_.c, priority);
        for (int d = 0; d < s_.m; ++d) priority[s_.digit[d].slot] = priority_[d];
        for (int i = 0; i < LANES * H; ++i) {
            const bool used = i < s_.n;
            int score = 0;
            for (int k = 0; used && k < s_.c; ++k) score += s_.rating[i][k] * priority[k];
            key_[i / LANES][i % LANES] = used ? int16_t(score * KEY_SCALE + (KEY_SCALE - 1 - i)) : PAD_KEY;
            for (int d = 0; d < s_.inner; ++d) {
                const Digit& g = s_.digit[d];
                delta_[d][i / LANES][i % LANES] =
                    used ? int16_t(KEY_SCALE * g.sign * s_.rating[i][g.slot]) : int16_t(0);
            }
        }
        std::memset(pair_count_, 0, sizeof pair_count_);
        for (int i = 0; i < LANES * H; ++i)
            pair_base_[i / LANES][i % LANES] = int16_t(i % 2 == 0 && i + 1 < s_.n ? i / 2 * MAX_OBJECTS * MAX_OBJECTS : 0);
        std::memset(last_count_, 0, sizeof last_count_);
        batched_ = 0;
        t_ = 0;
        // The first setting's leader: the largest key.
        leader_ = 0;
        for (int i = 1; i < s_.n; ++i)
            if (key_[i / LANES][i % LANES] > key_[leader_ / LANES][leader_ % LANES]) leader_ = i;
    }

    ALWAYS_INLINE bool can_turn(int d) const {
        const int next = magnitude_[d] + dir_[d];
        return next >= s_.digit[d].low && next < s_.digit[d].low + s_.digit[d].length;
    }

    ALWAYS_INLINE void note_turn(int d, int dir) {
        ++t_;
        sum_[d] += int64_t(priority_[d]) * int64_t(t_ - turned_at_[d]);
        turned_at_[d] = t_;
        magnitude_[d] += dir;
        priority_[d] += dir * s_.digit[d].sign;
    }

    ALWAYS_INLINE void turn(int d, Vec key[H]) {
        const int dir = dir_[d];
        note_turn(d, dir);
        for (int h = 0; h < H; ++h) key[h] = dir > 0 ? key[h] + delta_[d][h] : key[h] - delta_[d][h];
    }

    // Digit 0 from one end of its range to the other.
    ALWAYS_INLINE void turn_fastest(Vec key[H]) {
        const int dir = dir_[0];
        const int steps = s_.digit[0].length - 1;
        Vec step[H];
        for (int h = 0; h < H; ++h) step[h] = dir > 0 ? delta_[0][h] : -delta_[0][h];
        for (int i = 0; i < steps; ++i) {
            note_turn(0, dir);
            for (int h = 0; h < H; ++h) key[h] += step[h];
            visit(key);
        }
        dir_[0] = -dir;
    }

    // The rank of every object in this setting: the number of keys above
    // its own, each key compared with all at once.
    ALWAYS_INLINE void visit(const Vec key[H]) {
        Vec above[2][H] = {};
        if constexpr (H == 1) {
            count_above<H>(key[0], key, above, std::make_integer_sequence<int, LAST>{});
        } else {
            count_above<H>(key[0], key, above, std::make_integer_sequence<int, LANES>{});
            count_above<H>(key[1], key, above, std::make_integer_sequence<int, LAST>{});
        }
        // Lane 2q: the cell of objects 2q and 2q + 1 in the pair tables.
        const Vec scale = {MAX_OBJECTS, 1, MAX_OBJECTS, 1, MAX_OBJECTS, 1, MAX_OBJECTS, 1,
                           MAX_OBJECTS, 1, MAX_OBJECTS, 1, MAX_OBJECTS, 1, MAX_OBJECTS, 1};
        const Vec next = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
        for (int h = 0; h < H; ++h) {
            rank_[h] = -above[0][h] - above[1][h];
            const Vec weighted = rank_[h] * scale;
            batch_[batched_][h] = weighted + __builtin_shuffle(weighted, next) + pair_base_[h];
        }
        // The leader mostly stays; the branch predicts that, so the load
        // need not wait.
        if (rank_[leader_ / LANES][leader_ % LANES] != 0) change_lead();
        if (++batched_ == BATCH) drain();
    }

    // The counts of the batched settings, two objects at a time: one add
    // counts the ranks of both.
    __attribute__((noinline)) void drain() {
        const int pairs = s_.n / 2;  // the counts could alias s_
        for (int b = 0; b < batched_; ++b) {
            const int16_t* cell = reinterpret_cast<const int16_t*>(&batch_[b][0]);
            for (int q = 0; q < pairs; ++q) ++pair_count_[cell[2 * q]];
            if (s_.n % 2) ++last_count_[cell[s_.n - 1] / MAX_OBJECTS];
        }
        batched_ = 0;
    }

    // The leader's settings since it took the lead, before t_, into its sums.
    void close_lead() {
        for (int d = 0; d < s_.m; ++d) {
            const int64_t sum = sum_[d] + int64_t(priority_[d]) * int64_t(t_ - turned_at_[d]);
            tally_.first_sum[leader_][s_.digit[d].slot] += sum - lead_start_[d];
            lead_start_[d] = sum;
        }
    }

    __attribute__((noinline)) void change_lead() {
        close_lead();
        leader_ = 0;
        while (rank_[leader_ / LANES][leader_ % LANES] != 0) ++leader_;
    }

    void finish() {
        ++t_;  // one past the last setting
        close_lead();
        drain();
        for (int i = 0; i + 1 < s_.n; i += 2) {
            const uint32_t* pair = pair_count_ + i / 2 * MAX_OBJECTS * MAX_OBJECTS;
            for (int r = 0; r < s_.n; ++r)
                for (int q = 0; q < s_.n; ++q) {
                    tally_.count[i][r] += pair[r * MAX_OBJECTS + q];
                    tally_.count[i + 1][q] += pair[r * MAX_OBJECTS + q];
                }
        }
        if (s_.n % 2)
            for (int r = 0; r < s_.n; ++r) tally_.count[s_.n - 1][r] += last_count_[r];
    }
};

// The hot loop, built for AVX2 as well as the baseline where the platform
// can choose at load time. STABILITY_BASELINE_ONLY builds the baseline
// alone, so that a test can run it on a machine with AVX2.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__) && !defined(STABILITY_BASELINE_ONLY)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

template <int H, int LAST>
ALWAYS_INLINE bool walk(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    return Walk<H, LAST>(s, tally).run(chunk, stop);
}

// Vectors of keys: one for up to 16 objects, two for more; the keys of
// the last are compared in fours.
template <int H>
ALWAYS_INLINE bool walk_by_size(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    switch ((s.n - 1) % LANES / 4) {
    case 0: return walk<H, 4>(s, tally, chunk, stop);
    case 1: return walk<H, 8>(s, tally, chunk, stop);
    case 2: return walk<H, 12>(s, tally, chunk, stop);
    default: return walk<H, 16>(s, tally, chunk, stop);
    }
}

VECTOR_CLONES bool walk_chunk(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    return s.n <= LANES ? walk_by_size<1>(s, tally, chunk, stop) : walk_by_size<2>(s, tally, chunk, stop);
}

struct Shared {
    Shared(const Space& s, const std::atomic<bool>* flag) : space(s), stop(flag) {}
    const Space space;
    const std::atomic<bool>* stop;
    std::atomic<uint64_t> next_chunk{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    Tally total{};
};

void work(Shared& shared) {
    auto tally = std::make_unique<Tally>();
    *tally = Tally{};
    for (;;) {
        const uint64_t chunk = shared.next_chunk.fetch_add(1);
        if (chunk >= shared.space.chunks) break;
        if (!walk_chunk(shared.space, *tally, chunk, shared.stop)) {
            shared.stopped = true;
            break;
        }
        shared.done += shared.space.chunk_size;
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (int p = 0; p < MAX_OBJECTS; ++p) {
        for (int r = 0; r < MAX_OBJECTS; ++r) shared.total.count[p][r] += tally->count[p][r];
        for (int k = 0; k < MAX_CRITERIA; ++k) shared.total.first_sum[p][k] += tally->first_sum[p][k];
    }
    --shared.running;
    shared.finished.notify_all();
}

}  // namespace

void describe_space(int within, Stability& space) {
    space.within = within;
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    space.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        space.range[k] = range_of(criteria[k].weight, within);
        space.settings *= uint64_t(values_in(space.range[k]));
    }
}

bool compute_stability(int within, const StabilityRun& run, Stability& result) {
    result = Stability{};
    describe_space(within, result);
    if (result.objects == 0) return true;
    const int jobs = std::max(1, run.jobs);
    Shared shared(space_of(within, jobs), run.stop);
    const int threads = int(std::min<uint64_t>(uint64_t(jobs), shared.space.chunks));
    shared.running = threads;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(work, std::ref(shared));
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        while (!shared.finished.wait_for(lock, std::chrono::milliseconds(200),
                                         [&] { return shared.running == 0; })) {
            if (run.progress) {
                lock.unlock();
                run.progress(shared.done.load());
                lock.lock();
            }
        }
    }
    for (auto& w : workers) w.join();
    if (shared.stopped) return false;
    for (int p = 0; p < result.objects; ++p) {
        for (int r = 0; r < result.objects; ++r) result.count[p][r] = shared.total.count[p][r];
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = shared.total.first_sum[p][k];
    }
    // Criteria that do not vary add their one priority to every lead.
    for (int k = 0; k < result.criteria; ++k)
        if (values_in(result.range[k]) == 1)
            for (int p = 0; p < result.objects; ++p)
                result.first_priority_sum[p][k] = int64_t(criteria[k].weight) * int64_t(result.count[p][0]);
    return true;
}

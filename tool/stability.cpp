#include "tool/stability.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The walk visits the settings of one box of the space in reflected
// mixed-radix Gray order, so that each step moves one priority by one and
// changes every score by that criterion's rating column. The objects are
// kept in ranking order; a step that leaves them in order (most steps)
// costs one vector add and one vector compare. A step that does not is
// repaired by adjacent exchanges, one per pair that crossed. Counts are
// kept lazily: each position remembers since which setting its object has
// stood there, and adds the run when the object leaves.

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
typedef uint64_t Words __attribute__((vector_size(2 * LANES)));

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

// One walk over a chunk, with vectors of H * 16 keys (n <= 16 H).
template <int H>
class Walk {
public:
    Walk(const Space& s, Tally& tally) : s_(s), tally_(tally) {}

    // Walks the chunk; false when the stop flag ended it.
    ALWAYS_INLINE bool run(uint64_t chunk, const std::atomic<bool>* stop) {
        start(chunk);
        Vec key[H];
        load(key);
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
                ++t_;
                turn(d, key);
                if (out_of_order(key)) reorder(key);
            }
        }
        finish();
        return true;
    }

private:
    const Space& s_;
    Tally& tally_;
    Vec key_[H];
    Vec delta_[MAX_CRITERIA][H];  // per digit: 32 x sign x rating, in position order
    int object_[LANES * H];       // position -> object (its position before the walk)
    uint64_t since_[LANES * H];   // position -> setting since which its object stands there
    int magnitude_[MAX_CRITERIA];
    int dir_[MAX_CRITERIA];
    int priority_[MAX_CRITERIA];  // per digit, signed
    // Per digit: the sum of its priority over settings 0 .. turned_at - 1,
    // and that sum when the present leader took the lead.
    int64_t sum_[MAX_CRITERIA];
    uint64_t turned_at_[MAX_CRITERIA];
    int64_t lead_start_[MAX_CRITERIA];
    uint64_t t_;  // the setting being visited, counted from the chunk's first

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
        int16_t key[MAX_OBJECTS];
        for (int i = 0; i < s_.n; ++i) {
            int score = 0;
            for (int k = 0; k < s_.c; ++k) score += s_.rating[i][k] * priority[k];
            key[i] = int16_t(score * KEY_SCALE + (KEY_SCALE - 1 - i));
            object_[i] = i;
        }
        std::sort(object_, object_ + s_.n, [&](int a, int b) { return key[a] > key[b]; });
        for (int p = 0; p < LANES * H; ++p) {
            const bool used = p < s_.n;
            key_[p / LANES][p % LANES] = used ? key[object_[p]] : PAD_KEY;
            for (int d = 0; d < s_.inner; ++d) {
                const Digit& g = s_.digit[d];
                delta_[d][p / LANES][p % LANES] =
                    used ? int16_t(KEY_SCALE * g.sign * s_.rating[object_[p]][g.slot]) : int16_t(0);
            }
            since_[p] = 0;
        }
        t_ = 0;
    }

    ALWAYS_INLINE void load(Vec key[H]) {
        for (int h = 0; h < H; ++h) key[h] = key_[h];
    }

    ALWAYS_INLINE bool can_turn(int d) const {
        const int next = magnitude_[d] + dir_[d];
        return next >= s_.digit[d].low && next < s_.digit[d].low + s_.digit[d].length;
    }

    ALWAYS_INLINE void note_turn(int d, int dir) {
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
            ++t_;
            note_turn(0, dir);
            for (int h = 0; h < H; ++h) key[h] += step[h];
            if (out_of_order(key)) {
                reorder(key);
                for (int h = 0; h < H; ++h) step[h] = dir > 0 ? delta_[0][h] : -delta_[0][h];
            }
        }
        dir_[0] = -dir;
    }

    // Whether some key is greater than the one before it.
    ALWAYS_INLINE static bool out_of_order(const Vec key[H]) {
        const Vec pad = {PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY,
                         PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY, PAD_KEY};
        const Vec next_lane = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        Vec bad = {};
        for (int h = 0; h < H; ++h) {
            const Vec next = __builtin_shuffle(key[h], h + 1 < H ? key[h + 1] : pad, next_lane);
            bad |= next > key[h];
        }
        const Words words = reinterpret_cast<Words>(bad);
        return (words[0] | words[1] | words[2] | words[3]) != 0;
    }

    // Insertion sort of the nearly sorted keys.
    __attribute__((noinline)) void reorder(Vec key[H]) {
        for (int h = 0; h < H; ++h) key_[h] = key[h];
        for (int p = 1; p < s_.n; ++p)
            for (int q = p; q > 0 && key_at(q) > key_at(q - 1); --q) exchange(q - 1);
        for (int h = 0; h < H; ++h) key[h] = key_[h];
    }

    int16_t key_at(int p) const { return key_[p / LANES][p % LANES]; }

    // The objects at positions p and p + 1 change places from setting t_ on.
    void exchange(int p) {
        const int q = p + 1;
        tally_.count[object_[p]][p] += t_ - since_[p];
        tally_.count[object_[q]][q] += t_ - since_[q];
        since_[p] = since_[q] = t_;
        if (p == 0) close_lead();
        std::swap(object_[p], object_[q]);
        swap_lanes(key_, p, q);
        for (int d = 0; d < s_.inner; ++d) swap_lanes(delta_[d], p, q);
    }

    static void swap_lanes(Vec v[H], int p, int q) {
        const int16_t a = v[p / LANES][p % LANES];
        v[p / LANES][p % LANES] = v[q / LANES][q % LANES];
        v[q / LANES][q % LANES] = a;
    }

    // The leader's settings since it took the lead, up to t_, into its sums.
    void close_lead() {
        for (int d = 0; d < s_.m; ++d) {
            const int64_t sum = sum_[d] + int64_t(priority_[d]) * int64_t(t_ - turned_at_[d]);
            tally_.first_sum[object_[0]][s_.digit[d].slot] += sum - lead_start_[d];
            lead_start_[d] = sum;
        }
    }

    void finish() {
        ++t_;  // one past the last setting
        for (int p = 0; p < s_.n; ++p) tally_.count[object_[p]][p] += t_ - since_[p];
        close_lead();
    }
};

// The hot loop, built for AVX2 as well as the baseline where the platform
// can choose at load time.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

VECTOR_CLONES bool walk_chunk_16(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    return Walk<1>(s, tally).run(chunk, stop);
}

VECTOR_CLONES bool walk_chunk_32(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    return Walk<2>(s, tally).run(chunk, stop);
}

bool walk_chunk(const Space& s, Tally& tally, uint64_t chunk, const std::atomic<bool>* stop) {
    return s.n <= LANES ? walk_chunk_16(s, tally, chunk, stop) : walk_chunk_32(s, tally, chunk, stop);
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

#include "tool/analysis/first_place.h"

#include "tool/analysis/first_place_box.h"
#include "tool/analysis/stability_space.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

// How the first place works, with a worked example: docs/counting.md.
// A box is a range of signed priorities per criterion, none crossing 0.
// Over a box every score difference is linear in the priorities, so its
// least value is exact from the ends of each range: an object that some
// rival beats at the least value is never first in the box and is
// dropped for every part of it.

namespace {

using namespace first_place;

// A part of more than 8 settings left to two candidates goes to
// settle_two. Any other part of 8 settings or fewer is tried point by
// point, and so is one whose settings times candidates come to 256 or
// fewer: below that, trying each setting costs less than halving further.
constexpr uint64_t SMALL_BOX = 8;
constexpr uint64_t TRIED_WORK = 256;
// Boxes of up to 6 candidates are halved where the parts keep the fewest:
// near the end the fewer there are the cheaper a part is settled, while
// with more the weighing of contests alone halves as well, for less.
constexpr int LOOK_AHEAD = 6;

// The criteria rounded up to whole vectors of four, for loops over all.
constexpr int LANES = (MAX_CRITERIA + 3) / 4 * 4;

class Solver {
public:
    Solver(const SettingSpace& s, FirstPlace& tally) : s_(s), t_(tally) {}

    // Settles the box among these candidates.
    void solve(const Box& box, const Candidates& all) {
        Leads leads;
        for (int a = 0; a < all.n; ++a)
            for (int b = 0; b < all.n; ++b)
                leads.least[all.position[a]][all.position[b]] = least_lead(box, all.position[b], all.position[a]);
        solve(box, all, leads);
    }

    // Drops every candidate that a rival beats, or ties from before it,
    // throughout the box.
    void keep_undominated(const Box& box, const Candidates& all, Candidates& kept) const {
        drop_beaten(all, kept, [&](int i, int j) { return least_lead(box, j, i); });
    }

private:
    // The candidates of `all` that no rival beats, or ties from before
    // them, throughout the box; least(i, j) is the least of
    // score_j - score_i there.
    template <class Least>
    static void drop_beaten(const Candidates& all, Candidates& kept, Least least) {
        kept.n = 0;
        for (int a = 0; a < all.n; ++a) {
            const int i = all.position[a];
            bool beaten = false;
            for (int b = 0; b < all.n && !beaten; ++b) {
                const int j = all.position[b];
                if (j == i) continue;
                const int lead = least(i, j);
                beaten = lead > 0 || (lead == 0 && j < i);
            }
            if (!beaten) kept.position[kept.n++] = i;
        }
    }

    // least[i][j]: the least of score_j - score_i over the box, for the
    // candidates. A part differs from its box in one end of one range, so
    // only the terms of that criterion change.
    struct Leads {
        int least[MAX_OBJECTS][MAX_OBJECTS];
    };

    void solve(const Box& box, const Candidates& all, const Leads& leads) {
        Candidates c;
        drop_beaten(all, c, [&](int i, int j) { return leads.least[i][j]; });
        if (c.n == 1) return add_whole(box, c.position[0]);
        const uint64_t points = points_of(box, s_.criteria);
        if (c.n == 2 && points > SMALL_BOX)
            return settle_two(s_, box, points, c.position[0], c.position[1], tables_, t_);
        if (points * uint64_t(c.n) <= TRIED_WORK || points <= SMALL_BOX) return try_each(s_, box, c, t_);
        if (c.n == 3 && settle_three(s_, box, points, c.position[0], c.position[1], c.position[2], tables_, t_)) return;
        const int k = criterion_to_split(box, c, leads);
        ++t_.boxes_split;
        const int middle = box.low[k] + length_of(box, k) / 2;  // the upper part's first value
        Box part = box;
        Leads next;
        // The lower part: the high end moves down, which changes the terms
        // where score_j - score_i falls as the priority grows.
        part.high[k] = middle - 1;
        for (int a = 0; a < c.n; ++a)
            for (int b = 0; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const int d = s_.rating[j][k] - s_.rating[i][k];
                next.least[i][j] = leads.least[i][j] + std::min(d, 0) * (part.high[k] - box.high[k]);
            }
        solve(part, c, next);
        part.high[k] = box.high[k];
        part.low[k] = middle;
        for (int a = 0; a < c.n; ++a)
            for (int b = 0; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const int d = s_.rating[j][k] - s_.rating[i][k];
                next.least[i][j] = leads.least[i][j] + std::max(d, 0) * (middle - box.low[k]);
            }
        solve(part, c, next);
    }

    // The range to halve: the one whose halves leave the fewest
    // candidates between them, which settles parts sooner; among equals,
    // the one that narrows the candidates' undecided contests most, each
    // contest (the range of one pair's score difference over the box)
    // weighed by the inverse cube of its width, so that the nearly
    // settled ones count most.
    int criterion_to_split(const Box& box, const Candidates& c, const Leads& leads) const {
        double weight[MAX_CRITERIA] = {};
        for (int a = 0; a < c.n; ++a)
            for (int b = a + 1; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const double width = double(-leads.least[j][i] - leads.least[i][j]);
                if (width <= 0) continue;
                const double scale = 1 / (width * width * width);
                for (int k = 0; k < s_.criteria; ++k)
                    weight[k] += std::abs(s_.rating[j][k] - s_.rating[i][k]) * (length_of(box, k) - 1) * scale;
            }
        int left[LANES] = {};
        if (c.n <= LOOK_AHEAD) left_after_split(box, c, leads, left);
        int best = -1;
        for (int k = 0; k < s_.criteria; ++k) {
            if (length_of(box, k) == 1) continue;
            if (best < 0 || left[k] < left[best] || (left[k] == left[best] && weight[k] > weight[best])) best = k;
        }
        return best;
    }

    // For every range, the candidates left in the two parts if it were
    // halved. Halving moves one end of the range, which moves a pair's
    // least lead by the rival's rating times that move less the
    // candidate's, where the difference helps the rival. The candidates
    // are all unbeaten over the box, so a pair beats in a part exactly
    // where that move exceeds what the candidate has in hand. Each pair
    // runs over every criterion the tables can hold, those unused moving
    // by 0, so that the loop has a fixed length.
    void left_after_split(const Box& box, const Candidates& c, const Leads& leads, int* left) const {
        int down[LANES] = {}, up[LANES] = {};
        for (int k = 0; k < s_.criteria; ++k) {
            const int middle = box.low[k] + length_of(box, k) / 2;
            down[k] = middle - 1 - box.high[k];  // the lower part's high end moves down by this
            up[k] = middle - box.low[k];         // the upper part's low end moves up by this
        }
        // By candidate: the lower parts' moves in the first LANES, the
        // upper parts' in the next, so that one loop weighs both.
        int moved[LOOK_AHEAD][2 * LANES];
        for (int a = 0; a < c.n; ++a) {
            const int* const row = s_.rating[c.position[a]];
            for (int k = 0; k < MAX_CRITERIA; ++k) moved[a][k] = row[k] * down[k], moved[a][LANES + k] = row[k] * up[k];
            for (int k = MAX_CRITERIA; k < LANES; ++k) moved[a][k] = moved[a][LANES + k] = 0;
        }
        for (int k = 0; k < LANES; ++k) left[k] = 2 * c.n;
        for (int a = 0; a < c.n; ++a) {
            const int i = c.position[a];
            int beaten[2 * LANES] = {};
            for (int b = 0; b < c.n; ++b) {
                const int j = c.position[b];
                if (j == i) continue;
                const int in_hand = -(leads.least[i][j] + (j < i));  // at least 0
                for (int k = 0; k < 2 * LANES; ++k) beaten[k] |= moved[b][k] - moved[a][k] > in_hand;
            }
            for (int k = 0; k < LANES; ++k) left[k] -= beaten[k] + beaten[LANES + k];
        }
    }

    const SettingSpace& s_;
    FirstPlace& t_;
    Tables tables_;

    // The least of score_j - score_i over the box.
    int least_lead(const Box& box, int j, int i) const {
        int least = 0;
        for (int k = 0; k < s_.criteria; ++k) {
            const int d = s_.rating[j][k] - s_.rating[i][k];
            least += std::min(d * box.low[k], d * box.high[k]);
        }
        return least;
    }

    void add_whole(const Box& box, int p) {
        t_.first[p] += points_of(box, s_.criteria);
        int64_t others[MAX_CRITERIA];
        others_of(box, s_.criteria, others);
        for (int k = 0; k < s_.criteria; ++k) t_.priority_sum[p][k] += others[k] * value_sum(box.low[k], box.high[k]);
    }
};

// The whole space as boxes that do not cross 0.
std::vector<Box> boxes_of(const SettingSpace& s) {
    std::vector<Box> boxes(1);
    for (int k = 0; k < s.criteria; ++k) {
        const int low = s.low[k], high = s.high[k];
        const bool crosses = low < 0 && high > 0;
        const size_t n = boxes.size();
        for (size_t i = 0; i < n; ++i) {
            boxes[i].low[k] = low == 0 ? 1 : low;
            boxes[i].high[k] = crosses ? -1 : (high == 0 ? -1 : high);
            if (crosses) {
                Box positive = boxes[i];
                positive.low[k] = 1;
                positive.high[k] = high;
                boxes.push_back(positive);
            }
        }
    }
    return boxes;
}

struct Work {
    Box box;
    Candidates candidates;
    uint64_t points;
};

// Splits the space into parts for the threads, settling the parts that
// one object leads throughout on the way.
std::vector<Work> parts_of(const SettingSpace& s, int jobs, Solver& solver, uint64_t& splits) {
    Candidates everyone;
    everyone.n = s.objects;
    for (int p = 0; p < s.objects; ++p) everyone.position[p] = p;
    std::vector<Work> parts;
    for (const Box& b : boxes_of(s)) parts.push_back(Work{b, everyone, points_of(b, s.criteria)});
    const size_t wanted = size_t(pieces_for(jobs));
    for (int round = 0; round < 64 && parts.size() < wanted; ++round) {
        std::vector<Work> next;
        bool split = false;
        for (const Work& w : parts) {
            Candidates kept;
            solver.keep_undominated(w.box, w.candidates, kept);
            if (kept.n == 1 || w.points <= SMALL_BOX) {
                next.push_back(Work{w.box, kept, w.points});
                continue;
            }
            int widest = 0;
            for (int k = 1; k < s.criteria; ++k)
                if (length_of(w.box, k) > length_of(w.box, widest)) widest = k;
            Box part = w.box;
            part.high[widest] = w.box.low[widest] + length_of(w.box, widest) / 2 - 1;
            next.push_back(Work{part, kept, points_of(part, s.criteria)});
            part.low[widest] = part.high[widest] + 1;
            part.high[widest] = w.box.high[widest];
            next.push_back(Work{part, kept, points_of(part, s.criteria)});
            split = true;
            ++splits;
        }
        parts.swap(next);
        if (!split) break;
    }
    // The largest first, so that the last ones to finish are short.
    std::stable_sort(parts.begin(), parts.end(), [](const Work& x, const Work& y) { return x.points > y.points; });
    return parts;
}

void add_tally(FirstPlace& total, const FirstPlace& part, int n, int c) {
    for (int p = 0; p < n; ++p) {
        total.first[p] += part.first[p];
        for (int k = 0; k < c; ++k) total.priority_sum[p][k] += part.priority_sum[p][k];
    }
    total.boxes_split += part.boxes_split;
    total.settings_tried += part.settings_tried;
}

}  // namespace

void space_near(int within, SettingSpace& space) {
    space = SettingSpace{};
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    Stability ranges;
    describe_space(within, ranges);
    for (int k = 0; k < space.criteria; ++k) {
        space.low[k] = std::min(ranges.range[k].low, ranges.range[k].high);
        space.high[k] = std::max(ranges.range[k].low, ranges.range[k].high);
    }
    for (int p = 0; p < space.objects; ++p)
        for (int k = 0; k < space.criteria; ++k) space.rating[p][k] = objects[p].rating[k];
}

bool compute_first_place(const SettingSpace& space, const StabilityRun& run, FirstPlace& result) {
    result = FirstPlace{};
    result.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        const int values = space.high[k] - space.low[k] + 1 - (space.low[k] < 0 && space.high[k] > 0 ? 1 : 0);
        result.settings *= uint64_t(values);
    }
    if (space.objects == 0) return true;
    const int jobs = std::max(1, run.jobs);
    Solver planner(space, result);
    const std::vector<Work> parts = parts_of(space, jobs, planner, result.boxes_split);
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    auto work = [&](int) {
        auto tally = std::make_unique<FirstPlace>();
        Solver solver(space, *tally);
        for (;;) {
            const size_t i = size_t(std::max(0, run.share)) + next.fetch_add(1) * size_t(std::max(1, run.shares));
            if (i >= parts.size()) break;
            if (run.stop && run.stop->load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            solver.solve(parts[i].box, parts[i].candidates);
            done += parts[i].points;
        }
        std::lock_guard<std::mutex> lock(mutex);
        add_tally(result, *tally, space.objects, space.criteria);
    };
    const int threads = COUNT_THREADS ? int(std::max<size_t>(1, std::min<size_t>(size_t(jobs), parts.size()))) : 1;
    run_threads(threads, run, done, work);
    return !stopped;
}

bool compute_first_place(int within, const StabilityRun& run, Stability& result) {
    result = Stability{};
    describe_space(within, result);
    result.first_only = true;
    auto space = std::make_unique<SettingSpace>();
    space_near(within, *space);
    auto first = std::make_unique<FirstPlace>();
    if (!compute_first_place(*space, run, *first)) return false;
    for (int p = 0; p < result.objects; ++p) {
        result.count[p][0] = first->first[p];
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = first->priority_sum[p][k];
    }
    return true;
}

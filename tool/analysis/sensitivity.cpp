/*
 * Finds by exhaustive trial the smallest single edit that alters the ranking. Both searches copy
 * the current scores, apply one candidate edit to the copy, test it with goal_met and offer it to
 * keep_if_smaller; the four public functions only supply the Goal. ranking_without takes one
 * criterion's share out of each score and sorts again. The global tables are read, not written,
 * and positions index them in their present sorted order.
 */
#include "tool/analysis/sensitivity.h"

#include <algorithm>
#include <cstdlib>

#include "tool/analysis/analysis.h"

namespace {

// What a change must achieve: swap upper and lower, or, with lower < 0,
// put another object above the winner at position 0.
struct Goal {
    int upper;
    int lower;
};

constexpr Goal UPSET{0, -1};

// The object that a stable sort of these scores puts first.
int first_after(const Scores& s) {
    int best = 0;
    for (int p = 1; p < s.n; ++p)
        if (s.value[p] > s.value[best]) best = p;
    return best;
}

bool goal_met(const Goal& goal, const Scores& s) {
    if (goal.lower < 0) return first_after(s) != 0;
    return s.value[goal.lower] > s.value[goal.upper];
}

// Closes the gap at 0: -9..-1 become 0..8 and 1..9 become 9..17, so 2 to -1 is |10 - 8| = 2 steps.
// A weight of 0 would share index 8 with -1.
int scale_index(int weight) { return weight < 0 ? weight + 9 : weight + 8; }

Change no_change() { return Change{ChangeKind::none, -1, -1, 0, 0, 0, -1}; }

// The kind is tested first because no_change carries 0 steps, which no candidate could undercut.
// The strict compare keeps the first of equal changes, so the callers' loop order decides ties.
void keep_if_smaller(Change& best, const Change& candidate) {
    if (best.kind == ChangeKind::none || candidate.steps < best.steps) best = candidate;
}

Change smallest_priority_change(const Goal& goal) {
    const Scores base = current_scores();
    Change best = no_change();
    if (goal.lower < 0 && base.n < 2) return best;
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k) {
        const int from = criteria[k].weight;
        for (int to = -9; to <= 9; ++to) {
            if (to == 0 || to == from) continue;
            Scores s = base;
            // Scores are sums of weight times rating, so the difference suffices: weight 3 to 5
            // adds 8 to an object rated 4.
            for (int p = 0; p < s.n; ++p) s.value[p] += (to - from) * objects[p].rating[k];
            if (!goal_met(goal, s)) continue;
            keep_if_smaller(best, Change{ChangeKind::priority, k, -1, from, to, priority_steps(from, to),
                                         goal.lower < 0 ? first_after(s) : -1});
        }
    }
    return best;
}

Change smallest_rating_change(const Goal& goal) {
    const Scores base = current_scores();
    Change best = no_change();
    const int c = count_criteria(criteria);
    for (int p = 0; p < base.n; ++p) {
        for (int k = 0; k < c; ++k) {
            const int from = objects[p].rating[k];
            for (int to = 1; to <= 5; ++to) {
                if (to == from) continue;
                Scores s = base;
                // Only this object's score moves: under weight -2, rating 4 to 1 adds 6.
                s.value[p] += (to - from) * criteria[k].weight;
                if (!goal_met(goal, s)) continue;
                keep_if_smaller(best, Change{ChangeKind::rating, k, p, from, to, std::abs(to - from),
                                             goal.lower < 0 ? first_after(s) : -1});
            }
        }
    }
    return best;
}

}  // namespace

int priority_steps(int from, int to) { return std::abs(scale_index(from) - scale_index(to)); }

Change smallest_priority_swap(int upper, int lower) { return smallest_priority_change(Goal{upper, lower}); }
Change smallest_rating_swap(int upper, int lower) { return smallest_rating_change(Goal{upper, lower}); }
Change smallest_priority_upset() { return smallest_priority_change(UPSET); }
Change smallest_rating_upset() { return smallest_rating_change(UPSET); }

Reranking ranking_without(int criterion) {
    Reranking r{};
    r.count = count_objects(objects);
    int score[MAX_OBJECTS];
    for (int p = 0; p < r.count; ++p) {
        // Indexed by present position, whereas r.score is filled by new place after the sort.
        score[p] = object_score(objects[p]) - criteria[criterion].weight * objects[p].rating[criterion];
        r.position[p] = p;
    }
    std::stable_sort(r.position, r.position + r.count, [&](int a, int b) { return score[a] > score[b]; });
    for (int i = 0; i < r.count; ++i) r.score[i] = score[r.position[i]];
    return r;
}

int reranked_rank(const Reranking& r, int i) { return competition_rank(r.score, i); }

bool reranked_tied(const Reranking& r, int i) { return shares_rank(r.score, r.count, i); }

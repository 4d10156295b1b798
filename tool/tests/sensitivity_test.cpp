// The sensitivity command: hand-worked cases, and a cross-check of every
// answer against re-scoring and re-sorting the whole set for every
// single change.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/sensitivity.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

// The arguments after kind count only when a change is expected. For ChangeKind::none the check
// stops early, so callers fill the rest with zeros. A priority change belongs to no single object,
// so its position is left unchecked.
void expect_change(const Change& c, ChangeKind kind, int criterion, int position, int from, int to, int steps,
                   int new_first) {
    EXPECT_EQ(int(c.kind), int(kind));
    if (kind == ChangeKind::none) return;
    EXPECT_EQ(c.criterion, criterion);
    if (kind == ChangeKind::rating) {
        EXPECT_EQ(c.position, position);
    }
    EXPECT_EQ(c.from, from);
    EXPECT_EQ(c.to, to);
    EXPECT_EQ(c.steps, steps);
    EXPECT_EQ(c.new_first, new_first);
}

// Priorities run from -9 to 9 with 0 left out, 18 values in all. So 1 to -1 is a single step, 2 to
// -2 is three (2, 1, -1, -2), and the full span is 17 rather than 18.
TEST(PrioritySteps, CountOnTheScaleWithoutZero) {
    const struct {
        int from, to, steps;
    } cases[] = {{5, 3, 2}, {3, 5, 2}, {1, -1, 1}, {-1, 1, 1}, {2, -2, 3}, {-9, 9, 17}, {-9, -1, 8}, {4, 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(priority_steps(c.from, c.to), c.steps) << c.from << " to " << c.to;
}

TEST(Sensitivity, NearTieThatOneRatingStepFlips) {
    clear_tables();
    add_criterion("Cost", 2);
    add_criterion("Speed", 3);
    add_object("X", {2, 4});  // 4 + 12 = 16
    add_object("Y", {3, 3});  // 6 + 9 = 15
    // The two arguments of the swap functions are positions in the sorted table, so the sort has
    // to come first. Here X is 0 and Y is 1.
    score_and_sort();
    // One rating step moves a score by 2 or 3, more than the margin of 1;
    // the first such is X's Cost, 2 to 1 (X 14, Y 15).
    expect_change(smallest_rating_swap(0, 1), ChangeKind::rating, 0, 0, 2, 1, 1, -1);
    // Priorities: Cost +3 or Speed +2 only tie (18/18, 12/12), which swaps
    // nothing; Cost +4 gives X 20, Y 21.
    expect_change(smallest_priority_swap(0, 1), ChangeKind::priority, 0, -1, 2, 4, 2, -1);
    // An upset reports the same change as the swap, but also names the new leader by its position
    // before the change: 1 for Y. A swap leaves new_first at -1.
    expect_change(smallest_rating_upset(), ChangeKind::rating, 0, 0, 2, 1, 1, 1);
    // Speed 3 to 1 also takes two steps and also works (X 8, Y 9). Cost is reported because the
    // earlier criterion wins among equally small changes.
    expect_change(smallest_priority_upset(), ChangeKind::priority, 0, -1, 2, 4, 2, 1);
}

TEST(Sensitivity, ClearWinnerNoSingleChangeDethrones) {
    clear_tables();
    add_criterion("Q", 9);
    add_criterion("R", 9);
    add_object("Winner", {5, 5});  // 90
    add_object("Loser", {1, 1});   // 18
    score_and_sort();
    // Q at w' gives 5w' + 45 against w' + 9: equal at best (w' = -9).
    // One rating to 5 for Loser gives 54; one to 1 for Winner leaves 54.
    expect_change(smallest_priority_upset(), ChangeKind::none, 0, 0, 0, 0, 0, 0);
    expect_change(smallest_rating_upset(), ChangeKind::none, 0, 0, 0, 0, 0, 0);
    expect_change(smallest_priority_swap(0, 1), ChangeKind::none, 0, 0, 0, 0, 0, 0);
    expect_change(smallest_rating_swap(0, 1), ChangeKind::none, 0, 0, 0, 0, 0, 0);
}

TEST(Sensitivity, UpsetNamesTheObjectThatWouldLead) {
    clear_tables();
    add_criterion("A", 1);
    add_criterion("B", 1);
    add_object("W", {5, 1});  // 6
    add_object("M", {3, 2});  // 5
    add_object("Z", {1, 4});  // 5
    // M and Z tie at 5 and stand in the order they were added, so W, M and Z are positions 0, 1
    // and 2. B at 2 would also put Z first in one step (7, 7, 9), but A comes before B. With both
    // priorities at 1, one rating step moves a score by one point, which is no more than W's lead,
    // so the rating upset needs two.
    score_and_sort();
    // A at -1: W -4, M -1, Z 3.
    expect_change(smallest_priority_upset(), ChangeKind::priority, 0, -1, 1, -1, 1, 2);
    // W's A down to 4 only ties; down to 3 leaves M and Z level at 5 and
    // M, the earlier, leads.
    expect_change(smallest_rating_upset(), ChangeKind::rating, 0, 0, 5, 3, 2, 1);
}

TEST(Sensitivity, RankingWithoutEachCriterionOfTheWorkedExample) {
    build_worked_example();
    score_and_sort();  // Charlie, Bravo, Delta, Alpha
    const struct {
        int criterion;
        int order[4];
        int score[4];
    } cases[] = {{0, {0, 1, 2, 3}, {35, 22, 19, 19}},  // without Price
                 {1, {2, 1, 0, 3}, {1, -4, -5, -8}},   // without Quality
                 {2, {1, 2, 0, 3}, {14, 12, 10, 3}}};  // without Support
    // Objects are named by their position in the full ranking. Without Quality, {2, 1, 0, 3}
    // therefore means that Delta leads with 1, Bravo follows with -4 and Charlie drops to third
    // with -5.
    for (const auto& c : cases) {
        const Reranking r = ranking_without(c.criterion);
        ASSERT_EQ(r.count, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.position[i], c.order[i]) << c.criterion << " " << i;
            EXPECT_EQ(r.score[i], c.score[i]) << c.criterion << " " << i;
        }
    }
    const Reranking r = ranking_without(0);
    // Without Price, Delta and Alpha both score 19. Alpha stands last of the four but shares rank
    // 3 with Delta instead of taking rank 4, while Bravo's 22 is tied with nobody.
    EXPECT_EQ(reranked_rank(r, 3), 3);
    EXPECT_TRUE(reranked_tied(r, 3));
    EXPECT_FALSE(reranked_tied(r, 1));
}

TEST(Sensitivity, TextSaysWhenNoSingleChangeDoes) {
    TempDir dir;
    clear_tables();
    add_criterion("Q", 9);
    add_criterion("R", 9);
    add_object("Winner", {5, 5});
    add_object("Loser", {1, 1});
    const std::string file = save_tables(dir, "clear.dat");
    const ToolRun text = run_tool_with({"sensitivity", file});
    EXPECT_NE(text.out.find("Winner\n\n1 Winner (90)\n  Priority change: no single change.\n"
                            "  Rating change: no single change.\n"),
              std::string::npos)
        << text.out;
    // The JSON form gives null where the text says "no single change". With two objects, the first
    // entry of neighbours is the Winner and Loser pair.
    const json doc = json::parse(run_tool_with({"sensitivity", file, "--format", "json"}).out);
    EXPECT_TRUE(doc["winner"]["priority_change"].is_null());
    EXPECT_TRUE(doc["neighbours"][0]["rating_change"].is_null());
}

TEST(Sensitivity, WorkedExampleAsText) {
    TempDir dir;
    build_worked_example();
    const ToolRun run = run_tool_with({"sensitivity", save_tables(dir, "example.dat")});
    EXPECT_EQ(run.status, 0);
    expect_snapshot("sensitivity_example.txt", run.out);
}

// ---- The cross-check: every candidate applied to the tables, which are
// then scored and sorted by score_and_sort itself.

struct Tables {
    // The arrays are copied whole, with the slot past the maximum, since the count functions are
    // later called on these copies with nothing but the array.
    Criterion c[MAX_CRITERIA + 1];
    Object o[MAX_OBJECTS + 1];
};

Tables saved_tables() {
    Tables t;
    std::copy(std::begin(criteria), std::end(criteria), t.c);
    std::copy(std::begin(objects), std::end(objects), t.o);
    return t;
}

// Sorting moves whole records, so putting back the changed weight or rating alone would not be
// enough. This also brings back the order, the scores and the tags.
void restore(const Tables& t) {
    std::copy(t.c, t.c + MAX_CRITERIA + 1, criteria);
    std::copy(t.o, t.o + MAX_OBJECTS + 1, objects);
}

// Each object carries its position before the change in the reserved
// byte, which scoring ignores and records carry along.
int place_of(int tag) {
    // Tags are stored as position + 1, so a slot whose reserved byte is 0 never matches: looking
    // for position 0 means looking for a 1. The result is the object's place after the change, or
    // -1 if no slot carries the tag.
    for (int p = 0; p < MAX_OBJECTS; ++p)
        if (objects[p].reserved == tag + 1) return p;
    return -1;
}

// Counts steps as the distance between two indexes in a written-out scale, independently of
// priority_steps. From 2 (index 10) to -2 (index 7) is 3. Both values must be on the scale;
// callers skip 0.
int scale_steps(int from, int to) {
    static const std::vector<int> scale{-9, -8, -7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return int(std::abs(std::find(scale.begin(), scale.end(), from) - std::find(scale.begin(), scale.end(), to)));
}

// After the change has been applied: is the goal reached, and who leads.
bool reached(int upper, int lower, int& leader) {
    score_and_sort();
    leader = objects[0].reserved - 1;
    // A negative lower asks for an upset, which any leader other than upper satisfies. Otherwise
    // lower must end up ahead of upper.
    return lower < 0 ? leader != upper : place_of(lower) < place_of(upper);
}

// Only a strictly smaller step count replaces the best so far, so among equals the first candidate
// tried is kept. The loop order of the brute-force searches is therefore the tie-break rule that
// the fast answers must match.
void consider(Change& best, Change candidate, bool met, int leader, bool upset) {
    if (!met) return;
    candidate.new_first = upset ? leader : -1;
    if (best.kind == ChangeKind::none || candidate.steps < best.steps) best = candidate;
}

// Tries criteria in table order and values upwards from -9. For a priority of 2, a change to 1 is
// thus preferred to one to 3 if both work. The tables must already be sorted and tagged.
Change brute_priority(int upper, int lower) {
    const Tables base = saved_tables();
    Change best{ChangeKind::none, -1, -1, 0, 0, 0, -1};
    for (int k = 0; k < count_criteria(base.c); ++k) {
        for (int to = -9; to <= 9; ++to) {
            if (to == 0 || to == base.c[k].weight) continue;
            // The previous candidate left the tables re-sorted, so each one starts again from the
            // saved state.
            restore(base);
            criteria[k].weight = int8_t(to);
            int leader;
            const bool met = reached(upper, lower, leader);
            consider(best, Change{ChangeKind::priority, k, -1, base.c[k].weight, to, scale_steps(base.c[k].weight, to), -1},
                     met, leader, lower < 0);
        }
    }
    restore(base);
    return best;
}

// Ties go to the earlier position, then the earlier criterion, then the lower rating. Restoring
// before each candidate keeps p meaning the position before any change.
Change brute_rating(int upper, int lower) {
    const Tables base = saved_tables();
    Change best{ChangeKind::none, -1, -1, 0, 0, 0, -1};
    for (int p = 0; p < count_objects(base.o); ++p) {
        for (int k = 0; k < count_criteria(base.c); ++k) {
            for (int to = 1; to <= 5; ++to) {
                const int from = base.o[p].rating[k];
                if (to == from) continue;
                restore(base);
                objects[p].rating[k] = int8_t(to);
                int leader;
                const bool met = reached(upper, lower, leader);
                consider(best, Change{ChangeKind::rating, k, p, from, to, std::abs(to - from), -1}, met, leader,
                         lower < 0);
            }
        }
    }
    restore(base);
    return best;
}

void expect_same(const Change& fast, const Change& brute, const std::string& where) {
    // A failed ASSERT leaves only this helper, so the caller goes on with its remaining
    // comparisons.
    ASSERT_EQ(int(fast.kind), int(brute.kind)) << where;
    if (brute.kind == ChangeKind::none) return;
    EXPECT_EQ(fast.criterion, brute.criterion) << where;
    if (brute.kind == ChangeKind::rating) {
        EXPECT_EQ(fast.position, brute.position) << where;
    }
    EXPECT_EQ(fast.from, brute.from) << where;
    EXPECT_EQ(fast.to, brute.to) << where;
    EXPECT_EQ(fast.steps, brute.steps) << where;
    EXPECT_EQ(fast.new_first, brute.new_first) << where;
}

void expect_same_ranking_without(int k, const std::string& where) {
    // The fast answer is taken first, while the tables are still unchanged. Setting the weight to
    // 0 instead of removing the criterion keeps the rating columns in place.
    const Reranking fast = ranking_without(k);
    const Tables base = saved_tables();
    criteria[k].weight = 0;  // a criterion that adds nothing
    score_and_sort();
    for (int i = 0; i < fast.count; ++i) {
        EXPECT_EQ(fast.position[i], objects[i].reserved - 1) << where << " without " << k << " place " << i;
        EXPECT_EQ(fast.score[i], object_score(objects[i])) << where;
    }
    restore(base);
}

// Random small data sets; narrow ranges give many ties and zero sums.
void random_tables(std::mt19937& rng, bool narrow) {
    clear_tables();
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int c = pick(1, 4);
    const int n = pick(1, 6);
    for (int k = 0; k < c; ++k) {
        const int magnitude = narrow ? pick(1, 2) : pick(1, 9);
        add_criterion(std::string("C") + std::to_string(k), pick(0, 1) ? magnitude : -magnitude);
    }
    for (int j = 0; j < n; ++j) {
        std::vector<int> ratings;
        for (int k = 0; k < c; ++k) ratings.push_back(narrow ? pick(2, 3) : pick(1, 5));
        add_object(std::string("O") + std::to_string(j), ratings);
    }
    // Tags are given after sorting, so that they record the places the changes start from.
    score_and_sort();
    for (int p = 0; p < n; ++p) objects[p].reserved = uint8_t(p + 1);
}

TEST(SensitivityCrossCheck, EverySingleChangeRescoredAndResorted) {
    // The fixed seed repeats the same data sets from run to run. The standard leaves the algorithm
    // of uniform_int_distribution open, so another standard library may draw different ones.
    std::mt19937 rng(20240611);
    int swaps_found = 0, nones_found = 0;
    for (int set = 0; set < 300; ++set) {
        random_tables(rng, set % 3 == 0);
        const std::string where = "data set " + std::to_string(set);
        const int n = count_objects(objects);
        // A single object has nobody to overtake it, and the loop over neighbouring pairs below is
        // then empty too.
        if (n > 1) {
            expect_same(smallest_priority_upset(), brute_priority(0, -1), where + " priority upset");
            expect_same(smallest_rating_upset(), brute_rating(0, -1), where + " rating upset");
        }
        for (int p = 0; p + 1 < n; ++p) {
            const std::string pair = where + " pair " + std::to_string(p);
            // Kept in a variable because its kind also feeds the tally. Rating swaps are compared
            // but not counted.
            const Change fast = smallest_priority_swap(p, p + 1);
            expect_same(fast, brute_priority(p, p + 1), pair + " priority");
            expect_same(smallest_rating_swap(p, p + 1), brute_rating(p, p + 1), pair + " rating");
            (fast.kind == ChangeKind::none ? nones_found : swaps_found)++;
        }
        for (int k = 0; k < count_criteria(criteria); ++k) expect_same_ranking_without(k, where);
    }
    // The sets must exercise both outcomes for the check to mean anything.
    EXPECT_GT(swaps_found, 50);
    EXPECT_GT(nones_found, 5);
}

}  // namespace

// Deciding together: several people's data files on the same criteria and
// objects, matched by name, and what their ranking as a group is, where
// they disagree and how sure the group's winner is. Pure: the tables come
// in as loaded, nothing is read or written here.
//
// The group model: each member's priorities are scaled so that their
// largest is 9 in size (a member who types +3 and -1 means what one who
// types +9 and -3 means), then averaged criterion by criterion; the
// ratings are averaged; the group ranks the objects by those mean
// priorities times those mean ratings. Everything below (ranking, "how
// sure", verdict, consensus) speaks of that model. Equal group scores are
// a tie, ordered by name only so that a list has an order: the order of
// the files never decides anything but the order of the member columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/tables.h"
#include "tool/analysis/stability.h"

constexpr int MIN_MEMBERS = 2;
constexpr int MAX_MEMBERS = 64;

// A member's priority p is held as p x SCALED_TOP / (their largest size):
// whole numbers for every largest size 1 to 9 (2520 is divisible by each),
// so that sums and comparisons are exact. SCALE_STEP is one priority step.
constexpr int SCALED_TOP = 2520;
constexpr int SCALE_STEP = SCALED_TOP / MAX_WEIGHT;

// One member's tables, as loaded from their file (slot order).
struct MemberTables {
    std::string name;  // as the user gave it, or the file's base name
    std::string file;  // as messages show it
    Criterion criteria[MAX_CRITERIA + 1];
    Object objects[MAX_OBJECTS + 1];
};

// Criteria (index k) and objects (index o) are kept in the order of their
// names, so that no member's file order shows through.
struct Group {
    int members;
    int criteria;
    int objects;
    std::string member[MAX_MEMBERS];
    Criterion criterion[MAX_CRITERIA];  // the first member's records, for names and the consensus file
    Object object[MAX_OBJECTS];
    int priority[MAX_MEMBERS][MAX_CRITERIA];  // as the member typed it
    int scaled[MAX_MEMBERS][MAX_CRITERIA];    // in 1 / SCALE_STEP of a step, the largest at SCALED_TOP
    int rating[MAX_MEMBERS][MAX_OBJECTS][MAX_CRITERIA];
};

// Matches every member's criteria and objects to the first member's by
// name (trailing blanks ignored). False, with one line in `problems` for
// each name that is missing, extra or used twice in any file (a near name
// suggested where there is one).
bool match_members(const MemberTables* members, int count, Group& group, std::vector<std::string>& problems);

// Member m's score of object o with their priorities scaled, in 1 /
// SCALE_STEP of a point: it orders their objects as their own score does.
int64_t member_score(const Group& g, int m, int o);

// The group's priority of criterion k: the members' scaled priorities
// summed (their mean times members), in 1 / SCALE_STEP.
int64_t group_priority(const Group& g, int k);

struct GroupRanking {
    int order[MAX_OBJECTS];  // position -> object, by group score, equal scores by name
    int64_t score[MAX_OBJECTS];  // per object: group priorities times summed ratings (members^2 x SCALE_STEP x the score)
    int group_rank[MAX_OBJECTS];     // per object: 1 + objects with a higher group score
    bool group_tied[MAX_OBJECTS];    // another object has the same group score
    int64_t score_sum[MAX_OBJECTS];  // per object: the members' scaled scores summed
    int member_order[MAX_MEMBERS][MAX_OBJECTS];  // member m's ranking, equal scores by name
    int member_rank[MAX_MEMBERS][MAX_OBJECTS];   // per object: 1 + objects member m scores higher
    bool member_tied[MAX_MEMBERS][MAX_OBJECTS];  // member m scores another object the same
    // Per object: twice the member ranks summed, a tie counting as the
    // mean of the places it spans (1 and 2 tied: 1.5 each).
    int twice_rank_sum[MAX_OBJECTS];
    int kendall[MAX_MEMBERS];  // pairs member m orders the other way from the group (ties are no order)
};

GroupRanking rank_group(const Group& g);

// Objects first by the three cross-checks: the group model, the mean of
// the members' scores, the mean rank. Each a list: ties hold several.
std::vector<int> firsts_by_model(const Group& g, const GroupRanking& r);
std::vector<int> firsts_by_mean_score(const Group& g, const GroupRanking& r);
std::vector<int> firsts_by_mean_rank(const Group& g, const GroupRanking& r);

struct CriterionSpread {
    int criterion;
    int low;    // lowest scaled priority given
    int high;   // highest
    bool signs_differ;
};

struct RatingSpread {
    int object;
    int criterion;
    int low;
    int high;
    int64_t weight;  // steps apart times the size of the group's priority of the criterion
    bool decisive;   // everyone at the low or at the high end would change the group's first place
};

// Criteria on which the scaled priorities differ: signs that differ
// first, then the widest spread, then by name.
int priority_spreads(const Group& g, CriterionSpread* out);
// Object and criterion pairs whose ratings differ, the weightiest first,
// then in the group's order of objects and criterion order. Returns the
// count (at most MAX_OBJECTS x MAX_CRITERIA).
int rating_spreads(const Group& g, const GroupRanking& ranking, RatingSpread* out);

// What matters, or what is true: winner[i][j] is the object first with
// member i's priorities and member j's ratings (the earliest in the
// group's order when several share first, and then tied[i][j] is set).
enum class Verdict { agree, what_matters, facts, both };

struct CrossTable {
    int winner[MAX_MEMBERS][MAX_MEMBERS];
    bool tied[MAX_MEMBERS][MAX_MEMBERS];
    Verdict verdict;  // agree: every member's own first is the same object (or the same tie)
    int pairings;     // members x members
    int held;         // pairings in which one of the group's first is first or shares first
    // With the group's priorities and member m's ratings: one of the
    // group's first is first (or shares first).
    bool held_by_ratings[MAX_MEMBERS];
    // Without member m, the group's first place goes to another object:
    // that object, else -1.
    int winner_without[MAX_MEMBERS];
};

CrossTable cross_winners(const Group& g, const GroupRanking& ranking);

// The group's stability: every setting between the members' lowest and
// highest scaled priority on each criterion (outward to whole steps),
// widened by `within` steps in size and kept to magnitudes 1 to 9; a
// criterion whose members differ in sign spans both signs without 0.
// Objects are ranked by the members' ratings summed (the same order as
// their mean), positions in the group's order.
RangedSpace group_space(const Group& g, const GroupRanking& ranking, int within);

// The consensus: each priority the mean of the scaled ones rounded half
// away from 0 and never 0 (a mean that rounds to 0 takes the sign most
// members give, + when as many give each), each rating the mean rounded
// half up. Where that file would put another object first, another
// rounding of the same means (each value the next whole number below or
// above its mean) that keeps the group's winner first is taken, if any.
struct Consensus {
    int priority[MAX_CRITERIA];
    int rating[MAX_OBJECTS][MAX_CRITERIA];  // by object
    int order[MAX_OBJECTS];                 // positions -> object under the rounded values, ties in group order
    bool tied[MAX_OBJECTS];                 // per object: another scores the same in the file
    int moved;        // values rounded the other way from the nearest, to keep the winner
    bool keeps_winner;  // the file's first is one of the group's first
    int swapped;                            // pairs the rounded ranking puts the other way from the group's
    int swap_upper[MAX_OBJECTS * MAX_OBJECTS / 2];  // the object the group puts higher
    int swap_lower[MAX_OBJECTS * MAX_OBJECTS / 2];
    int ties_made;  // pairs the group separates and the file scores the same
};

Consensus consensus_of(const Group& g, const GroupRanking& ranking);

// The consensus as tables a data file holds: criteria and objects in the
// group's order, scored as the program scores.
void consensus_tables(const Group& g, const GroupRanking& ranking, const Consensus& c, Criterion* criteria_out,
                      Object* objects_out);

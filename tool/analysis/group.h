// Deciding together: several people's data files on the same criteria and
// objects, matched by name, and what their ranking as a group is, where
// they disagree and how sure the group's winner is. Pure: the tables come
// in as loaded, nothing is read or written here.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"
#include "tool/analysis/stability.h"

constexpr int MIN_MEMBERS = 2;
constexpr int MAX_MEMBERS = 64;

// One member's tables, as loaded from their file (slot order).
struct MemberTables {
    std::string name;  // as the user gave it, or the file's base name
    std::string file;  // as messages show it
    Criterion criteria[MAX_CRITERIA + 1];
    Object objects[MAX_OBJECTS + 1];
};

// Criteria are kept in the first member's order (index k), objects in the
// first member's file order (index o).
struct Group {
    int members;
    int criteria;
    int objects;
    std::string member[MAX_MEMBERS];
    Criterion criterion[MAX_CRITERIA];  // the first member's records, for names and the consensus file
    Object object[MAX_OBJECTS];
    int priority[MAX_MEMBERS][MAX_CRITERIA];
    int rating[MAX_MEMBERS][MAX_OBJECTS][MAX_CRITERIA];
};

// Matches every member's criteria and objects to the first member's by
// name (trailing blanks ignored). False, with `problem` naming the file
// and what differs, when a name is missing, extra or used twice.
bool match_members(const MemberTables* members, int count, Group& group, std::string& problem);

// Member m's own score of object o: their priorities times their ratings.
int member_score(const Group& g, int m, int o);

struct GroupRanking {
    int order[MAX_OBJECTS];  // position -> object, by group score, ties in the first file's order
    int64_t score_sum[MAX_OBJECTS];  // per object: the members' scores summed (the mean times members)
    int group_rank[MAX_OBJECTS];     // per object: 1 + objects with a higher group score
    int member_order[MAX_MEMBERS][MAX_OBJECTS];  // member m's own ranking, ties in the first file's order
    int member_rank[MAX_MEMBERS][MAX_OBJECTS];   // per object: 1 + objects member m scores higher
    int rank_sum[MAX_OBJECTS];                   // per object: member ranks summed (Borda)
    int kendall[MAX_MEMBERS];  // pairs member m orders the other way from the group (ties are no order)
};

GroupRanking rank_group(const Group& g);

// Positions of `score` (by object) in ranking order, the higher first,
// ties in object order.
void order_by_score(const int64_t* score, int objects, int* order);

struct CriterionSpread {
    int criterion;
    int low;    // lowest priority given
    int high;   // highest
    bool signs_differ;
};

struct RatingSpread {
    int object;
    int criterion;
    int low;
    int high;
};

// Criteria on which the priorities differ: signs that differ first, then
// the widest spread, ties in criterion order.
int priority_spreads(const Group& g, CriterionSpread* out);
// Object and criterion pairs whose ratings differ, the widest first, ties
// in the group's order of objects, then criterion order. Returns the count
// (at most MAX_OBJECTS x MAX_CRITERIA).
int rating_spreads(const Group& g, const GroupRanking& ranking, RatingSpread* out);

// What matters, or what is true: winner[i][j] is the object first with
// member i's priorities and member j's ratings, ties in the first file's
// order.
enum class Verdict { agree, what_matters, facts, both };

struct CrossTable {
    int winner[MAX_MEMBERS][MAX_MEMBERS];
    Verdict verdict;
};

CrossTable cross_winners(const Group& g);

// The group's stability: every setting between the members' lowest and
// highest priority on each criterion, widened by `within` steps in size
// and kept to magnitudes 1 to 9; a criterion whose members differ in sign
// spans both signs without 0. Objects are ranked by the members' ratings
// summed (the same order as their mean), positions in the group's order.
RangedSpace group_space(const Group& g, const GroupRanking& ranking, int within);

// The consensus: each priority the members' mean rounded half away from
// 0 and never 0 (a mean that rounds to 0 takes the sign most members
// give, + when as many give each), each rating the mean rounded half up.
struct Consensus {
    int priority[MAX_CRITERIA];
    int rating[MAX_OBJECTS][MAX_CRITERIA];  // by object
    int order[MAX_OBJECTS];                 // positions -> object under the rounded values, ties in group order
    int swapped;                            // pairs the rounded ranking puts the other way from the group's
    int swap_upper[MAX_OBJECTS * MAX_OBJECTS / 2];  // the object the group puts higher
    int swap_lower[MAX_OBJECTS * MAX_OBJECTS / 2];
};

Consensus consensus_of(const Group& g, const GroupRanking& ranking);

// The consensus as tables a data file holds: criteria in the first file's
// order, objects in the group's order, scored as the program scores.
void consensus_tables(const Group& g, const GroupRanking& ranking, const Consensus& c, Criterion* criteria_out,
                      Object* objects_out);

/*
 * Compares the tables of several members and brings them together into one. Records are matched by
 * name and put in one shared order by name, and each member's priorities are scaled to a common
 * size, all of it stored in a Group that the rest only reads. The group's score multiplies summed
 * priorities by summed ratings. The ranking made from it is the reference for the spreads, the
 * cross table, the space of settings and the consensus, so matching must succeed first and ranking
 * come second. The consensus rounds the means to whole numbers, trying other roundings if the
 * group's winner would lose its place, and is then written out as ordinary tables.
 */
#include "tool/analysis/group.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace {

// A name field without its trailing blanks (20h and FFh both show as one).
std::string trimmed(const char* field, int width) {
    // The scan stops at a zero byte or at the full width, so a name that fills its field needs no
    // terminator.
    int length = 0;
    while (length < width && field[length] != 0) ++length;
    while (length > 0 && (field[length - 1] == ' ' || uint8_t(field[length - 1]) == 0xFF)) --length;
    return std::string(field, size_t(length));
}

// Case is kept in the key: names that differ only in case do not match, but near_name finds them
// at no edits apart and offers them as a hint.
std::string criterion_key(const Criterion& c) { return trimmed(c.name, CRITERION_NAME_WIDTH); }
std::string object_key(const Object& o) { return trimmed(o.name, OBJECT_NAME_WIDTH); }

// A matched name as a message shows it: every code page 437 byte as its
// glyph, so that none can act on a terminal.
std::string glyphs(const std::string& cp437) {
    // A code page 437 glyph takes at most three bytes in UTF-8, hence three times the name width.
    char utf8[3 * OBJECT_NAME_WIDTH + 1];
    return std::string(utf8, cp437_to_utf8(cp437.data(), cp437.size(), utf8, sizeof utf8));
}

std::string folded(const std::string& name) {
    std::string f = name;
    // The cast matters because tolower is undefined for a negative char, which a byte above 7Fh
    // can be.
    for (char& c : f) c = char(std::tolower(uint8_t(c)));
    return f;
}

// Edits (insert, delete, change one byte) from a to b, ignoring case.
int edits_between(const std::string& a, const std::string& b) {
    const std::string x = folded(a), y = folded(b);
    // One row of the usual edit table is enough: after round i, row[j] is the number of edits from
    // the first i bytes of x to the first j of y. "Cost" to "cots" gives 2, both changes of a
    // byte.
    std::vector<int> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j) row[j] = int(j);
    for (size_t i = 1; i <= x.size(); ++i) {
        // Holds the previous round's row[j - 1], which the inner loop has already overwritten by
        // the time it is needed.
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[y.size()];
}

// Names shorter than this are near another only one edit away.
constexpr size_t SHORT_NAME = 5;

// The name among `names` that `name` was most likely meant to be: the same
// but for case, or at most two edits away (one for short names).
std::string near_name(const std::string& name, const std::vector<std::string>& names) {
    std::string best;
    // Starts one above the limit because the test below is strict: a name of four bytes accepts 1
    // edit, one of five accepts 2. Of equally near names the first listed stays, and an empty
    // result means that none was near.
    int fewest = name.size() < SHORT_NAME ? 2 : 3;
    for (const std::string& n : names) {
        const int e = edits_between(name, n);
        if (e < fewest) {
            fewest = e;
            best = n;
        }
    }
    return best;
}

std::string hint(const std::string& name, const std::vector<std::string>& names) {
    const std::string near = near_name(name, names);
    return near.empty() ? "" : "; did you mean \"" + glyphs(near) + "\"?";
}

// Matches one kind of record of member m against the first member's,
// adding a line to `problems` for each name that does not match.
// `where[i]` receives the slot in m's table of the first member's record i.
template <class Record, class Key>
void match_records(const MemberTables& first, const Record* first_table, int first_count, const MemberTables& m,
                   const Record* table, int count, Key key, const char* kind, const char* kinds, int* where,
                   std::vector<std::string>& problems) {
    // Here `mine` are m's names in its own table order and `theirs` the first member's in the
    // order of first_table, so `where` follows the order the caller gave that table.
    std::vector<std::string> mine, theirs;
    for (int i = 0; i < count; ++i) mine.push_back(key(table[i]));
    for (int i = 0; i < first_count; ++i) theirs.push_back(key(first_table[i]));
    // A repeated name is reported at its first place only, when no equal stands before it and one
    // follows, so three records of one name still give one line.
    for (int a = 0; a < count; ++a)
        if (std::find(mine.begin(), mine.begin() + a, mine[size_t(a)]) == mine.begin() + a &&
            std::find(mine.begin() + a + 1, mine.end(), mine[size_t(a)]) != mine.end())
            problems.push_back(m.file + " names two " + kinds + " \"" + glyphs(mine[size_t(a)]) +
                               "\"; rename one so that each " + kind + " has a name of its own");
    // Names without a partner are gathered on both sides before any message is made, so that a
    // hint never suggests a name that is already matched.
    std::vector<std::string> unmatched_mine, unmatched_theirs;
    for (const std::string& n : mine)
        if (std::find(theirs.begin(), theirs.end(), n) == theirs.end()) unmatched_mine.push_back(n);
    for (const std::string& n : theirs)
        if (std::find(mine.begin(), mine.end(), n) == mine.end()) unmatched_theirs.push_back(n);
    for (int i = 0; i < first_count; ++i) {
        where[i] = int(std::find(mine.begin(), mine.end(), theirs[size_t(i)]) - mine.begin());
        // A slot equal to count means the search ran off the end. It is no valid index, and the
        // line added here is what tells match_members not to use it.
        if (where[i] == count)
            problems.push_back(m.file + " has no " + kind + " \"" + glyphs(theirs[size_t(i)]) + "\", which " +
                               first.file + " has" + hint(theirs[size_t(i)], unmatched_mine));
    }
    for (const std::string& n : unmatched_mine)
        problems.push_back(m.file + " has the " + kind + " \"" + glyphs(n) + "\", which " + first.file + " does not" +
                           hint(n, unmatched_theirs));
}

// Positions of the first table's records in the order of their names.
template <class Record, class Key>
void by_name(const Record* table, int count, Key key, int* slot) {
    // An insertion sort of indices: slot[0..i-1] is in order before each round, and larger names
    // shift up to make room. The strict comparison leaves equal names in table order.
    for (int i = 0; i < count; ++i) {
        int at = i;
        for (; at > 0 && key(table[i]) < key(table[slot[at - 1]]); --at) slot[at] = slot[at - 1];
        slot[at] = i;
    }
}

int largest_size(const int* priorities, int criteria) {
    // Stays 0 when there are no criteria or all priorities are 0, which the caller must check
    // before dividing by it.
    int largest = 0;
    for (int k = 0; k < criteria; ++k) largest = std::max(largest, std::abs(priorities[k]));
    return largest;
}

// Priorities and ratings may come from different members: member_score passes the same one twice,
// cross_winners pairs each with each.
int64_t score_with(const Group& g, int priorities_of, int ratings_of, int o) {
    int64_t score = 0;
    for (int k = 0; k < g.criteria; ++k) score += int64_t(g.scaled[priorities_of][k]) * g.rating[ratings_of][o][k];
    return score;
}

int64_t summed_rating(const Group& g, int o, int k) {
    int64_t sum = 0;
    for (int m = 0; m < g.members; ++m) sum += g.rating[m][o][k];
    return sum;
}

// Objects in the order of `score`, the higher first, equal scores by name
// (object index order).
void order_by_score(const int64_t* score, int objects, int* order) {
    // Starting from index order and sorting stably is what puts equal scores in name order, since
    // objects are indexed by name.
    for (int o = 0; o < objects; ++o) order[o] = o;
    std::stable_sort(order, order + objects, [&](int a, int b) { return score[a] > score[b]; });
}

// The first of `score` in the group's order of `order`; `tied` says
// whether another shares it.
int first_of(const int64_t* score, const int* order, int objects, bool& tied) {
    // Only a strictly higher score replaces the best, so a tie goes to the object the group ranks
    // higher. A new best also clears `tied`: scores 5, 5, 7 in that order set it at the second and
    // clear it at the third.
    int best = order[0];
    tied = false;
    for (int p = 1; p < objects; ++p) {
        const int o = order[p];
        if (score[o] > score[best]) {
            best = o;
            tied = false;
        } else if (score[o] == score[best]) {
            tied = true;
        }
    }
    return best;
}

bool among(const std::vector<int>& objects, int o) { return std::find(objects.begin(), objects.end(), o) != objects.end(); }

// The objects with the highest of `score`, in object order.
std::vector<int> highest(const int64_t* score, int objects) {
    std::vector<int> best;
    for (int o = 0; o < objects; ++o) {
        // A higher score empties the list before the object is added, so the list holds equals
        // only. It is empty only when there are no objects.
        if (!best.empty() && score[o] > score[best[0]]) best.clear();
        if (best.empty() || score[o] == score[best[0]]) best.push_back(o);
    }
    return best;
}

// With the given priorities (by criterion) and ratings (summed, by object
// and criterion): is one of `firsts` first or does it share first?
bool holds_first(const Group& g, const int64_t* priority, const int64_t ratings[][MAX_CRITERIA],
                 const std::vector<int>& firsts) {
    int64_t score[MAX_OBJECTS];
    for (int o = 0; o < g.objects; ++o) {
        score[o] = 0;
        for (int k = 0; k < g.criteria; ++k) score[o] += priority[k] * ratings[o][k];
    }
    for (const int o : highest(score, g.objects))
        if (among(firsts, o)) return true;
    return false;
}

// Nearest of 1..9 or -1..-9 to sum / count, half away from 0.
int rounded_priority(int64_t sum, int64_t count, int minus, int plus) {
    // Adding half the divisor before dividing rounds halves away from 0: a sum of 25 over 10 gives
    // (50 + 10) / 20 = 3, and -25 gives -3. A result of 0 is raised to 1, as no priority is 0. A
    // sum of exactly 0 takes the sign more members chose, plus when they are even. The count must
    // be positive.
    const int64_t magnitude = (2 * std::abs(sum) + count) / (2 * count);
    const int sign = sum > 0 ? 1 : sum < 0 ? -1 : (minus > plus ? -1 : 1);
    return sign * int(std::clamp<int64_t>(magnitude, 1, MAX_WEIGHT));
}

// The whole numbers next to sum / count: below and above (the same when it
// is whole).
void floor_and_ceiling(int64_t sum, int64_t count, int64_t& below, int64_t& above) {
    // Integer division cuts towards 0, so a negative sum is rounded up in size first: -7 over 2
    // gives -((7 + 1) / 2) = -4 below and -3 above.
    below = sum >= 0 ? sum / count : -((-sum + count - 1) / count);
    above = below * count == sum ? below : below + 1;
}

}  // namespace

// Needs at least one member, as the first one's names set the shared order. On false, `problems`
// says why, and a member with a problem has no priorities or ratings in g, so the group must not
// be ranked.
bool match_members(const MemberTables* members, int count, Group& g, std::vector<std::string>& problems) {
    const MemberTables& first = members[0];
    problems.clear();
    g.members = count;
    g.criteria = count_criteria(first.criteria);
    g.objects = count_objects(first.objects);
    int criterion_order[MAX_CRITERIA], object_order[MAX_OBJECTS];
    by_name(first.criteria, g.criteria, criterion_key, criterion_order);
    by_name(first.objects, g.objects, object_key, object_order);
    for (int k = 0; k < g.criteria; ++k) g.criterion[k] = first.criteria[criterion_order[k]];
    for (int o = 0; o < g.objects; ++o) g.object[o] = first.objects[object_order[o]];
    // The first member is matched against itself as well: this reports its repeated names and
    // gives its slots in the sorted order like everyone else's.
    for (int m = 0; m < count; ++m) {
        const MemberTables& t = members[m];
        g.member[m] = t.name;
        int criterion_slot[MAX_CRITERIA], object_slot[MAX_OBJECTS];
        const size_t before = problems.size();
        match_records(first, g.criterion, g.criteria, t, t.criteria, count_criteria(t.criteria), criterion_key,
                      "criterion", "criteria", criterion_slot, problems);
        match_records(first, g.object, g.objects, t, t.objects, count_objects(t.objects), object_key, "object",
                      "objects", object_slot, problems);
        // A slot may point past the last record after a failed match, so nothing is read through
        // the slots. The loop goes on so that the problems of all members are reported together.
        if (problems.size() > before) continue;
        for (int k = 0; k < g.criteria; ++k) g.priority[m][k] = t.criteria[criterion_slot[k]].weight;
        const int largest = largest_size(g.priority[m], g.criteria);
        // Each member's largest priority gets the size SCALED_TOP, so that one who uses only small
        // numbers weighs as much as one who uses large ones: 4 and -2 become SCALED_TOP and minus
        // half of it. Multiplying before dividing keeps the smaller ones from being cut to 0. A
        // member with only zeros stays at 0 instead of dividing by it.
        for (int k = 0; k < g.criteria; ++k) g.scaled[m][k] = largest ? g.priority[m][k] * SCALED_TOP / largest : 0;
        for (int o = 0; o < g.objects; ++o)
            for (int k = 0; k < g.criteria; ++k) g.rating[m][o][k] = t.objects[object_slot[o]].rating[criterion_slot[k]];
    }
    return problems.empty();
}

int64_t member_score(const Group& g, int m, int o) { return score_with(g, m, m, o); }

// The sum stands in for the mean: dividing by the number of members would change no order, and
// whole numbers keep ties exact.
int64_t group_priority(const Group& g, int k) {
    int64_t sum = 0;
    for (int m = 0; m < g.members; ++m) sum += g.scaled[m][k];
    return sum;
}

// Ranks the group by its summed tables and each member by its own, then measures how far each
// member's order is from the group's. Expects a group for which match_members returned true.
GroupRanking rank_group(const Group& g) {
    GroupRanking r{};
    const int n = g.objects;
    int64_t priority[MAX_CRITERIA];
    for (int k = 0; k < g.criteria; ++k) priority[k] = group_priority(g, k);
    // The product of the two sums equals the total over every pairing of one member's priorities
    // with another's ratings, the same pairings that cross_winners tries one by one.
    for (int o = 0; o < n; ++o)
        for (int k = 0; k < g.criteria; ++k) r.score[o] += priority[k] * summed_rating(g, o, k);
    order_by_score(r.score, n, r.order);
    for (int o = 0; o < n; ++o) {
        // The rank is one more than the number of higher scores, so equals share a rank and the
        // next one skips: 9, 7, 7, 3 rank 1, 2, 2, 4.
        r.group_rank[o] = 1;
        for (int q = 0; q < n; ++q) {
            if (r.score[q] > r.score[o]) ++r.group_rank[o];
            if (q != o && r.score[q] == r.score[o]) r.group_tied[o] = true;
        }
    }
    int64_t score[MAX_MEMBERS][MAX_OBJECTS];
    for (int m = 0; m < g.members; ++m)
        for (int o = 0; o < n; ++o) {
            score[m][o] = member_score(g, m, o);
            r.score_sum[o] += score[m][o];
        }
    for (int m = 0; m < g.members; ++m) {
        order_by_score(score[m], n, r.member_order[m]);
        for (int o = 0; o < n; ++o) {
            int higher = 0, equal = 0;
            for (int q = 0; q < n; ++q) {
                higher += score[m][q] > score[m][o];
                equal += q != o && score[m][q] == score[m][o];
            }
            r.member_rank[m][o] = 1 + higher;
            r.member_tied[m][o] = equal > 0;
            // Tied objects take the mean of the places they fill, doubled to stay whole. In 9, 7,
            // 7, 3 each 7 has one higher and one equal, giving 2 + 2 + 1 = 5, twice the place 2.5.
            r.twice_rank_sum[o] += 2 + 2 * higher + equal;
        }
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                const int64_t group_way = r.score[a] - r.score[b];
                const int64_t member_way = score[m][a] - score[m][b];
                // Counts the pairs that the member and the group put in opposite order. A pair
                // tied on either side counts for neither.
                if ((group_way > 0 && member_way < 0) || (group_way < 0 && member_way > 0)) ++r.kendall[m];
            }
    }
    return r;
}

std::vector<int> firsts_by_model(const Group& g, const GroupRanking& r) { return highest(r.score, g.objects); }

std::vector<int> firsts_by_mean_score(const Group& g, const GroupRanking& r) {
    return highest(r.score_sum, g.objects);
}

std::vector<int> firsts_by_mean_rank(const Group& g, const GroupRanking& r) {
    int64_t lower_is_better[MAX_OBJECTS];
    // Negated so that `highest` finds the lowest rank sum. The doubling and the missing division
    // by the members are alike for all objects and change nothing.
    for (int o = 0; o < g.objects; ++o) lower_is_better[o] = -r.twice_rank_sum[o];
    return highest(lower_is_better, g.objects);
}

// `out` needs room for every criterion, though those on which all members agree after scaling are
// left out. Returns how many were written.
int priority_spreads(const Group& g, CriterionSpread* out) {
    int count = 0;
    for (int k = 0; k < g.criteria; ++k) {
        CriterionSpread s{k, g.scaled[0][k], g.scaled[0][k], false};
        for (int m = 1; m < g.members; ++m) {
            s.low = std::min(s.low, g.scaled[m][k]);
            s.high = std::max(s.high, g.scaled[m][k]);
        }
        // Both ends must be strictly on their side of 0, so a range from 0 to a plus is no
        // difference in sign.
        s.signs_differ = s.low < 0 && s.high > 0;
        if (s.low != s.high) out[count++] = s;
    }
    // Criteria that members pull in opposite directions come first, then the wider ranges. Equals
    // stay in criterion order.
    std::stable_sort(out, out + count, [](const CriterionSpread& a, const CriterionSpread& b) {
        if (a.signs_differ != b.signs_differ) return a.signs_differ;
        return a.high - a.low > b.high - b.low;
    });
    return count;
}

// For each rating on which members differ, tries what would happen if all of them gave the lowest
// or the highest of the ratings given. `out` needs room for every object times every criterion.
int rating_spreads(const Group& g, const GroupRanking& ranking, RatingSpread* out) {
    int count = 0;
    const std::vector<int> firsts = firsts_by_model(g, ranking);
    int64_t priority[MAX_CRITERIA];
    for (int k = 0; k < g.criteria; ++k) priority[k] = group_priority(g, k);
    int64_t ratings[MAX_OBJECTS][MAX_CRITERIA];
    for (int o = 0; o < g.objects; ++o)
        for (int k = 0; k < g.criteria; ++k) ratings[o][k] = summed_rating(g, o, k);
    // Going through the objects in ranking order lets the stable sort below leave equal entries
    // with the higher-ranked object first.
    for (int p = 0; p < g.objects; ++p) {
        const int o = ranking.order[p];
        for (int k = 0; k < g.criteria; ++k) {
            RatingSpread s{o, k, g.rating[0][o][k], g.rating[0][o][k], 0, false};
            for (int m = 1; m < g.members; ++m) {
                s.low = std::min(s.low, g.rating[m][o][k]);
                s.high = std::max(s.high, g.rating[m][o][k]);
            }
            if (s.low == s.high) continue;
            // How far the criterion can move the object's score: ratings from 2 to 5 under a group
            // priority of -60 give 3 x 60 = 180. The factor for the number of members is the same
            // for all entries and left out.
            s.weight = (s.high - s.low) * std::abs(priority[k]);
            const int64_t kept = ratings[o][k];
            for (const int end : {s.low, s.high}) {
                // The table holds sums, so one rating shared by all members enters as that rating
                // times their number.
                ratings[o][k] = int64_t(end) * g.members;
                int64_t score[MAX_OBJECTS];
                for (int q = 0; q < g.objects; ++q) {
                    score[q] = 0;
                    for (int c = 0; c < g.criteria; ++c) score[q] += priority[c] * ratings[q][c];
                }
                // Decisive: an object that is not first now would be.
                for (const int o2 : highest(score, g.objects)) s.decisive = s.decisive || !among(firsts, o2);
            }
            // Must be put back before the next cell, or later trials would start from a changed
            // table.
            ratings[o][k] = kept;
            out[count++] = s;
        }
    }
    std::stable_sort(out, out + count, [](const RatingSpread& a, const RatingSpread& b) {
        if (a.decisive != b.decisive) return a.decisive;
        return a.weight > b.weight;
    });
    return count;
}

// Scores every member's priorities (row) with every member's ratings (column), to tell whether
// disagreement about the first place comes from the one or the other. Also tries the group's
// priorities on each member's ratings, and the group with each member left out.
CrossTable cross_winners(const Group& g, const GroupRanking& ranking) {
    CrossTable t{};
    const std::vector<int> firsts = firsts_by_model(g, ranking);
    int64_t score[MAX_OBJECTS];
    for (int i = 0; i < g.members; ++i)
        for (int j = 0; j < g.members; ++j) {
            for (int o = 0; o < g.objects; ++o) score[o] = score_with(g, i, j, o);
            t.winner[i][j] = first_of(score, ranking.order, g.objects, t.tied[i][j]);
            bool holds = false;
            // Sharing first is enough to count as held, even where the tie is shown under another
            // winner.
            for (const int o : highest(score, g.objects)) holds = holds || among(firsts, o);
            t.held += holds;
        }
    t.pairings = g.members * g.members;
    // Agreement: every member's own first is the same object, or the same
    // objects tied.
    bool own_same = true, by_priorities = true, by_ratings = true;
    // Compares the sets of objects ranked 1, so members whose ties at the top differ do not agree
    // even if they have one object in common.
    for (int i = 0; i < g.members; ++i) {
        for (int o = 0; o < g.objects; ++o)
            own_same = own_same && (ranking.member_rank[i][o] == 1) == (ranking.member_rank[0][o] == 1);
        for (int j = 0; j < g.members; ++j) {
            // A row that is the same in all columns means the ratings do not matter, only whose
            // priorities are used. Likewise a column that is the same in all rows leaves only the
            // ratings. The winner and whether it is tied are compared, not the full set of tied
            // objects.
            const auto same = [&](int a, int b) { return t.winner[i][j] == t.winner[a][b] && t.tied[i][j] == t.tied[a][b]; };
            by_priorities = by_priorities && same(i, 0);
            by_ratings = by_ratings && same(0, j);
        }
    }
    // The order of the tests decides: agreement of the members' own firsts settles it even if
    // mixed pairings differ, and a table that is alike throughout counts as what_matters before
    // facts.
    t.verdict = own_same ? Verdict::agree : by_priorities ? Verdict::what_matters
                                        : by_ratings     ? Verdict::facts
                                                         : Verdict::both;
    int64_t priority[MAX_CRITERIA];
    for (int k = 0; k < g.criteria; ++k) priority[k] = group_priority(g, k);
    int64_t ratings[MAX_OBJECTS][MAX_CRITERIA];
    for (int m = 0; m < g.members; ++m) {
        for (int o = 0; o < g.objects; ++o)
            for (int k = 0; k < g.criteria; ++k) ratings[o][k] = g.rating[m][o][k];
        t.held_by_ratings[m] = holds_first(g, priority, ratings, firsts);
    }
    for (int m = 0; m < g.members; ++m) {
        // Stays -1 unless leaving the member out puts a single object first that is not among the
        // group's firsts now. A tie for first is not reported as a change.
        t.winner_without[m] = -1;
        // Without its only member the group would have nothing left to score.
        if (g.members < 2) continue;
        int64_t without[MAX_OBJECTS];
        for (int o = 0; o < g.objects; ++o) {
            without[o] = 0;
            for (int k = 0; k < g.criteria; ++k)
                without[o] += (priority[k] - g.scaled[m][k]) * (summed_rating(g, o, k) - g.rating[m][o][k]);
        }
        const std::vector<int> now = highest(without, g.objects);
        if (now.size() == 1 && !among(firsts, now[0])) t.winner_without[m] = now[0];
    }
    return t;
}

// Spans, for each criterion, the priorities from the lowest to the highest member, back in whole
// steps and widened by `within`. Objects are placed by group rank rather than by index, so a
// position here must go through ranking.order to name an object.
RangedSpace group_space(const Group& g, const GroupRanking& ranking, int within) {
    RangedSpace s{};
    s.criteria = g.criteria;
    s.objects = g.objects;
    for (int k = 0; k < g.criteria; ++k) {
        int least = g.scaled[0][k], most = least;
        for (int m = 1; m < g.members; ++m) {
            least = std::min(least, g.scaled[m][k]);
            most = std::max(most, g.scaled[m][k]);
        }
        int64_t low, high, unused;
        // The lower end is rounded down and the upper end up, so that every member's own priority
        // lies inside the range before it is widened.
        floor_and_ceiling(least, SCALE_STEP, low, unused);
        floor_and_ceiling(most, SCALE_STEP, unused, high);
        if (low < 0 && high > 0) {
            s.range[k] = SignedRange{int(std::max<int64_t>(-MAX_WEIGHT, low - within)),
                                     int(std::min<int64_t>(MAX_WEIGHT, high + within))};
        } else if (high <= 0) {  // magnitudes -high .. -low, widened
            // Works on sizes so that widening stops at -1 instead of crossing 0: from -6 to -4,
            // widened by 1, the sizes become 7 and 3 and the range -7 to -3.
            s.range[k] = SignedRange{-int(std::min<int64_t>(MAX_WEIGHT, -low + within)),
                                     -int(std::max<int64_t>(1, -high - within))};
        } else {
            // The mirror case: the lower end stops at 1, also when some member's priority is 0.
            s.range[k] = SignedRange{int(std::max<int64_t>(1, low - within)),
                                     int(std::min<int64_t>(MAX_WEIGHT, high + within))};
        }
    }
    for (int p = 0; p < g.objects; ++p)
        for (int k = 0; k < g.criteria; ++k) s.rating[p][k] = int(summed_rating(g, ranking.order[p], k));
    return s;
}

namespace {

// The file's scores with the given priorities and ratings, by object.
void consensus_scores(const Group& g, const int* priority, const int rating[][MAX_CRITERIA], int64_t* score) {
    for (int o = 0; o < g.objects; ++o) {
        score[o] = 0;
        for (int k = 0; k < g.criteria; ++k) score[o] += priority[k] * rating[o][k];
    }
}

// The program breaks ties by file order, which is the group's: the
// winner at position 0 is first when no other scores more.
bool first_in_file(const Group& g, const int* priority, const int rating[][MAX_CRITERIA], int winner) {
    // The winner is compared as an equal or better, which is right only for the object placed
    // first in the file, ranking.order[0].
    int64_t score[MAX_OBJECTS];
    consensus_scores(g, priority, rating, score);
    for (int o = 0; o < g.objects; ++o)
        if (score[o] > score[winner]) return false;
    return true;
}

// The whole numbers each mean may be rounded to. roundings_of fills them once, and
// rounding_that_keeps chooses among them.
struct Roundings {
    int nearest_priority[MAX_CRITERIA];
    int other_priority[MAX_CRITERIA];  // the other whole number next to the mean, or the nearest
    int nearest_rating[MAX_OBJECTS][MAX_CRITERIA];
    // Equal to `above` where the mean is a whole number, which leaves that rating no choice.
    int below[MAX_OBJECTS][MAX_CRITERIA];
    int above[MAX_OBJECTS][MAX_CRITERIA];
};

Roundings roundings_of(const Group& g) {
    Roundings r{};
    // Priority sums are in scaled units, so the divisor holds both the number of members and the
    // units in one step of priority.
    const int64_t count = int64_t(g.members) * SCALE_STEP;
    for (int k = 0; k < g.criteria; ++k) {
        int minus = 0, plus = 0;
        for (int m = 0; m < g.members; ++m) (g.scaled[m][k] < 0 ? minus : plus) += 1;
        const int64_t sum = group_priority(g, k);
        r.nearest_priority[k] = rounded_priority(sum, count, minus, plus);
        int64_t below, above;
        floor_and_ceiling(sum, count, below, above);
        r.other_priority[k] = r.nearest_priority[k];
        // Leaves out 0 and anything beyond the largest weight. A mean of 2.3 has nearest 2 and
        // other 3. A mean of 0.4 was raised to 1 and its neighbours are 0 and 1, so it has no
        // other value and cannot be moved.
        for (const int64_t v : {below, above})
            if (v != 0 && v != r.nearest_priority[k] && std::abs(v) <= MAX_WEIGHT) r.other_priority[k] = int(v);
    }
    for (int o = 0; o < g.objects; ++o)
        for (int k = 0; k < g.criteria; ++k) {
            const int64_t sum = summed_rating(g, o, k);
            // Halves go up: two members rating 3 and 4 give (14 + 2) / 4 = 4.
            r.nearest_rating[o][k] =
                std::clamp(int((2 * sum + g.members) / (2 * g.members)), int(LOWEST_RATING), int(HIGHEST_RATING));
            int64_t below, above;
            floor_and_ceiling(sum, g.members, below, above);
            r.below[o][k] = int(below);
            r.above[o][k] = int(above);
        }
    return r;
}

// Ratings rounded for the winner and against the rest, the best chance
// the winner has under these priorities.
void ratings_for(const Group& g, const Roundings& r, const int* priority, int winner, int rating[][MAX_CRITERIA]) {
    for (int o = 0; o < g.objects; ++o)
        for (int k = 0; k < g.criteria; ++k) {
            // A higher rating helps where the priority is positive and hurts where it is negative,
            // so the winner goes up on the first kind and the others on the second.
            const bool up = (o == winner) == (priority[k] > 0);
            rating[o][k] = up ? r.above[o][k] : r.below[o][k];
        }
}

// Priorities and ratings, each the nearest rounding or the other side of
// its mean, that keep `winner` first, as few moved from the nearest as a
// greedy pass finds; false when no rounding does.
bool rounding_that_keeps(const Group& g, const Roundings& r, int winner, Consensus& c) {
    int movable[MAX_CRITERIA], count = 0;
    for (int k = 0; k < g.criteria; ++k)
        if (r.other_priority[k] != r.nearest_priority[k]) movable[count++] = k;
    // Fewest priorities moved first.
    for (int moved = 0; moved <= count; ++moved)
        for (uint32_t choice = 0; choice < (1u << count); ++choice) {
            // Each bit of `choice` moves one movable priority to its other value, and each pass
            // takes only the choices with `moved` bits set. With two movable ones the order is 0,
            // then 1 and 2, then 3.
            if (__builtin_popcount(choice) != moved) continue;
            int priority[MAX_CRITERIA];
            for (int k = 0; k < g.criteria; ++k) priority[k] = r.nearest_priority[k];
            for (int i = 0; i < count; ++i)
                if (choice >> i & 1) priority[movable[i]] = r.other_priority[movable[i]];
            int rating[MAX_OBJECTS][MAX_CRITERIA];
            ratings_for(g, r, priority, winner, rating);
            // These ratings favour the winner as far as rounding allows, so if it is not first
            // here, no other rounding of the ratings can help under these priorities.
            if (!first_in_file(g, priority, rating, winner)) continue;
            // Back to the nearest wherever the winner stays first.
            int ratings_moved = 0;
            for (int o = 0; o < g.objects; ++o)
                for (int k = 0; k < g.criteria; ++k) {
                    if (rating[o][k] == r.nearest_rating[o][k]) continue;
                    const int kept = rating[o][k];
                    rating[o][k] = r.nearest_rating[o][k];
                    // The winner is first before every trial and a step that ends this is undone,
                    // so it is still first at the end. What can be returned depends on the order
                    // of the cells, so another order might leave fewer moved.
                    if (!first_in_file(g, priority, rating, winner)) {
                        rating[o][k] = kept;
                        ++ratings_moved;
                    }
                }
            // Written only on success, so after a false return the caller still has the nearest
            // roundings it had set.
            for (int k = 0; k < g.criteria; ++k) c.priority[k] = priority[k];
            for (int o = 0; o < g.objects; ++o)
                for (int k = 0; k < g.criteria; ++k) c.rating[o][k] = rating[o][k];
            c.moved = moved + ratings_moved;
            return true;
        }
    return false;
}

}  // namespace

// Rounds the group's means into one table, ranks that table as a file would be ranked, and records
// how its order departs from the group's.
Consensus consensus_of(const Group& g, const GroupRanking& ranking) {
    Consensus c{};
    const Roundings r = roundings_of(g);
    for (int k = 0; k < g.criteria; ++k) c.priority[k] = r.nearest_priority[k];
    for (int o = 0; o < g.objects; ++o)
        for (int k = 0; k < g.criteria; ++k) c.rating[o][k] = r.nearest_rating[o][k];
    const int winner = ranking.order[0];
    // The search runs only when plain rounding loses the first place. Its result need not be
    // checked, because on failure c keeps the nearest roundings and keeps_winner below is worked
    // out from the final order.
    if (g.objects > 0 && !first_in_file(g, c.priority, c.rating, winner)) rounding_that_keeps(g, r, winner, c);
    // Ranked as the program ranks the file, whose objects are in the
    // group's order.
    int64_t by_object[MAX_OBJECTS], score[MAX_OBJECTS];
    consensus_scores(g, c.priority, c.rating, by_object);
    // From here scores go by position in the group's ranking, which is the position in the file.
    // The stable sort then breaks ties as file order does.
    for (int p = 0; p < g.objects; ++p) score[p] = by_object[ranking.order[p]];
    int by_position[MAX_OBJECTS];
    order_by_score(score, g.objects, by_position);
    int place[MAX_OBJECTS];
    for (int q = 0; q < g.objects; ++q) {
        // by_position holds group positions, so ranking.order turns them into objects, while
        // `place` goes the other way, from group position to new place. With order 2, 0, 1 and
        // scores 5, 8, 1 by position, by_position is 1, 0, 2 and the new order 0, 2, 1.
        c.order[q] = ranking.order[by_position[q]];
        place[by_position[q]] = q;
    }
    for (int o = 0; o < g.objects; ++o)
        for (int q = 0; q < g.objects; ++q)
            if (q != o && by_object[q] == by_object[o]) c.tied[o] = true;
    const std::vector<int> firsts = firsts_by_model(g, ranking);
    c.keeps_winner = g.objects == 0 || among(firsts, c.order[0]);
    for (int a = 0; a < g.objects; ++a)
        for (int b = a + 1; b < g.objects; ++b) {
            const int upper = ranking.order[a], lower = ranking.order[b];
            if (ranking.score[upper] == ranking.score[lower]) continue;  // a tie in the group has no order to swap
            // The group told these two apart but the rounded tables do not. This is counted as a
            // tie made and not as a swap, whichever comes first in the file.
            if (score[a] == score[b]) {
                ++c.ties_made;
            } else if (place[a] > place[b]) {
                // Each pair is met once with a above b in the group, so a later place for a means
                // the two changed order. The lists need room for every pair of objects.
                c.swap_upper[c.swapped] = upper;
                c.swap_lower[c.swapped] = lower;
                ++c.swapped;
            }
        }
    return c;
}

// Needs outputs of MAX_CRITERIA + 1 and MAX_OBJECTS + 1 records. All of them are cleared first, so
// those after the last one used are left blank.
void consensus_tables(const Group& g, const GroupRanking& ranking, const Consensus& c, Criterion* criteria_out,
                      Object* objects_out) {
    std::fill(criteria_out, criteria_out + MAX_CRITERIA + 1, Criterion{});
    std::fill(objects_out, objects_out + MAX_OBJECTS + 1, Object{});
    for (int k = 0; k < g.criteria; ++k) {
        // The whole criterion is copied from the first member's table and only its weight
        // replaced.
        criteria_out[k] = g.criterion[k];
        criteria_out[k].weight = int8_t(c.priority[k]);
    }
    for (int p = 0; p < g.objects; ++p) {
        // Objects are written in the group's order because the consensus was ranked on that file
        // order: another order would break ties differently and could change the winner.
        const int o = ranking.order[p];
        Object& out = objects_out[p];
        std::memcpy(out.name, g.object[o].name, sizeof out.name);
        int sum = 0;
        for (int k = 0; k < g.criteria; ++k) {
            out.rating[k] = int8_t(c.rating[o][k]);
            sum += c.priority[k] * c.rating[o][k];
        }
        set_object_score(out, int16_t(sum));
    }
}

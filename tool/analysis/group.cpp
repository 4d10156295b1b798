/*
 * Turns several members' rating tables into one Group and compares them. match_members must
 * succeed first: it lines up every member's criteria and objects by name in the first member's
 * order, so the other functions can use one index for the same thing across members. rank_group
 * then adds up the members' scores, and its order is what rating_spreads, group_space,
 * consensus_of and consensus_tables walk. The consensus is worked out in consensus_of and written
 * out as tables by consensus_tables. Nothing is kept between calls; state passes through the
 * arguments and results.
 */
#include "tool/analysis/group.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"


namespace {

// A name field without its trailing blanks (20h and FFh both show as one).
std::string trimmed(const char* field, int width) {
    // A name that fills its field may have no closing zero, so the width bounds the scan. An
    // all-blank field gives an empty key.
    int length = 0;
    while (length < width && field[length] != 0) ++length;
    while (length > 0 && (field[length - 1] == ' ' || uint8_t(field[length - 1]) == 0xFF)) --length;
    return std::string(field, size_t(length));
}

std::string criterion_key(const Criterion& c) { return trimmed(c.name, CRITERION_NAME_WIDTH); }
std::string object_key(const Object& o) { return trimmed(o.name, OBJECT_NAME_WIDTH); }

std::string who(const MemberTables& m) { return m.file; }

// A matched name as a message shows it: every code page 437 byte as its
// glyph, so that none can act on a terminal.
std::string glyphs(const std::string& cp437) {
    // A code page 437 glyph takes at most three UTF-8 bytes. Criterion names pass through here
    // too, so their width must not outgrow that of object names.
    char utf8[3 * OBJECT_NAME_WIDTH + 1];
    return std::string(utf8, cp437_to_utf8(cp437.data(), cp437.size(), utf8, sizeof utf8));
}

// Sets name only when it returns true, to the key of the first record that has a later twin.
template <class Record, class Key>
bool twice_in(const Record* table, int count, Key key, std::string& name) {
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (key(table[a]) == key(table[b])) {
                name = key(table[a]);
                return true;
            }
    return false;
}

template <class Record, class Key>
int find_named(const Record* table, int count, Key key, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (key(table[i]) == name) return i;
    return -1;
}

// Matches one kind of record of member m against the first member's;
// `where[i]` receives the slot in m's table of the first member's record i.
template <class Record, class Key>
bool match_records(const MemberTables& first, const Record* first_table, int first_count, const MemberTables& m,
                   const Record* table, int count, Key key, const char* kind, const char* kinds, int* where,
                   std::string& problem) {
    // Three passes: no name twice in m, every name of the first member found in m, every name of m
    // found in the first member. Together they make `where` a one-to-one mapping with equal
    // counts. On failure `where` may be only partly filled.
    std::string name;
    if (twice_in(table, count, key, name)) {
        problem = who(m) + " names two " + kinds + " \"" + glyphs(name) + "\"; rename one so that each " + kind +
                  " has a name of its own";
        return false;
    }
    for (int i = 0; i < first_count; ++i) {
        where[i] = find_named(table, count, key, key(first_table[i]));
        if (where[i] < 0) {
            problem = who(m) + " has no " + kind + " \"" + glyphs(key(first_table[i])) + "\", which " + who(first) +
                      " has; every member needs the same " + kinds + ", by the same names";
            return false;
        }
    }
    // Without this reverse pass an additional record in m would be dropped silently: A, B against
    // A, B, C passes the loop above.
    for (int i = 0; i < count; ++i)
        if (find_named(first_table, first_count, key, key(table[i])) < 0) {
            problem = who(m) + " has the " + kind + " \"" + glyphs(key(table[i])) + "\", which " + who(first) +
                      " does not; every member needs the same " + kinds + ", by the same names";
            return false;
        }
    return true;
}

// Priorities and ratings may come from different members: the same index twice gives a member's
// own score, while cross_winners mixes them.
int64_t score_with(const Group& g, int priorities_of, int ratings_of, int o) {
    int64_t score = 0;
    for (int k = 0; k < g.criteria; ++k) score += g.priority[priorities_of][k] * g.rating[ratings_of][o][k];
    return score;
}

// The strict comparison lets the lowest index win a tie: scores 5, 7, 7 give 1.
int winner_of(const int64_t* score, int objects) {
    int best = 0;
    for (int o = 1; o < objects; ++o)
        if (score[o] > score[best]) best = o;
    return best;
}

// Nearest of 1..9 or -1..-9 to sum / count, half away from 0.
int rounded_priority(int sum, int count, int minus, int plus) {
    // For sum 7 over 2 members, twice is 16 and 16 / 4 gives 4, the 3.5 rounded up; sum -7 gives
    // -4.
    const int twice = 2 * std::abs(sum) + count;  // floor((|sum| / count) + 1/2), doubled to stay in integers
    int magnitude = twice / (2 * count);
    // A sum of 0 has no sign of its own, so the more common sign decides, plus on a draw.
    // Priorities -1, -1, 2 round to magnitude 0, which the clamp lifts to 1, and the result is -1.
    const int sign = sum > 0 ? 1 : sum < 0 ? -1 : (minus > plus ? -1 : 1);
    magnitude = std::clamp(magnitude, 1, 9);
    return sign * magnitude;
}

}  // namespace

// Needs at least one member, since members[0] is read at once. The loop also matches the first
// member against itself, which is how its own duplicate names are found. When this returns false,
// g is only partly filled and must not be used.
bool match_members(const MemberTables* members, int count, Group& g, std::string& problem) {
    const MemberTables& first = members[0];
    g.members = count;
    g.criteria = count_criteria(first.criteria);
    g.objects = count_objects(first.objects);
    for (int k = 0; k < g.criteria; ++k) g.criterion[k] = first.criteria[k];
    for (int o = 0; o < g.objects; ++o) g.object[o] = first.objects[o];
    for (int m = 0; m < count; ++m) {
        const MemberTables& t = members[m];
        g.member[m] = t.name;
        // Serves criteria and then objects, hence the larger of the two sizes.
        int slot[MAX_OBJECTS > MAX_CRITERIA ? MAX_OBJECTS : MAX_CRITERIA];
        if (!match_records(first, first.criteria, g.criteria, t, t.criteria, count_criteria(t.criteria),
                           criterion_key, "criterion", "criteria", slot, problem))
            return false;
        // Kept apart because matching the objects overwrites slot, while the ratings below need
        // both mappings. If the first member's criterion 0 is in slot 2 here and its object 1 in
        // slot 0, rating[m][1][0] comes from t.objects[0].rating[2].
        int criterion_slot[MAX_CRITERIA];
        for (int k = 0; k < g.criteria; ++k) {
            criterion_slot[k] = slot[k];
            g.priority[m][k] = t.criteria[slot[k]].weight;
        }
        if (!match_records(first, first.objects, g.objects, t, t.objects, count_objects(t.objects), object_key,
                           "object", "objects", slot, problem))
            return false;
        for (int o = 0; o < g.objects; ++o)
            for (int k = 0; k < g.criteria; ++k) g.rating[m][o][k] = t.objects[slot[o]].rating[criterion_slot[k]];
    }
    return true;
}

int member_score(const Group& g, int m, int o) { return int(score_with(g, m, m, o)); }

// Starting from index order, the stable sort leaves tied objects with the lower index first.
void order_by_score(const int64_t* score, int objects, int* order) {
    for (int o = 0; o < objects; ++o) order[o] = o;
    std::stable_sort(order, order + objects, [&](int a, int b) { return score[a] > score[b]; });
}

GroupRanking rank_group(const Group& g) {
    GroupRanking r{};
    const int n = g.objects;
    int64_t score[MAX_MEMBERS][MAX_OBJECTS];
    for (int m = 0; m < g.members; ++m)
        for (int o = 0; o < n; ++o) {
            score[m][o] = member_score(g, m, o);
            r.score_sum[o] += score[m][o];
        }
    order_by_score(r.score_sum, n, r.order);
    // A rank is one more than the number of strictly higher scores, so ties share it: 9, 7, 7, 4
    // rank 1, 2, 2, 4. The order array still gives tied objects separate positions.
    for (int o = 0; o < n; ++o) {
        r.group_rank[o] = 1;
        for (int q = 0; q < n; ++q)
            if (r.score_sum[q] > r.score_sum[o]) ++r.group_rank[o];
    }
    for (int m = 0; m < g.members; ++m) {
        order_by_score(score[m], n, r.member_order[m]);
        for (int o = 0; o < n; ++o) {
            r.member_rank[m][o] = 1;
            for (int q = 0; q < n; ++q)
                if (score[m][q] > score[m][o]) ++r.member_rank[m][o];
            r.rank_sum[o] += r.member_rank[m][o];
        }
        // Counts the pairs that the member and the group put in opposite order. A pair tied on
        // either side adds nothing.
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                const int64_t group_way = r.score_sum[a] - r.score_sum[b];
                const int64_t member_way = score[m][a] - score[m][b];
                if ((group_way > 0 && member_way < 0) || (group_way < 0 && member_way > 0)) ++r.kendall[m];
            }
    }
    return r;
}

// Criteria on which all members agree are left out; `out` needs room for g.criteria entries.
int priority_spreads(const Group& g, CriterionSpread* out) {
    int count = 0;
    for (int k = 0; k < g.criteria; ++k) {
        CriterionSpread s{k, g.priority[0][k], g.priority[0][k], false};
        for (int m = 1; m < g.members; ++m) {
            s.low = std::min(s.low, g.priority[m][k]);
            s.high = std::max(s.high, g.priority[m][k]);
        }
        s.signs_differ = s.low < 0 && s.high > 0;
        if (s.low != s.high) out[count++] = s;
    }
    // A clash of signs goes before any width: -1..1 is listed ahead of 1..9.
    std::stable_sort(out, out + count, [](const CriterionSpread& a, const CriterionSpread& b) {
        if (a.signs_differ != b.signs_differ) return a.signs_differ;
        return a.high - a.low > b.high - b.low;
    });
    return count;
}

// `out` needs room for objects x criteria entries. Objects are visited in group order so that,
// after the stable sort, equally wide spreads keep the higher-ranked object first.
int rating_spreads(const Group& g, const GroupRanking& ranking, RatingSpread* out) {
    int count = 0;
    for (int p = 0; p < g.objects; ++p) {
        const int o = ranking.order[p];
        for (int k = 0; k < g.criteria; ++k) {
            RatingSpread s{o, k, g.rating[0][o][k], g.rating[0][o][k]};
            for (int m = 1; m < g.members; ++m) {
                s.low = std::min(s.low, g.rating[m][o][k]);
                s.high = std::max(s.high, g.rating[m][o][k]);
            }
            if (s.low != s.high) out[count++] = s;
        }
    }
    std::stable_sort(out, out + count,
                     [](const RatingSpread& a, const RatingSpread& b) { return a.high - a.low > b.high - b.low; });
    return count;
}

CrossTable cross_winners(const Group& g) {
    CrossTable t{};
    int64_t score[MAX_OBJECTS];
    for (int i = 0; i < g.members; ++i)
        for (int j = 0; j < g.members; ++j) {
            for (int o = 0; o < g.objects; ++o) score[o] = score_with(g, i, j, o);
            t.winner[i][j] = winner_of(score, g.objects);
        }
    // by_priorities holds while each row has one winner, by_ratings while each column has one.
    // Winners {0,0},{1,1} follow the priorities alone; {0,1},{1,1} follow neither alone and end as
    // both.
    bool all_same = true, by_priorities = true, by_ratings = true;
    for (int i = 0; i < g.members; ++i)
        for (int j = 0; j < g.members; ++j) {
            all_same = all_same && t.winner[i][j] == t.winner[0][0];
            by_priorities = by_priorities && t.winner[i][j] == t.winner[i][0];
            by_ratings = by_ratings && t.winner[i][j] == t.winner[0][j];
        }
    // all_same has to be tested first, because a table with a single winner also satisfies the
    // other two.
    t.verdict = all_same ? Verdict::agree : by_priorities ? Verdict::what_matters
                                        : by_ratings     ? Verdict::facts
                                                         : Verdict::both;
    return t;
}

RangedSpace group_space(const Group& g, const GroupRanking& ranking, int within) {
    RangedSpace s{};
    s.criteria = g.criteria;
    s.objects = g.objects;
    for (int k = 0; k < g.criteria; ++k) {
        int low = g.priority[0][k], high = low;
        for (int m = 1; m < g.members; ++m) {
            low = std::min(low, g.priority[m][k]);
            high = std::max(high, g.priority[m][k]);
        }
        if (low < 0 && high > 0) {
            // Members disagree on the sign, so the range crosses 0 and widens outwards at both
            // ends, up to 9 in size.
            s.range[k] = SignedRange{std::max(-9, low - within), std::min(9, high + within)};
        } else if (high < 0) {  // magnitudes -high .. -low, widened
            // With within 1, priorities -5..-3 become -6..-2. The floor of 1 on the magnitude
            // keeps the range from reaching 0 or changing sign.
            s.range[k] = SignedRange{-std::min(9, -low + within), -std::max(1, -high - within)};
        } else {
            // With within 2, priorities 2..8 become 1..9, held at both limits.
            s.range[k] = SignedRange{std::max(1, low - within), std::min(9, high + within)};
        }
    }
    // Under shared priorities, the score from summed ratings equals the sum of the members'
    // scores, so no average needs rounding. Rows follow the group's order, not the object index.
    for (int p = 0; p < g.objects; ++p)
        for (int k = 0; k < g.criteria; ++k) {
            int sum = 0;
            for (int m = 0; m < g.members; ++m) sum += g.rating[m][ranking.order[p]][k];
            s.rating[p][k] = sum;
        }
    return s;
}

Consensus consensus_of(const Group& g, const GroupRanking& ranking) {
    Consensus c{};
    for (int k = 0; k < g.criteria; ++k) {
        // The sign counts matter only to rounded_priority, and only when the sum is 0.
        int sum = 0, minus = 0, plus = 0;
        for (int m = 0; m < g.members; ++m) {
            sum += g.priority[m][k];
            (g.priority[m][k] < 0 ? minus : plus) += 1;
        }
        c.priority[k] = rounded_priority(sum, g.members, minus, plus);
    }
    for (int o = 0; o < g.objects; ++o)
        for (int k = 0; k < g.criteria; ++k) {
            int sum = 0;
            for (int m = 0; m < g.members; ++m) sum += g.rating[m][o][k];
            // Rounds halves up: sum 5 over 2 members gives 12 / 4 = 3. An average that rounds to 0
            // is raised to 1.
            c.rating[o][k] = std::clamp((2 * sum + g.members) / (2 * g.members), 1, 5);
        }
    // Ranked as the program ranks the file, whose objects are in the
    // group's order.
    int64_t score[MAX_OBJECTS];
    for (int p = 0; p < g.objects; ++p) {
        score[p] = 0;
        for (int k = 0; k < g.criteria; ++k) score[p] += c.priority[k] * c.rating[ranking.order[p]][k];
    }
    // Holds positions in the group's order, not object indexes, so each must go through
    // ranking.order. place is its inverse. With group order 2, 0, 1 and by_position 1, 0, 2, the
    // consensus order is 0, 2, 1 and the one swap has upper 2, lower 0.
    int by_position[MAX_OBJECTS];
    order_by_score(score, g.objects, by_position);
    int place[MAX_OBJECTS];
    for (int q = 0; q < g.objects; ++q) {
        c.order[q] = ranking.order[by_position[q]];
        place[by_position[q]] = q;
    }
    // Position a is above b in the group, so a larger place means the consensus reversed them.
    // Tied consensus scores keep the group's order and yield no swap.
    for (int a = 0; a < g.objects; ++a)
        for (int b = a + 1; b < g.objects; ++b)
            if (place[a] > place[b]) {
                c.swap_upper[c.swapped] = ranking.order[a];
                c.swap_lower[c.swapped] = ranking.order[b];
                ++c.swapped;
            }
    return c;
}

void consensus_tables(const Group& g, const GroupRanking& ranking, const Consensus& c, Criterion* criteria_out,
                      Object* objects_out) {
    // Both outputs need one record beyond the maximum; it stays blank even when a table is full.
    std::fill(criteria_out, criteria_out + MAX_CRITERIA + 1, Criterion{});
    std::fill(objects_out, objects_out + MAX_OBJECTS + 1, Object{});
    for (int k = 0; k < g.criteria; ++k) {
        criteria_out[k] = g.criterion[k];
        // Must follow the copy, which brings in the first member's own weight.
        criteria_out[k].weight = int8_t(c.priority[k]);
    }
    for (int p = 0; p < g.objects; ++p) {
        const int o = ranking.order[p];
        Object& out = objects_out[p];
        // Only the name is taken over; ratings and score are those of the consensus.
        std::memcpy(out.name, g.object[o].name, sizeof out.name);
        int sum = 0;
        for (int k = 0; k < g.criteria; ++k) {
            out.rating[k] = int8_t(c.rating[o][k]);
            sum += c.priority[k] * c.rating[o][k];
        }
        // Each product is at most 9 x 5 = 45 in size, so the sum fits 16 bits for up to 728
        // criteria.
        set_object_score(out, int16_t(sum));
    }
}

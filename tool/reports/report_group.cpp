/*
 * Turns finished group findings into a report as wrapped text, CSV, JSON or Markdown. report_group
 * picks one writer, and each writer walks the same GroupFindings without changing it. The table
 * builders feed the text and Markdown writers, while the sentence functions serve the JSON writer
 * as well. Two kinds of index run through the code: an object index into group.object, and a place
 * in the group's ranking, which ranking.order turns into an object index. Stability counts are
 * indexed by place, so mixing the two would put figures beside the wrong object.
 */
#include "tool/reports/report_group.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/report_html.h"
#include "tool/reports/report_stability.h"

// Member names are only cleaned, with no width passed, while criterion and object names go through
// display_name with the width of their field.
std::string member_text(const Group& g, int m) { return clean_utf8(g.member[m]); }
std::string group_criterion_text(const Group& g, int k) { return display_name(g.criterion[k].name, CRITERION_NAME_WIDTH); }
// Takes an object index, not a place: a caller that walks the ranking must go through
// ranking.order first.
std::string group_object_text(const Group& g, int o) { return display_name(g.object[o].name, OBJECT_NAME_WIDTH); }

// Divides as doubles, so a sum of 22 over 3 members gives 7.33 and not 7. The count must not be
// zero; callers pass the number of members. Even a 64-bit sum of 19 digits fits in the 32
// characters with its sign and decimals.
std::string mean_text(int64_t sum, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(sum) / double(count));
    return text;
}

namespace {

// How many pairs of object and criterion the text and Markdown list; the
// rest are counted.
constexpr int RATINGS_SHOWN = 10;

// The separator goes before each item but the first, so an empty list gives an empty text and a
// single item gets no comma.
std::string list_of(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text;
}

// "2" or "2=" when another object shares the group rank.
std::string group_rank_text(const Group& g, const GroupRanking& r, int o) {
    // Compares the sums and not the printed means. All the sums are over the same members, so
    // equal sums are equal means and no rounding can make or hide a tie. With sums 30, 22 and 22,
    // the last two objects get the mark.
    for (int q = 0; q < g.objects; ++q)
        if (q != o && r.score_sum[q] == r.score_sum[o]) return std::to_string(r.group_rank[o]) + "=";
    return std::to_string(r.group_rank[o]);
}

// The same mark within one member's own ranking, so the tie test uses that member's scores. Two
// objects can be tied for one member and apart in the group.
std::string member_rank_text(const Group& g, const GroupRanking& r, int m, int o) {
    const int score = member_score(g, m, o);
    for (int q = 0; q < g.objects; ++q)
        if (q != o && member_score(g, m, q) == score) return std::to_string(r.member_rank[m][o]) + "=";
    return std::to_string(r.member_rank[m][o]);
}

std::string steps_apart(int steps) { return steps_text(steps) + " apart"; }

// Fixed words for the CSV and JSON writers, kept apart from the wording in verdict_sentence so
// that either can change without the other. The return after the switch covers a value outside the
// enum.
const char* verdict_key(Verdict v) {
    switch (v) {
    case Verdict::agree: return "agree";
    case Verdict::what_matters: return "what_matters";
    case Verdict::facts: return "facts";
    case Verdict::both: return "both";
    }
    return "both";
}

// The second list says which columns are right-aligned, one entry for each header, so a new column
// needs an entry in both and a cell in every row. Both means divide by the number of members.
Table ranking_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Rank", "Object", "Mean score", "Mean rank"}, {false, false, true, true}, {}};
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        t.rows.push_back({group_rank_text(g, f.ranking, o), group_object_text(g, o),
                          mean_text(f.ranking.score_sum[o], g.members), mean_text(f.ranking.rank_sum[o], g.members)});
    }
    return t;
}

// Each member's rank and score of each object: "1 (30)".
Table member_table(const GroupFindings& f) {
    const Group& g = f.group;
    // Starts with the object column alone. Each member then adds a header and its alignment
    // together, which keeps both lists as long as the rows.
    Table t{{"Object"}, {false}, {}};
    for (int m = 0; m < g.members; ++m) {
        t.header.push_back(member_text(g, m));
        t.right_aligned.push_back(true);
    }
    // The rows keep the group's order for all members, so a member who disagrees shows ranks out
    // of sequence down their column.
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        std::vector<std::string> row{group_object_text(g, o)};
        for (int m = 0; m < g.members; ++m)
            row.push_back(member_rank_text(g, f.ranking, m, o) + " (" + std::to_string(member_score(g, m, o)) + ")");
        t.rows.push_back(row);
    }
    return t;
}

// The last column reads the diagonal of the cross table: the winner with a member's own priorities
// and own ratings.
Table kendall_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Member", "Pairs in another order", "Own winner"}, {false, true, false}, {}};
    // Each pair is counted once: 4 objects give 4 * 3 / 2 = 6. The product is even for any number
    // of objects, so the division loses nothing.
    const int pairs = g.objects * (g.objects - 1) / 2;
    for (int m = 0; m < g.members; ++m)
        t.rows.push_back({member_text(g, m), std::to_string(f.ranking.kendall[m]) + " of " + std::to_string(pairs),
                          group_object_text(g, f.cross.winner[m][m])});
    return t;
}

// Rows: whose priorities; columns: whose ratings. Cells hold the winner's
// name, or with `numbered` its place in the group's ranking.
Table cross_table(const GroupFindings& f, bool numbered) {
    const Group& g = f.group;
    int place[MAX_OBJECTS];
    // Inverts the ranking: order maps a place to an object, place maps an object to its place,
    // counted from 1. With order {2, 0, 1}, object 2 gets 1, object 0 gets 2 and object 1 gets 3.
    // Tied objects still get different places.
    for (int p = 0; p < g.objects; ++p) place[f.ranking.order[p]] = p + 1;
    Table t{{"Priorities \\ ratings"}, {false}, {}};
    for (int j = 0; j < g.members; ++j) {
        t.header.push_back(member_text(g, j));
        t.right_aligned.push_back(numbered);
    }
    for (int i = 0; i < g.members; ++i) {
        std::vector<std::string> row{member_text(g, i)};
        for (int j = 0; j < g.members; ++j) {
            const int o = f.cross.winner[i][j];
            row.push_back(numbered ? std::to_string(place[o]) : group_object_text(g, o));
        }
        t.rows.push_back(row);
    }
    return t;
}

// A single value, a range across zero and any other range are worded apart. The range from -2 to 3
// ends in ", not 0", because zero lies between its ends but is not one of the values; the range
// from 1 to 3 needs no such note.
std::string span_text(const SignedRange& r) {
    if (r.low == r.high) return priority_text(r.low);
    if (r.low < 0 && r.high > 0) return priority_text(r.low) + " to " + priority_text(r.high) + ", not 0";
    return priority_text(r.low) + " to " + priority_text(r.high);
}

// Sets the range the members give beside the range the settings cover, which can be wider when the
// findings have a `within` above 0. The Values column is worked out from the settings' range, not
// from the members'.
Table span_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Criterion", "Members give", "Settings span", "Values"}, {false, false, false, true}, {}};
    for (int k = 0; k < g.criteria; ++k) {
        // Starts from member 0, so the group must have at least one member.
        int low = g.priority[0][k], high = low;
        for (int m = 1; m < g.members; ++m) {
            low = std::min(low, g.priority[m][k]);
            high = std::max(high, g.priority[m][k]);
        }
        const SignedRange r{f.stability.range[k].low, f.stability.range[k].high};
        t.rows.push_back({group_criterion_text(g, k), span_text(SignedRange{low, high}), span_text(r),
                          std::to_string(priorities_in(r))});
    }
    return t;
}

// One row for every rank an object takes in some setting.
Table acceptability_table(const GroupFindings& f) {
    const Group& g = f.group;
    const Stability& s = f.stability;
    Table t{{"Group", "Object", "Rank", "Settings", "Share"}, {false, false, true, true, true}, {}};
    for (int p = 0; p < s.objects; ++p) {
        // Only the first row written for an object carries its group rank and name. The flag is
        // cleared after a row is written and not after rank 1, so counts of 0, 5 and 3 give rows
        // for ranks 2 and 3, with the name on the row for rank 2.
        bool first_row = true;
        for (int r = 0; r < s.objects; ++r) {
            if (s.count[p][r] == 0) continue;
            // p is a place, the first index of count; order turns it into the object to name.
            const int o = f.ranking.order[p];
            t.rows.push_back({first_row ? group_rank_text(g, f.ranking, o) : "", first_row ? group_object_text(g, o) : "",
                              std::to_string(r + 1), grouped_number(s.count[p][r]),
                              share_text(s.count[p][r], s.settings)});
            first_row = false;
        }
    }
    return t;
}

// priority_spreads fills the caller's array and returns how many entries it wrote, and only those
// are copied out. The array has room for one entry per criterion.
std::vector<CriterionSpread> priority_spread_list(const Group& g) {
    CriterionSpread spreads[MAX_CRITERIA];
    const int count = priority_spreads(g, spreads);
    return std::vector<CriterionSpread>(spreads, spreads + count);
}

// Sized for a spread at every pair of object and criterion, then cut to the number that
// rating_spreads returns. Shrinking keeps the entries at the front in their order, which the
// callers rely on to show the widest first.
std::vector<RatingSpread> rating_spread_list(const GroupFindings& f) {
    std::vector<RatingSpread> spreads(MAX_OBJECTS * MAX_CRITERIA);
    spreads.resize(size_t(rating_spreads(f.group, f.ranking, spreads.data())));
    return spreads;
}

// Needs more than RATINGS_SHOWN entries, since it reads the entry just after those listed; both
// callers test the size first. As the widest come first, that entry is the upper limit for all the
// rest. With 12 spreads it reads spreads[10] and says "And 2 more pairs".
std::string more_ratings_sentence(const std::vector<RatingSpread>& spreads) {
    const int more = int(spreads.size()) - RATINGS_SHOWN;
    const RatingSpread& widest_left = spreads[RATINGS_SHOWN];
    return "And " + std::to_string(more) + (more == 1 ? " more pair" : " more pairs") +
           " of object and criterion, at most " + steps_apart(widest_left.high - widest_left.low) + ".";
}

// The blank line goes before the heading, so a section sets itself apart from whatever was printed
// last.
void text_section(std::ostream& out, const std::string& heading) { out << '\n' << heading << '\n'; }

// The two tables that grow by a column for each member are measured before printing and have
// narrower forms to fall back on. The others have a fixed number of columns and are printed
// straight away.
void group_as_text(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    std::vector<std::string> names;
    for (int m = 0; m < g.members; ++m) names.push_back(member_text(g, m));
    print_wrapped(out, "Group ranking of " + std::to_string(g.members) + " members: " + list_of(names), 0, 2);
    print_text_table(out, ranking_table(f), 2);
    const Table members = member_table(f);
    out << "\nEach member's rank and score\n";
    // The 2 given for measuring must match the 2 given for printing, or the test would be about
    // another width than the one printed.
    if (text_table_width(members, 2) <= TEXT_WIDTH) {
        print_text_table(out, members, 2);
    } else {
        // One wrapped paragraph per object carries the same figures as the table, for example
        // "Bravo: A 1 (30), B 2= (16)" for members A and B.
        for (int p = 0; p < g.objects; ++p) {
            const int o = f.ranking.order[p];
            std::vector<std::string> cells;
            for (int m = 0; m < g.members; ++m)
                cells.push_back(member_text(g, m) + " " + member_rank_text(g, f.ranking, m, o) + " (" +
                                std::to_string(member_score(g, m, o)) + ")");
            print_wrapped(out, group_object_text(g, o) + ": " + list_of(cells), 2, 4);
        }
    }

    text_section(out, "Where they disagree: priorities");
    const auto priorities = priority_spread_list(g);
    // An empty list is a result of its own: no criterion has a spread. The loop below then prints
    // nothing, so exactly one of the two speaks.
    if (priorities.empty()) print_wrapped(out, "Every member gives each criterion the same priority.", 2, 2);
    for (const auto& s : priorities) print_wrapped(out, priority_sentence(g, s), 2, 4);
    text_section(out, "Where they disagree: ratings, the widest first");
    const auto ratings = rating_spread_list(f);
    if (ratings.empty()) print_wrapped(out, "Every member rates each object the same.", 2, 2);
    // Stops at the end of the list or at RATINGS_SHOWN, whichever comes first.
    for (size_t i = 0; i < ratings.size() && i < size_t(RATINGS_SHOWN); ++i)
        print_wrapped(out, rating_sentence(g, ratings[i]), 2, 4);
    if (ratings.size() > size_t(RATINGS_SHOWN)) print_wrapped(out, more_ratings_sentence(ratings), 2, 4);
    text_section(out, "Where they disagree: each member's ranking against the group's");
    print_wrapped(out, kendall_sentence(f), 2, 2);
    print_text_table(out, kendall_table(f), 2);

    text_section(out, "What matters, or what is true?");
    out << "The winner with one member's priorities (rows) and another's ratings (columns)\n";
    // Tries three forms, from the easiest to read to the narrowest: object names, then places in
    // the ranking, then a wrapped line for each member.
    const Table named = cross_table(f, false);
    if (text_table_width(named, 2) <= TEXT_WIDTH) {
        print_text_table(out, named, 2);
    } else {
        const Table numbered = cross_table(f, true);
        if (text_table_width(numbered, 2) <= TEXT_WIDTH) {
            print_text_table(out, numbered, 2);
        } else {
            for (int i = 0; i < g.members; ++i) {
                std::string row = member_text(g, i) + "'s priorities:";
                // Starts at column 1, because column 0 of each row is the member's name, which
                // already opens the line.
                for (int j = 1; j < int(numbered.rows[size_t(i)].size()); ++j) row += " " + numbered.rows[size_t(i)][size_t(j)];
                print_wrapped(out, row, 2, 4);
            }
        }
        // Both numbered forms need this note, so it stands after the inner choice; the table of
        // names never reaches it.
        print_wrapped(out, "The numbers are places in the group's ranking.", 2, 2);
    }
    out << '\n';
    print_wrapped(out, verdict_sentence(f), 0, 0);

    text_section(out, "How sure is the group's winner");
    print_wrapped(out, stability_sentence(f), 0, 0);
    out << '\n';
    print_text_table(out, span_table(f), 2);
    out << "\nRank acceptability: the settings that give each object each rank\n";
    print_text_table(out, acceptability_table(f), 2);

    // consensus_sentence dereferences the pointer, so this test has to come first.
    if (f.consensus) {
        text_section(out, "The consensus file");
        print_wrapped(out, consensus_sentence(f), 0, 0);
    }
}

std::string csv_number(int value) { return std::to_string(value); }

// All the findings share one table of 13 columns, told apart by the Section column, with cells
// that do not apply left empty. What Value means depends on the section: a mean score in "group",
// a number of pairs in "kendall", a key in "verdict".
void group_as_csv(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    // Takes one argument per column in the order of the header, so a row cannot come out with too
    // few or too many cells. All but the first are strings, however, so the compiler will not
    // notice two of them swapped.
    const auto row = [&](const char* section, const std::string& member, const std::string& other_member,
                         const std::string& object, const std::string& other_object, const std::string& criterion,
                         const std::string& rank, const std::string& value, const std::string& mean_rank,
                         const std::string& low, const std::string& high, const std::string& settings,
                         const std::string& share) {
        print_csv_row(out, {section, member, other_member, object, other_object, criterion, rank, value, mean_rank,
                            low, high, settings, share});
    };
    print_csv_row(out, {"Section", "Member", "Other member", "Object", "Other object", "Criterion", "Rank", "Value",
                        "Mean rank", "Low", "High", "Settings", "Share"});
    // Names go through csv_text on top of the usual name helpers; numbers and fixed words are
    // passed directly.
    const auto member = [&](int m) { return csv_text(member_text(g, m)); };
    const auto object = [&](int o) { return csv_text(group_object_text(g, o)); };
    const auto criterion = [&](int k) { return csv_text(group_criterion_text(g, k)); };
    // Rank can hold the tie mark here and in the member_rank rows, as in "2=", so a reader must
    // not take the column for plain numbers.
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        row("group", "", "", object(o), "", "", group_rank_text(g, f.ranking, o),
            mean_text(f.ranking.score_sum[o], g.members), mean_text(f.ranking.rank_sum[o], g.members), "", "", "", "");
    }
    for (int m = 0; m < g.members; ++m)
        for (int p = 0; p < g.objects; ++p) {
            const int o = f.ranking.order[p];
            row("member_rank", member(m), "", object(o), "", "", member_rank_text(g, f.ranking, m, o),
                csv_number(member_score(g, m, o)), "", "", "", "", "");
        }
    for (int m = 0; m < g.members; ++m)
        for (int k = 0; k < g.criteria; ++k)
            row("priority", member(m), "", "", "", criterion(k), "", csv_number(g.priority[m][k]), "", "", "", "", "");
    // Low and High are the raw ends. The step that priority_sentence takes off when the signs
    // differ is not applied, so -2 and 3 lie 5 apart by subtraction but 4 steps apart in the
    // sentence.
    for (const auto& s : priority_spread_list(g))
        row("priority_spread", "", "", "", "", criterion(s.criterion), "", s.signs_differ ? "signs differ" : "",
            "", csv_number(s.low), csv_number(s.high), "", "");
    // One row for each member, object and criterion, including ratings on which all agree: 3
    // members, 4 objects and 5 criteria give 60 rows.
    for (int m = 0; m < g.members; ++m)
        for (int p = 0; p < g.objects; ++p)
            for (int k = 0; k < g.criteria; ++k) {
                const int o = f.ranking.order[p];
                row("rating", member(m), "", object(o), "", criterion(k), "", csv_number(g.rating[m][o][k]), "", "",
                    "", "", "");
            }
    // All the spreads are written, with no cut at RATINGS_SHOWN.
    for (const auto& s : rating_spread_list(f))
        row("rating_spread", "", "", object(s.object), "", criterion(s.criterion), "", "", "", csv_number(s.low),
            csv_number(s.high), "", "");
    for (int m = 0; m < g.members; ++m)
        row("kendall", member(m), "", "", "", "", "", csv_number(f.ranking.kendall[m]), "", "", "", "", "");
    // Member is whose priorities are used and Other member whose ratings, matching the rows and
    // columns of cross_table. Swapping i and j would exchange the two roles.
    for (int i = 0; i < g.members; ++i)
        for (int j = 0; j < g.members; ++j)
            row("winner", member(i), member(j), object(f.cross.winner[i][j]), "", "", "", "", "", "", "", "", "");
    row("verdict", "", "", "", "", "", "", verdict_key(f.cross.verdict), "", "", "", "", "");
    // In these rows Settings holds how many values one criterion can take; in the stability rows
    // it holds a number of whole settings.
    for (int k = 0; k < g.criteria; ++k) {
        const SignedRange r{f.stability.range[k].low, f.stability.range[k].high};
        row("range", "", "", "", "", criterion(k), "", "", "", csv_number(r.low), csv_number(r.high),
            csv_number(priorities_in(r)), "");
    }
    char share[32];
    // Ranks with a count of zero are written too, so each object has a row for every rank, unlike
    // in acceptability_table.
    for (int p = 0; p < f.stability.objects; ++p)
        for (int r = 0; r < f.stability.objects; ++r) {
            // A percentage without its sign: 1 setting in 3 gives 33.3333. Converting to double
            // before dividing keeps the fraction.
            std::snprintf(share, sizeof share, "%.4f",
                          100.0 * double(f.stability.count[p][r]) / double(f.stability.settings));
            row("stability", "", "", object(f.ranking.order[p]), "", "", std::to_string(r + 1), "", "", "", "",
                std::to_string(f.stability.count[p][r]), share);
        }
    if (f.consensus) {
        for (int k = 0; k < g.criteria; ++k)
            row("consensus_priority", "", "", "", "", criterion(k), "", csv_number(f.consensus->priority[k]), "", "",
                "", "", "");
        // Objects follow consensus->order and not ranking.order, and Rank is the plain place in
        // it, counted from 1, with no tie mark.
        for (int q = 0; q < g.objects; ++q)
            for (int k = 0; k < g.criteria; ++k) {
                const int o = f.consensus->order[q];
                row("consensus_rating", "", "", object(o), "", criterion(k), std::to_string(q + 1),
                    csv_number(f.consensus->rating[o][k]), "", "", "", "", "");
            }
        // Object holds swap_upper and Other object swap_lower; as consensus_sentence words it, the
        // rounded figures put the second above the first.
        for (int s = 0; s < f.consensus->swapped; ++s)
            row("consensus_swap", "", "", object(f.consensus->swap_upper[s]), object(f.consensus->swap_lower[s]), "",
                "", "", "", "", "", "", "");
    }
}

// Ranks stay plain numbers, without the tie mark, and the means are not cut to two places. A tie
// in the group still shows as equal mean scores.
Json object_entry(const GroupFindings& f, int o) {
    const Group& g = f.group;
    Json members = Json::array();
    for (int m = 0; m < g.members; ++m)
        members.push_back({{"member", member_text(g, m)},
                           {"rank", f.ranking.member_rank[m][o]},
                           {"score", member_score(g, m, o)}});
    return Json{{"name", group_object_text(g, o)},
                {"rank", f.ranking.group_rank[o]},
                {"mean_score", double(f.ranking.score_sum[o]) / g.members},
                {"mean_rank", double(f.ranking.rank_sum[o]) / g.members},
                {"members", members}};
}

// Builds the whole document in memory, then writes it once. Json is an ordered_json, so the keys
// come out in the order they are added here. Raw figures stand beside the finished sentences, so a
// program need not parse the wording.
void group_as_json(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    Json doc;
    // Set to an empty array first, as are the lists below: a new key holds null, and with nothing
    // to add it would be dumped as null and not as [].
    doc["members"] = Json::array();
    for (int m = 0; m < g.members; ++m) {
        Json priorities = Json::object();
        for (int k = 0; k < g.criteria; ++k) priorities[group_criterion_text(g, k)] = g.priority[m][k];
        doc["members"].push_back({{"name", member_text(g, m)},
                                  {"priorities", priorities},
                                  {"kendall_distance", f.ranking.kendall[m]},
                                  {"own_winner", group_object_text(g, f.cross.winner[m][m])}});
    }
    doc["ranking"] = Json::array();
    for (int p = 0; p < g.objects; ++p) doc["ranking"].push_back(object_entry(f, f.ranking.order[p]));
    doc["priority_disagreements"] = Json::array();
    for (const auto& s : priority_spread_list(g))
        doc["priority_disagreements"].push_back({{"criterion", group_criterion_text(g, s.criterion)},
                                                 {"low", s.low},
                                                 {"high", s.high},
                                                 {"signs_differ", s.signs_differ},
                                                 {"sentence", priority_sentence(g, s)}});
    doc["rating_disagreements"] = Json::array();
    for (const auto& s : rating_spread_list(f)) {
        // All the members' ratings in member order, so an index here matches the same index in the
        // members array.
        Json ratings = Json::array();
        for (int m = 0; m < g.members; ++m) ratings.push_back(g.rating[m][s.object][s.criterion]);
        doc["rating_disagreements"].push_back({{"object", group_object_text(g, s.object)},
                                               {"criterion", group_criterion_text(g, s.criterion)},
                                               {"ratings", ratings},
                                               {"low", s.low},
                                               {"high", s.high},
                                               {"sentence", rating_sentence(g, s)}});
    }
    // The outer index is whose priorities are used and the inner one whose ratings; the "rows" and
    // "columns" entries say so in the output.
    Json winners = Json::array();
    for (int i = 0; i < g.members; ++i) {
        Json row = Json::array();
        for (int j = 0; j < g.members; ++j) row.push_back(group_object_text(g, f.cross.winner[i][j]));
        winners.push_back(row);
    }
    doc["winners"] = {{"rows", "priorities"}, {"columns", "ratings"}, {"table", winners},
                      {"verdict", verdict_key(f.cross.verdict)}, {"sentence", verdict_sentence(f)}};
    Json ranges = Json::array();
    for (int k = 0; k < g.criteria; ++k)
        ranges.push_back({{"criterion", group_criterion_text(g, k)},
                          {"low", f.stability.range[k].low},
                          {"high", f.stability.range[k].high}});
    // Each rank_settings array starts at rank 1 and keeps its zeros, so the index plus one is the
    // rank.
    Json objects = Json::array();
    for (int p = 0; p < f.stability.objects; ++p) {
        Json counts = Json::array();
        for (int r = 0; r < f.stability.objects; ++r) counts.push_back(f.stability.count[p][r]);
        objects.push_back({{"name", group_object_text(g, f.ranking.order[p])}, {"rank_settings", counts}});
    }
    doc["stability"] = {{"within", f.within}, {"settings", f.stability.settings}, {"ranges", ranges},
                        {"objects", objects}, {"sentence", stability_sentence(f)}};
    // Without a consensus file the key is left out altogether and not set to null.
    if (f.consensus) {
        Json priorities = Json::object();
        for (int k = 0; k < g.criteria; ++k) priorities[group_criterion_text(g, k)] = f.consensus->priority[k];
        Json order = Json::array();
        for (int q = 0; q < g.objects; ++q) order.push_back(group_object_text(g, f.consensus->order[q]));
        Json swaps = Json::array();
        // Two plain strings in braces become an array of two names, upper first. The braces that
        // hold key and value pairs elsewhere become objects.
        for (int s = 0; s < f.consensus->swapped; ++s)
            swaps.push_back({group_object_text(g, f.consensus->swap_upper[s]),
                             group_object_text(g, f.consensus->swap_lower[s])});
        doc["consensus"] = {{"file", clean_utf8(f.consensus_file)}, {"priorities", priorities}, {"ranking", order},
                            {"same_ranking", f.consensus->swapped == 0}, {"swapped", swaps},
                            {"sentence", consensus_sentence(f)}};
    }
    // dump throws on text that is not valid UTF-8, which is why member names and the file's name
    // go through clean_utf8 before they are stored. Nothing has been written before this line, so
    // an exception from dump leaves the stream untouched.
    out << doc.dump(2) << '\n';
}

// Follows the order of the text report but has no line width to respect, so the tables are printed
// in full and the cross table always shows names. Generated sentences go through markdown_text;
// the fixed headings and paragraphs do not.
void group_as_markdown(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "## Group ranking\n\n";
    print_markdown_table(out, ranking_table(f));
    out << "\n### Each member's rank and score\n\n";
    print_markdown_table(out, member_table(f));
    out << "\n## Where they disagree\n\n### Priorities\n\n";
    const auto priorities = priority_spread_list(g);
    if (priorities.empty()) out << "Every member gives each criterion the same priority.\n";
    for (const auto& s : priorities) out << "- " << markdown_text(priority_sentence(g, s)) << '\n';
    out << "\n### Ratings, the widest first\n\n";
    const auto ratings = rating_spread_list(f);
    if (ratings.empty()) out << "Every member rates each object the same.\n";
    for (size_t i = 0; i < ratings.size() && i < size_t(RATINGS_SHOWN); ++i)
        out << "- " << markdown_text(rating_sentence(g, ratings[i])) << '\n';
    // The same size test as in the text report, needed because more_ratings_sentence reads the
    // entry after the last one listed.
    if (ratings.size() > size_t(RATINGS_SHOWN)) out << "- " << markdown_text(more_ratings_sentence(ratings)) << '\n';
    out << "\n### Each member's ranking against the group's\n\n" << markdown_text(kendall_sentence(f)) << "\n\n";
    print_markdown_table(out, kendall_table(f));
    out << "\n## What matters, or what is true?\n\nThe winner with one member's priorities (rows) and another's "
           "ratings (columns).\n\n";
    print_markdown_table(out, cross_table(f, false));
    out << '\n' << markdown_text(verdict_sentence(f)) << "\n\n## How sure is the group's winner\n\n"
        << markdown_text(stability_sentence(f)) << "\n\n";
    print_markdown_table(out, span_table(f));
    out << "\n### Rank acceptability\n\n";
    print_markdown_table(out, acceptability_table(f));
    if (f.consensus) out << "\n## The consensus file\n\n" << markdown_text(consensus_sentence(f)) << '\n';
}

}  // namespace

// The verdict is already settled in the cross table; only its wording is chosen here. The last
// return gives an empty text for a value outside the enum.
std::string verdict_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    switch (f.cross.verdict) {
    // With this verdict all the cells hold the same winner, so the first cell stands for the whole
    // table.
    case Verdict::agree:
        return "The group agrees on the winner: " + group_object_text(g, f.cross.winner[0][0]) +
               " wins with every member's priorities and every member's ratings.";
    case Verdict::what_matters:
        return "The group disagrees about what matters: the winner follows whose priorities are used, whoever's "
               "ratings go with them. Talk about the priorities.";
    case Verdict::facts:
        return "The group disagrees about the facts: the winner follows whose ratings are used, whoever's "
               "priorities go with them. Check the ratings.";
    case Verdict::both:
        return "The group disagrees about both what matters and the facts: the winner changes with whose "
               "priorities and with whose ratings are used. Talk about both.";
    }
    return "";
}

// count[p][0] is the number of settings in which the object at place p comes first. The object
// named is the one most_often_first picks; it is not assumed to be the one at place 0.
std::string stability_sentence(const GroupFindings& f) {
    const Stability& s = f.stability;
    // With no objects there is no place to look up, so this test comes before most_often_first and
    // order.
    if (s.objects == 0) return "There are no objects.";
    const int p = most_often_first(s);
    return group_object_text(f.group, f.ranking.order[p]) + " is first in " + share_text(s.count[p][0], s.settings) +
           " of the " + grouped_number(s.settings) + (s.settings == 1 ? " setting" : " settings") +
           " of the priorities between the members' lowest and highest" +
           (f.within > 0 ? ", widened by " + steps_text(f.within) : std::string()) +
           ", ranked by the group's mean ratings.";
}

// One step is taken off when the signs differ, because zero is not a priority: from -2 the steps
// go to -1, 1, 2 and 3, which makes 4 and not 5. With equal signs, 2 and 5 are simply 3 apart.
std::string priority_sentence(const Group& g, const CriterionSpread& s) {
    std::vector<std::string> given;
    for (int m = 0; m < g.members; ++m) given.push_back(member_text(g, m) + " " + priority_text(g.priority[m][s.criterion]));
    std::string text = group_criterion_text(g, s.criterion) + ": " + list_of(given) + "; " +
                       steps_apart(s.high - s.low - (s.signs_differ ? 1 : 0));
    if (s.signs_differ) text += ", and they differ in sign: for some it counts for an object, for others against it";
    return text + ".";
}

// Ratings need no correction for zero, so the distance is high minus low. All the members are
// listed, not just those at the two ends.
std::string rating_sentence(const Group& g, const RatingSpread& s) {
    std::vector<std::string> given;
    for (int m = 0; m < g.members; ++m)
        given.push_back(member_text(g, m) + " " + rating_text(g.rating[m][s.object][s.criterion]));
    return group_object_text(g, s.object) + "'s " + group_criterion_text(g, s.criterion) + ": " + list_of(given) +
           " (" + steps_apart(s.high - s.low) + ").";
}

// Finds the member with the most pairs in the other order. The comparison is strict, so among
// equals the first is named: with distances 2, 5 and 5 it is the second member.
std::string kendall_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    const int pairs = g.objects * (g.objects - 1) / 2;
    int most = 0;
    for (int m = 1; m < g.members; ++m)
        if (f.ranking.kendall[m] > f.ranking.kendall[most]) most = m;
    // most points at the largest distance, so a zero here means zero for every member.
    if (f.ranking.kendall[most] == 0)
        return "Every member orders every pair of objects as the group does, or scores them equal.";
    return member_text(g, most) + "'s ranking is furthest from the group's: " + std::to_string(f.ranking.kendall[most]) +
           " of the " + std::to_string(pairs) + " pairs of objects in the other order.";
}

// Must not be called while f.consensus is null; the callers test it first.
std::string consensus_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    const Consensus& c = *f.consensus;
    std::vector<std::string> priorities;
    for (int k = 0; k < g.criteria; ++k) priorities.push_back(group_criterion_text(g, k) + " " + priority_text(c.priority[k]));
    std::string text = "Wrote " + clean_utf8(f.consensus_file) + ": the mean priorities rounded (" +
                       list_of(priorities) + "), the mean ratings rounded, the objects in the group's order. ";
    if (c.swapped == 0) return text + "Rounded, it ranks the objects as the group score does.";
    std::vector<std::string> pairs;
    // The lower object is named first, since rounding puts it above the upper one.
    for (int s = 0; s < c.swapped; ++s)
        pairs.push_back(group_object_text(g, c.swap_lower[s]) + " above " + group_object_text(g, c.swap_upper[s]));
    return text + "Rounding changes the ranking: it puts " + list_of(pairs) + ", which the group score does not.";
}

// There is no default case, so a new Format would write nothing until it gets a case here.
void report_group(std::ostream& out, Format format, const GroupFindings& f) {
    switch (format) {
    case Format::text: group_as_text(out, f); break;
    case Format::csv: group_as_csv(out, f); break;
    case Format::json: group_as_json(out, f); break;
    case Format::markdown: group_as_markdown(out, f); break;
    }
}

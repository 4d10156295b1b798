/*
 * Writes the findings about a group of members as wrapped text, CSV rows, JSON or Markdown.
 * report_group picks the writer, and the writers draw on shared formatters, tables and sentences,
 * so that a finding is worded alike wherever it appears. Scores and scaled priorities arrive as
 * integers in units of SCALE_STEP, often still summed over the members, and are divided only when
 * printed. Objects are known by index: ranking.order turns a position in the group's ranking into
 * that index, while the stability counts are kept by position. The consensus is optional, and its
 * sentence may be asked for only when it is present.
 */
#include "tool/reports/report_group.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/report_html.h"
#include "tool/reports/report_stability.h"

// A member's name is cleaned as UTF-8, while criterion and object names are fixed-width fields
// that display_name converts. The outputs below take their names from these three functions, not
// from the raw fields.
std::string member_text(const Group& g, int m) { return clean_utf8(g.member[m]); }
std::string group_criterion_text(const Group& g, int k) { return display_name(g.criterion[k].name, CRITERION_NAME_WIDTH); }
std::string group_object_text(const Group& g, int o) { return display_name(g.object[o].name, OBJECT_NAME_WIDTH); }

// Takes the exact sum and divides once, so rounding touches only the printed digits: 7 over 2
// gives "3.50". `count` must not be 0.
std::string mean_text(int64_t sum, int64_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(sum) / double(count));
    return text;
}

// Whole steps print like a typed priority and others with one decimal, always signed. Three times
// SCALE_STEP gives "+3", two and a half times gives "+2.5".
std::string scaled_priority_text(int64_t units) {
    if (units % SCALE_STEP == 0) return priority_text(int(units / SCALE_STEP));
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", double(units) / SCALE_STEP);
    return text;
}

// Two objects that share the first rank both read "1=".
std::string group_rank_text(const GroupRanking& r, int o) {
    return std::to_string(r.group_rank[o]) + (r.group_tied[o] ? "=" : "");
}

// This is the rank in the member's own ranking, so the same object can read "1=" here and "4" in
// group_rank_text.
std::string member_rank_text(const GroupRanking& r, int m, int o) {
    return std::to_string(r.member_rank[m][o]) + (r.member_tied[m][o] ? "=" : "");
}

namespace {

std::string list_of(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
    return text;
}

// "A", "A and B", "A, B and C".
std::string and_list(const std::vector<std::string>& items) {
    // The first item is tested before the last, so a single item gets no "and"; an empty list
    // gives an empty text.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

std::string objects_text(const Group& g, const std::vector<int>& objects) {
    std::vector<std::string> names;
    for (const int o : objects) names.push_back(group_object_text(g, o));
    return and_list(names);
}

// The objects in the group's order.
std::vector<int> in_group_order(const Group& g, const GroupRanking& r, std::vector<int> objects) {
    // `place` is the inverse of ranking.order: if order[0] is 4, place[4] is 0, and the sort
    // compares those positions. Since every list comes out in this one order, callers can compare
    // two lists of objects with == to learn whether they hold the same objects.
    std::vector<int> place(MAX_OBJECTS);
    for (int p = 0; p < g.objects; ++p) place[size_t(r.order[p])] = p;
    std::sort(objects.begin(), objects.end(), [&](int a, int b) { return place[size_t(a)] < place[size_t(b)]; });
    return objects;
}

bool among_firsts(const std::vector<int>& firsts, int o) {
    return std::find(firsts.begin(), firsts.end(), o) != firsts.end();
}

// More than one entry means a tie for first. Sentences compare other lists with this one, so those
// must go through in_group_order too.
std::vector<int> group_firsts(const GroupFindings& f) {
    return in_group_order(f.group, f.ranking, firsts_by_model(f.group, f.ranking));
}

// "Bolt is" or "Bolt and Crest, who tie for first, are".
std::string winner_phrase(const GroupFindings& f) {
    // The phrase ends in its verb, in the number that fits, so the caller has to go on with
    // something like " first in".
    const std::vector<int> firsts = group_firsts(f);
    return objects_text(f.group, firsts) + (firsts.size() > 1 ? ", who tie for first, are" : " is");
}

// "Bolt is first or shares first", or for a tie "..., are first or share
// first".
std::string first_or_shares(const GroupFindings& f) {
    const bool tie = group_firsts(f).size() > 1;
    return winner_phrase(f) + (tie ? " first or share first" : " first or shares first");
}

// The plural follows the total, not the count: "1 of the 4 pairings".
std::string of_pairings(int count, int total) {
    return std::to_string(count) + " of the " + std::to_string(total) + (total == 1 ? " pairing" : " pairings");
}

// The score is in units of SCALE_STEP. A whole score prints as "30", one with a fraction as
// "30.50".
std::string member_scaled_score(const Group& g, int m, int o) {
    const int64_t units = member_score(g, m, o);
    if (units % SCALE_STEP == 0) return std::to_string(units / SCALE_STEP);
    return mean_text(units, SCALE_STEP);
}

// These words are read by programs that take the CSV or JSON output, so rewording one breaks them.
// The switch has no default, which lets a compiler warn when a verdict is added without its key.
const char* verdict_key(Verdict v) {
    switch (v) {
    case Verdict::agree: return "agree";
    case Verdict::what_matters: return "what_matters";
    case Verdict::facts: return "facts";
    case Verdict::both: return "both";
    }
    return "both";
}

// The group score is a product of two means, so the stored integer carries the member count twice,
// once from the priorities and once from the ratings, besides the SCALE_STEP of the scaled
// priorities. For 3 members the divisor is 9 * SCALE_STEP.
std::string group_score_text(const GroupFindings& f, int o) {
    const int64_t m = f.group.members;
    return mean_text(f.ranking.score[o], m * m * SCALE_STEP);
}
// Here the members' own scores were added up, so the member count enters once. The mean of the
// products differs in general from the product of the means above, which is why both are shown.
std::string mean_score_text(const GroupFindings& f, int o) {
    return mean_text(f.ranking.score_sum[o], int64_t(f.group.members) * SCALE_STEP);
}
// The sum is held doubled, so half ranks remain whole numbers. Ranks 1 and 2 from two members are
// stored as 6, and 6 over 4 prints "1.50".
std::string mean_rank_text(const GroupFindings& f, int o) {
    return mean_text(f.ranking.twice_rank_sum[o], 2 * int64_t(f.group.members));
}

// The rows follow ranking.order, so the table's own order is the ranking. Both the text and the
// Markdown writer print it.
Table ranking_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Rank", "Object", "Group score", "Mean score", "Mean rank"}, {false, false, true, true, true}, {}};
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        t.rows.push_back({group_rank_text(f.ranking, o), group_object_text(g, o), group_score_text(f, o),
                          mean_score_text(f, o), mean_rank_text(f, o)});
    }
    return t;
}

std::string member_cell(const GroupFindings& f, int m, int o) {
    return member_rank_text(f.ranking, m, o) + " (" + member_scaled_score(f.group, m, o) + ")";
}

// Each member's rank and score of each object: "1 (30)".
Table member_table(const GroupFindings& f) {
    // Has a column for each member, so its width grows with the group; group_as_text measures it
    // before choosing to print it.
    const Group& g = f.group;
    Table t{{"Object"}, {false}, {}};
    for (int m = 0; m < g.members; ++m) {
        t.header.push_back(member_text(g, m));
        t.right_aligned.push_back(true);
    }
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        std::vector<std::string> row{group_object_text(g, o)};
        for (int m = 0; m < g.members; ++m) row.push_back(member_cell(f, m, o));
        t.rows.push_back(row);
    }
    return t;
}

// A negative index means that no winner is recorded for the group without this member, which
// leaves the cell empty.
std::string without_text(const GroupFindings& f, int m) {
    const int o = f.cross.winner_without[m];
    return o < 0 ? "" : group_object_text(f.group, o);
}

Table kendall_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Member", "Pairs in another order", "Own winner", "Without them"}, {false, true, false, false}, {}};
    // The number of distinct pairs: 5 objects give 10, and no object or a single one gives 0.
    const int pairs = g.objects * (g.objects - 1) / 2;
    for (int m = 0; m < g.members; ++m)
        t.rows.push_back({member_text(g, m), std::to_string(f.ranking.kendall[m]) + " of " + std::to_string(pairs),
                          own_winner_text(g, f.ranking, m), without_text(f, m)});
    return t;
}

// Member `i` supplies the priorities and member `j` the ratings.
std::string cross_cell(const GroupFindings& f, int i, int j, bool numbered) {
    const int o = f.cross.winner[i][j];
    const std::string tie = f.cross.tied[i][j] ? "=" : "";
    if (!numbered) return group_object_text(f.group, o) + tie;
    // Looks the winner up in the group's order, which relies on every object being listed there.
    // The result is a position, not a rank: the object at order[2] prints "3" even if it ties with
    // the one before it.
    int place = 0;
    while (f.ranking.order[place] != o) ++place;
    return std::to_string(place + 1) + tie;
}

// Rows: whose priorities; columns: whose ratings. Cells hold the winner's
// name, or with `numbered` its place in the group's ranking; "=" marks a
// winner that shares first.
Table cross_table(const GroupFindings& f, bool numbered) {
    // On the diagonal a member's priorities meet the same member's ratings, so those cells show a
    // winner of that member's own ranking.
    const Group& g = f.group;
    Table t{{"Priorities \\ ratings"}, {false}, {}};
    for (int j = 0; j < g.members; ++j) {
        t.header.push_back(member_text(g, j));
        t.right_aligned.push_back(numbered);
    }
    for (int i = 0; i < g.members; ++i) {
        std::vector<std::string> row{member_text(g, i)};
        for (int j = 0; j < g.members; ++j) row.push_back(cross_cell(f, i, j, numbered));
        t.rows.push_back(row);
    }
    return t;
}

// One row of the winner table as a sentence, for groups too large for a
// table: "ann's priorities: Bolt with the ratings of ann, bob and 20
// more; Crest= with cy's."
std::string cross_row_sentence(const GroupFindings& f, int i) {
    const Group& g = f.group;
    std::vector<std::string> parts;
    std::vector<bool> done(size_t(g.members));
    // Gathers the columns whose cells read alike. The outer loop takes the first column not yet
    // covered, the inner one collects it and every later match. The cells Bolt, Crest=, Bolt give
    // two parts: Bolt for the first and third member, then Crest= for the second.
    for (int j = 0; j < g.members; ++j) {
        if (done[size_t(j)]) continue;
        // Cells are compared as text, "=" included, so an outright win and a shared first by the
        // same object stay separate parts.
        const std::string cell = cross_cell(f, i, j, false);
        std::vector<std::string> whose;
        for (int q = j; q < g.members; ++q)
            if (!done[size_t(q)] && cross_cell(f, i, q, false) == cell) {
                done[size_t(q)] = true;
                whose.push_back(member_text(g, q));
            }
        // The test for the whole group comes first, so a row with one winner throughout names
        // nobody, however large the group is.
        const std::string ratings = int(whose.size()) == g.members ? "everyone's ratings"
                                    : whose.size() == 1           ? whose[0] + "'s ratings"
                                                                  : "the ratings of " + and_list(whose);
        parts.push_back(cell + " with " + ratings);
    }
    std::string text = member_text(g, i) + "'s priorities: ";
    for (size_t p = 0; p < parts.size(); ++p) text += (p ? "; " : "") + parts[p];
    return text + ".";
}

// Says when 0 is not among the values of a range that crosses it: -2 to +3 stands for five
// priorities, not six.
std::string span_text(const SignedRange& r) {
    if (r.low == r.high) return priority_text(r.low);
    if (r.low < 0 && r.high > 0) return priority_text(r.low) + " to " + priority_text(r.high) + ", not 0";
    return priority_text(r.low) + " to " + priority_text(r.high);
}

// Shows what the members gave once scaled, before any widening, so it can differ from the span of
// settings in the same row of span_table. Starts from member 0 and so needs at least one member.
std::string given_span_text(const Group& g, int k) {
    int low = g.scaled[0][k], high = low;
    for (int m = 1; m < g.members; ++m) {
        low = std::min(low, g.scaled[m][k]);
        high = std::max(high, g.scaled[m][k]);
    }
    return low == high ? scaled_priority_text(low) : scaled_priority_text(low) + " to " + scaled_priority_text(high);
}

Table span_table(const GroupFindings& f) {
    const Group& g = f.group;
    Table t{{"Criterion", "Members give (scaled)", "Group", "Settings span", "Values"},
            {false, false, true, false, true},
            {}};
    for (int k = 0; k < g.criteria; ++k) {
        const SignedRange r{f.stability.range[k].low, f.stability.range[k].high};
        // group_priority is a total over the members; divided by their number it is the mean that
        // the scores use.
        t.rows.push_back({group_criterion_text(g, k), given_span_text(g, k),
                          scaled_priority_text(group_priority(g, k) / g.members), span_text(r),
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
        // The rank and the name stand only in an object's first row; rows with both cells blank
        // continue the object above.
        bool first_row = true;
        // When only the first place was counted, column 0 is the one column of the counts that may
        // be read.
        for (int r = 0; r < (s.first_only ? 1 : s.objects); ++r) {
            // A rank that no setting gives gets no row. With first places alone, an object that is
            // never first is therefore absent from the table.
            if (s.count[p][r] == 0) continue;
            // The counts are kept by position in the group's ranking, so the object's index has to
            // be looked up for its name.
            const int o = f.ranking.order[p];
            t.rows.push_back({first_row ? group_rank_text(f.ranking, o) : "", first_row ? group_object_text(g, o) : "",
                              std::to_string(r + 1), grouped_number(s.count[p][r]),
                              share_text(s.count[p][r], s.settings)});
            first_row = false;
        }
    }
    return t;
}

std::string left_out_sentence(const Stability& s) {
    return "Only the first place was counted: the full table of ranks over " + grouped_number(s.settings) +
           " settings would take too long. Give --full to count it.";
}

// There is at most one spread for each criterion. An empty list means that the members agree on
// every scaled priority, and the writers say so in words.
std::vector<CriterionSpread> priority_spread_list(const Group& g) {
    CriterionSpread spreads[MAX_CRITERIA];
    const int count = priority_spreads(g, spreads);
    return std::vector<CriterionSpread>(spreads, spreads + count);
}

// Makes room for every object with every criterion, then cuts the list to the number that
// rating_spreads reports. The order is kept, because the writers show just the front of the list.
std::vector<RatingSpread> rating_spread_list(const GroupFindings& f) {
    std::vector<RatingSpread> spreads(MAX_OBJECTS * MAX_CRITERIA);
    spreads.resize(size_t(rating_spreads(f.group, f.ranking, spreads.data())));
    return spreads;
}

void text_section(std::ostream& out, const std::string& heading) { out << '\n' << heading << '\n'; }

// Running text goes through print_wrapped, which holds it to the text width. Tables are printed as
// they are, so the two that have a column for each member are measured first and have a fallback
// in sentences.
void group_as_text(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    std::vector<std::string> names;
    for (int m = 0; m < g.members; ++m) names.push_back(member_text(g, m));
    print_wrapped(out, "Group ranking of " + std::to_string(g.members) + " members: " + list_of(names), 0, 2);
    print_wrapped(out, model_sentence(g), 0, 0);
    out << '\n';
    print_text_table(out, ranking_table(f), 2);
    out << '\n';
    print_wrapped(out, cross_check_sentence(f), 0, 0);
    const Table members = member_table(f);
    out << "\nEach member's rank and score, their priorities scaled so that the largest is 9\n";
    // Too wide a table becomes one wrapped entry for each object, with the same cells after the
    // members' names, so nothing is lost in a large group.
    if (text_table_width(members, 2) <= TEXT_WIDTH) {
        print_text_table(out, members, 2);
    } else {
        for (int p = 0; p < g.objects; ++p) {
            const int o = f.ranking.order[p];
            std::vector<std::string> cells;
            for (int m = 0; m < g.members; ++m) cells.push_back(member_text(g, m) + " " + member_cell(f, m, o));
            print_wrapped(out, group_object_text(g, o) + ": " + list_of(cells), 2, 4);
        }
    }

    text_section(out, "Where they disagree: priorities, scaled so that each member's largest is 9");
    const auto priorities = priority_spread_list(g);
    if (priorities.empty()) print_wrapped(out, "Every member gives each criterion the same scaled priority.", 2, 2);
    for (const auto& s : priorities) print_wrapped(out, priority_sentence(g, s), 2, 4);
    text_section(out, "Where they disagree: ratings, the weightiest first");
    const auto ratings = rating_spread_list(f);
    if (ratings.empty()) print_wrapped(out, "Every member rates each object the same.", 2, 2);
    // Only the front of the list is written out; the line after the loop says how many more there
    // are.
    for (size_t i = 0; i < ratings.size() && i < size_t(RATINGS_SHOWN); ++i)
        print_wrapped(out, rating_sentence(g, ratings[i]), 2, 4);
    if (ratings.size() > size_t(RATINGS_SHOWN))
        print_wrapped(out, more_ratings_sentence(RATINGS_SHOWN, int(ratings.size())), 2, 4);
    text_section(out, "Where they disagree: each member's ranking against the group's");
    print_wrapped(out, kendall_sentence(f), 2, 2);
    print_text_table(out, kendall_table(f), 2);

    text_section(out, "What matters, or what is true?");
    print_wrapped(out, "The winner with one member's priorities (rows) and another's ratings (columns); = marks a "
                       "shared first", 0, 0);
    // Names can be long, so a table of winners outgrows the width even sooner; each row then
    // becomes a sentence that merges equal cells.
    const Table named = cross_table(f, false);
    if (text_table_width(named, 2) <= TEXT_WIDTH) {
        print_text_table(out, named, 2);
    } else {
        for (int i = 0; i < g.members; ++i) print_wrapped(out, cross_row_sentence(f, i), 2, 4);
    }
    out << '\n';
    print_wrapped(out, verdict_sentence(f), 0, 0);

    text_section(out, "How sure is the group's winner");
    print_wrapped(out, stability_sentence(f), 0, 0);
    out << '\n';
    print_text_table(out, span_table(f), 2);
    // The heading changes with the count that was made, because a table of first places under the
    // title of rank acceptability would suggest that the other ranks never occur.
    if (f.stability.first_only) {
        out << "\nFirst place: the settings that put each object first\n";
        print_text_table(out, acceptability_table(f), 2);
        out << '\n';
        print_wrapped(out, left_out_sentence(f.stability), 0, 0);
    } else {
        out << "\nRank acceptability: the settings that give each object each rank\n";
        print_text_table(out, acceptability_table(f), 2);
    }

    // There is a section only when a consensus file was made, and consensus_sentence reads the
    // optional without checking it.
    if (f.consensus) {
        text_section(out, "The consensus file");
        print_wrapped(out, consensus_sentence(f), 0, 0);
    }
}

// Gives bare digits with a minus sign where needed. csv_text would quote the value and put an
// apostrophe before "-3", and a spreadsheet would then take it for text.
std::string csv_number(int64_t value) { return std::to_string(value); }

// All findings share one sheet of fourteen columns. The first column names the section, which
// decides what the others mean; cells that do not apply stay empty, so every row has the same
// length.
void group_as_csv(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    // The parameters stand in the order of the header printed below. The mean score comes last
    // with a default, since only the group rows have one. Fields are passed on unchanged, so text
    // from a data file must already have gone through csv_text.
    const auto row = [&](const char* section, const std::string& member, const std::string& other_member,
                         const std::string& object, const std::string& other_object, const std::string& criterion,
                         const std::string& rank, const std::string& value, const std::string& mean_rank,
                         const std::string& low, const std::string& high, const std::string& settings,
                         const std::string& share, const std::string& mean_score = "") {
        print_csv_row(out, {section, member, other_member, object, other_object, criterion, rank, value, mean_rank,
                            low, high, settings, share, mean_score});
    };
    print_csv_row(out, {"Section", "Member", "Other member", "Object", "Other object", "Criterion", "Rank", "Value",
                        "Mean rank", "Low", "High", "Settings", "Share", "Mean score"});
    // These three quote and guard the names, which may hold commas, quotes or the beginning of a
    // formula.
    const auto member = [&](int m) { return csv_text(member_text(g, m)); };
    const auto object = [&](int o) { return csv_text(group_object_text(g, o)); };
    const auto criterion = [&](int k) { return csv_text(group_criterion_text(g, k)); };
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        row("group", "", "", object(o), "", "", group_rank_text(f.ranking, o), group_score_text(f, o),
            mean_rank_text(f, o), "", "", "", "", mean_score_text(f, o));
    }
    for (int m = 0; m < g.members; ++m)
        for (int p = 0; p < g.objects; ++p) {
            const int o = f.ranking.order[p];
            row("member_rank", member(m), "", object(o), "", "", member_rank_text(f.ranking, m, o),
                member_scaled_score(g, m, o), "", "", "", "", "");
        }
    // The typed priority stands under Value and the scaled one under Low, so Low is not a lower
    // bound in these rows.
    for (int m = 0; m < g.members; ++m)
        for (int k = 0; k < g.criteria; ++k)
            row("priority", member(m), "", "", "", criterion(k), "", csv_number(g.priority[m][k]), "",
                scaled_priority_text(g.scaled[m][k]), "", "", "");
    // Low and High are scaled priorities here, and Value carries a remark instead of a number.
    for (const auto& s : priority_spread_list(g))
        row("priority_spread", "", "", "", "", criterion(s.criterion), "", s.signs_differ ? "signs differ" : "",
            "", scaled_priority_text(s.low), scaled_priority_text(s.high), "", "");
    for (int m = 0; m < g.members; ++m)
        for (int p = 0; p < g.objects; ++p)
            for (int k = 0; k < g.criteria; ++k) {
                const int o = f.ranking.order[p];
                row("rating", member(m), "", object(o), "", criterion(k), "", csv_number(g.rating[m][o][k]), "", "",
                    "", "", "");
            }
    for (const auto& s : rating_spread_list(f))
        row("rating_spread", "", "", object(s.object), "", criterion(s.criterion), "",
            s.decisive ? "decisive" : "", "", csv_number(s.low), csv_number(s.high), "", "");
    for (int m = 0; m < g.members; ++m)
        row("kendall", member(m), "", "", "", "", "", csv_number(f.ranking.kendall[m]), "", "", "", "", "");
    // A member without a recorded winner gets no row, where the JSON output has a null.
    for (int m = 0; m < g.members; ++m)
        if (f.cross.winner_without[m] >= 0)
            row("without", member(m), "", object(f.cross.winner_without[m]), "", "", "", "", "", "", "", "", "");
    // Member is the one whose priorities are used, Other member the one whose ratings are. Rank
    // tells an outright win, "1", from a shared one, "1=".
    for (int i = 0; i < g.members; ++i)
        for (int j = 0; j < g.members; ++j)
            row("winner", member(i), member(j), object(f.cross.winner[i][j]), "", "", f.cross.tied[i][j] ? "1=" : "1",
                "", "", "", "", "", "");
    // The verdict borrows two columns: Settings holds the number of pairings and Share the number
    // of them that held, a count and not a percentage.
    row("verdict", "", "", "", "", "", "", verdict_key(f.cross.verdict), "", "", "", std::to_string(f.cross.pairings),
        std::to_string(f.cross.held));
    // In the range rows Settings is the number of priorities the criterion can take within its
    // range, not a number of whole settings.
    for (int k = 0; k < g.criteria; ++k) {
        const SignedRange r{f.stability.range[k].low, f.stability.range[k].high};
        row("range", "", "", "", "", criterion(k), "", "", "", csv_number(r.low), csv_number(r.high),
            csv_number(priorities_in(r)), "");
    }
    char share[32];
    // Unlike acceptability_table this also writes the counts of 0, so each object has the same
    // number of rows. Share is a percentage without its sign: 1 setting of 4 gives "25.0000".
    for (int p = 0; p < f.stability.objects; ++p)
        for (int r = 0; r < (f.stability.first_only ? 1 : f.stability.objects); ++r) {
            std::snprintf(share, sizeof share, "%.4f",
                          100.0 * double(f.stability.count[p][r]) / double(f.stability.settings));
            row("stability", "", "", object(f.ranking.order[p]), "", "", std::to_string(r + 1), "", "", "", "",
                std::to_string(f.stability.count[p][r]), share);
        }
    if (f.consensus) {
        for (int k = 0; k < g.criteria; ++k)
            row("consensus_priority", "", "", "", "", criterion(k), "", csv_number(f.consensus->priority[k]), "", "",
                "", "", "");
        // Goes through the consensus file's own order, which can differ from the group's ranking
        // used in the sections above.
        for (int q = 0; q < g.objects; ++q)
            for (int k = 0; k < g.criteria; ++k) {
                const int o = f.consensus->order[q];
                row("consensus_rating", "", "", object(o), "", criterion(k),
                    std::to_string(q + 1) + (f.consensus->tied[o] ? "=" : ""), csv_number(f.consensus->rating[o][k]),
                    "", "", "", "", "");
            }
        // Other object is the one that the consensus file puts above Object although the group
        // score does not.
        for (int s = 0; s < f.consensus->swapped; ++s)
            row("consensus_swap", "", "", object(f.consensus->swap_upper[s]), object(f.consensus->swap_lower[s]), "",
                "", "", "", "", "", "", "");
    }
}

Json object_entry(const GroupFindings& f, int o) {
    const Group& g = f.group;
    Json members = Json::array();
    for (int m = 0; m < g.members; ++m)
        members.push_back({{"member", member_text(g, m)},
                           {"rank", f.ranking.member_rank[m][o]},
                           {"tied", f.ranking.member_tied[m][o]},
                           {"rank_text", member_rank_text(f.ranking, m, o)},
                           {"score", double(member_score(g, m, o)) / SCALE_STEP}});
    // The divisors match those of group_score_text, mean_score_text and mean_rank_text and must
    // change with them. JSON gets the quotients as numbers, not cut to two decimals.
    const double members_squared = double(g.members) * g.members;
    return Json{{"name", group_object_text(g, o)},
                {"rank", f.ranking.group_rank[o]},
                {"tied", f.ranking.group_tied[o]},
                {"rank_text", group_rank_text(f.ranking, o)},
                {"group_score", double(f.ranking.score[o]) / (members_squared * SCALE_STEP)},
                {"mean_score", double(f.ranking.score_sum[o]) / (double(g.members) * SCALE_STEP)},
                {"mean_rank", double(f.ranking.twice_rank_sum[o]) / (2.0 * g.members)},
                {"members", members}};
}

Json names_of(const Group& g, const std::vector<int>& objects) {
    // Begins as an array, so that a list without objects is written as [] and not as null.
    Json list = Json::array();
    for (const int o : objects) list.push_back(group_object_text(g, o));
    return list;
}

// Builds the whole document before writing any of it. The JSON type keeps the order of insertion,
// so the order of the assignments here is the order of the keys in the output.
void group_as_json(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    Json doc;
    doc["model"] = model_sentence(g);
    doc["members"] = Json::array();
    for (int m = 0; m < g.members; ++m) {
        Json priorities = Json::object(), scaled = Json::object();
        for (int k = 0; k < g.criteria; ++k) {
            priorities[group_criterion_text(g, k)] = g.priority[m][k];
            scaled[group_criterion_text(g, k)] = double(g.scaled[m][k]) / SCALE_STEP;
        }
        // A member can have several firsts. They are given both as one text and as a list, so that
        // a reader need not split names at a separator.
        std::vector<int> own;
        for (int o = 0; o < g.objects; ++o)
            if (f.ranking.member_rank[m][o] == 1) own.push_back(o);
        Json member{{"name", member_text(g, m)},
                    {"priorities", priorities},
                    {"scaled_priorities", scaled},
                    {"kendall_distance", f.ranking.kendall[m]},
                    {"own_winner", own_winner_text(g, f.ranking, m)},
                    {"own_winners", names_of(g, in_group_order(f.group, f.ranking, own))},
                    {"winner_without", nullptr}};
        // The key is there for every member and stays null when no winner is recorded for the
        // group without that member.
        if (f.cross.winner_without[m] >= 0) member["winner_without"] = group_object_text(g, f.cross.winner_without[m]);
        doc["members"].push_back(member);
    }
    doc["ranking"] = Json::array();
    for (int p = 0; p < g.objects; ++p) doc["ranking"].push_back(object_entry(f, f.ranking.order[p]));
    doc["firsts"] = {{"group", names_of(g, group_firsts(f))},
                     {"mean_score", names_of(g, in_group_order(f.group, f.ranking, firsts_by_mean_score(g, f.ranking)))},
                     {"mean_rank", names_of(g, in_group_order(f.group, f.ranking, firsts_by_mean_rank(g, f.ranking)))},
                     {"sentence", cross_check_sentence(f)}};
    doc["priority_disagreements"] = Json::array();
    for (const auto& s : priority_spread_list(g))
        doc["priority_disagreements"].push_back({{"criterion", group_criterion_text(g, s.criterion)},
                                                 {"low", double(s.low) / SCALE_STEP},
                                                 {"high", double(s.high) / SCALE_STEP},
                                                 {"signs_differ", s.signs_differ},
                                                 {"sentence", priority_sentence(g, s)}});
    doc["rating_disagreements"] = Json::array();
    // All the differing ratings are listed; the limit RATINGS_SHOWN applies to the text and
    // Markdown outputs alone.
    for (const auto& s : rating_spread_list(f)) {
        Json ratings = Json::array();
        for (int m = 0; m < g.members; ++m) ratings.push_back(g.rating[m][s.object][s.criterion]);
        // The weight is stored with the scale step and the member count still in it, the same two
        // factors that are divided out of a group priority.
        doc["rating_disagreements"].push_back({{"object", group_object_text(g, s.object)},
                                               {"criterion", group_criterion_text(g, s.criterion)},
                                               {"ratings", ratings},
                                               {"low", s.low},
                                               {"high", s.high},
                                               {"weight", double(s.weight) / (double(SCALE_STEP) * g.members)},
                                               {"decisive", s.decisive},
                                               {"sentence", rating_sentence(g, s)}});
    }
    // Two tables of the same shape: tied[i][j] says whether the winner at table[i][j] shares
    // first. That keeps the names free of the "=" used in the other formats.
    Json winners = Json::array(), tied = Json::array();
    for (int i = 0; i < g.members; ++i) {
        Json row = Json::array(), ties = Json::array();
        for (int j = 0; j < g.members; ++j) {
            row.push_back(group_object_text(g, f.cross.winner[i][j]));
            ties.push_back(f.cross.tied[i][j]);
        }
        winners.push_back(row);
        tied.push_back(ties);
    }
    doc["winners"] = {{"rows", "priorities"}, {"columns", "ratings"}, {"table", winners}, {"tied", tied},
                      {"pairings", f.cross.pairings}, {"held", f.cross.held},
                      {"verdict", verdict_key(f.cross.verdict)}, {"sentence", verdict_sentence(f)}};
    Json ranges = Json::array();
    for (int k = 0; k < g.criteria; ++k)
        ranges.push_back({{"criterion", group_criterion_text(g, k)},
                          {"low", f.stability.range[k].low},
                          {"high", f.stability.range[k].high}});
    Json objects = Json::array();
    for (int p = 0; p < f.stability.objects; ++p) {
        // Entry r is the number of settings that give the object rank r + 1, zeros included. With
        // first places alone the list has one entry, so readers should look at first_only before
        // taking it for all ranks.
        Json counts = Json::array();
        for (int r = 0; r < (f.stability.first_only ? 1 : f.stability.objects); ++r)
            counts.push_back(f.stability.count[p][r]);
        objects.push_back({{"name", group_object_text(g, f.ranking.order[p])}, {"rank_settings", counts}});
    }
    doc["stability"] = {{"within", f.within}, {"settings", f.stability.settings}, {"first_only", f.stability.first_only},
                        {"ranges", ranges}, {"objects", objects}, {"sentence", stability_sentence(f)}};
    if (f.consensus) {
        Json priorities = Json::object();
        for (int k = 0; k < g.criteria; ++k) priorities[group_criterion_text(g, k)] = f.consensus->priority[k];
        Json order = Json::array();
        for (int q = 0; q < g.objects; ++q) order.push_back(group_object_text(g, f.consensus->order[q]));
        Json swaps = Json::array();
        for (int s = 0; s < f.consensus->swapped; ++s)
            swaps.push_back({group_object_text(g, f.consensus->swap_upper[s]),
                             group_object_text(g, f.consensus->swap_lower[s])});
        // The ranking counts as the same only when rounding neither swapped a pair nor made a tie,
        // the same test that consensus_sentence applies.
        doc["consensus"] = {{"file", clean_utf8(f.consensus_file)}, {"priorities", priorities}, {"ranking", order},
                            {"same_ranking", f.consensus->swapped == 0 && f.consensus->ties_made == 0},
                            {"keeps_winner", f.consensus->keeps_winner}, {"moved", f.consensus->moved},
                            {"ties_made", f.consensus->ties_made}, {"swapped", swaps},
                            {"sentence", consensus_sentence(f)}};
    }
    // dump throws on a string that is not valid UTF-8. The names of members and of the consensus
    // file have passed clean_utf8 by now, those of objects and criteria display_name.
    out << doc.dump(2) << '\n';
}

// Has the sections of the text output but no fallback for wide tables, as Markdown sets no line
// width. Sentences contain names and so are escaped here; print_markdown_table escapes its cells
// itself, and cells escaped beforehand would show stray backslashes.
void group_as_markdown(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "## Group ranking\n\n" << markdown_text(model_sentence(g)) << "\n\n";
    print_markdown_table(out, ranking_table(f));
    out << '\n' << markdown_text(cross_check_sentence(f)) << "\n\n### Each member's rank and score\n\n";
    print_markdown_table(out, member_table(f));
    out << "\n## Where they disagree\n\n### Priorities, scaled\n\n";
    const auto priorities = priority_spread_list(g);
    if (priorities.empty()) out << "Every member gives each criterion the same scaled priority.\n";
    for (const auto& s : priorities) out << "- " << markdown_text(priority_sentence(g, s)) << '\n';
    out << "\n### Ratings, those that could change the winner first\n\n";
    const auto ratings = rating_spread_list(f);
    if (ratings.empty()) out << "Every member rates each object the same.\n";
    for (size_t i = 0; i < ratings.size() && i < size_t(RATINGS_SHOWN); ++i)
        out << "- " << markdown_text(rating_sentence(g, ratings[i])) << '\n';
    if (ratings.size() > size_t(RATINGS_SHOWN))
        out << "- " << markdown_text(more_ratings_sentence(RATINGS_SHOWN, int(ratings.size()))) << '\n';
    out << "\n### Each member's ranking against the group's\n\n" << markdown_text(kendall_sentence(f)) << "\n\n";
    print_markdown_table(out, kendall_table(f));
    out << "\n## What matters, or what is true?\n\nThe winner with one member's priorities (rows) and another's "
           "ratings (columns); = marks a shared first.\n\n";
    print_markdown_table(out, cross_table(f, false));
    out << '\n' << markdown_text(verdict_sentence(f)) << "\n\n## How sure is the group's winner\n\n"
        << markdown_text(stability_sentence(f)) << "\n\n";
    print_markdown_table(out, span_table(f));
    out << (f.stability.first_only ? "\n### First place\n\n" : "\n### Rank acceptability\n\n");
    print_markdown_table(out, acceptability_table(f));
    if (f.stability.first_only) out << '\n' << markdown_text(left_out_sentence(f.stability)) << '\n';
    if (f.consensus) out << "\n## The consensus file\n\n" << markdown_text(consensus_sentence(f)) << '\n';
}

}  // namespace

// Joins all objects that the member ranks first, as in "Bolt = Crest". They come in the group's
// order, so members with the same firsts get the same text, and cross_check_sentence counts them
// by comparing it.
std::string own_winner_text(const Group& g, const GroupRanking& r, int m) {
    std::vector<int> own;
    for (int o = 0; o < g.objects; ++o)
        if (r.member_rank[m][o] == 1) own.push_back(o);
    std::string text;
    for (const int o : in_group_order(g, r, own)) text += (text.empty() ? "" : " = ") + group_object_text(g, o);
    return text;
}

// Puts into words the arithmetic whose divisors stand in group_score_text; a change to the model
// has to reach both.
std::string model_sentence(const Group& g) {
    return "The group's scores: each member's priorities scaled so that their largest is 9, the mean of those on "
           "each criterion, times the " + std::to_string(g.members) + " members' mean ratings. Equal scores are a "
           "tie, shown as 1=.";
}

// Names the group's first, counts the members who have it first themselves, then tells whether the
// mean score or the mean rank would choose otherwise. With 3 of 5 members behind Bolt it may read
// "Bolt is the group's first. 3 of the 5 members put it first; 2 put Delta first."
std::string cross_check_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    if (g.objects == 0) return "There are no objects.";
    const std::vector<int> firsts = group_firsts(f);
    std::string text = firsts.size() > 1 ? objects_text(g, firsts) + " tie for the group's first place. "
                                         : objects_text(g, firsts) + " is the group's first. ";
    // How many members put one of the group's first first, and whom the
    // others put first.
    int backing = 0;
    // The others' own firsts ("Delta", or "Delta = Bravo" for a tie), in
    // the order first met, each with how many put it first.
    std::vector<std::pair<std::string, int>> others;
    for (int m = 0; m < g.members; ++m) {
        bool backs = false;
        // One match is enough: a member backs the group if any of the group's tied firsts has rank
        // 1 in that member's ranking, even a shared one.
        for (const int o : firsts) backs = backs || f.ranking.member_rank[m][o] == 1;
        backing += backs;
        if (backs) continue;
        const std::string own = own_winner_text(g, f.ranking, m);
        auto it = std::find_if(others.begin(), others.end(), [&](const auto& e) { return e.first == own; });
        if (it == others.end()) others.push_back({own, 1});
        else ++it->second;
    }
    // Handled apart because nobody is left to list, and the other wording would end in an empty
    // clause.
    if (backing == g.members) {
        text += "It is every member's own first too.";
    } else {
        std::vector<std::string> rest;
        for (const auto& [own, count] : others)
            rest.push_back(std::to_string(count) + (count == 1 ? " puts " : " put ") + own + " first");
        // "But only" appears when fewer than half agree: for 2 of 5 members, not for 2 of 4.
        text += (backing * 2 < g.members ? "But only " : "") + std::to_string(backing) + " of the " +
                std::to_string(g.members) + (backing == 1 ? " members puts " : " members put ") +
                (firsts.size() > 1 ? "one of them" : "it") + " first; " + and_list(rest) + ".";
    }
    const std::vector<int> by_score = in_group_order(f.group, f.ranking, firsts_by_mean_score(g, f.ranking));
    const std::vector<int> by_rank = in_group_order(f.group, f.ranking, firsts_by_mean_rank(g, f.ranking));
    // All three lists are in the group's order, so == compares which objects they hold. A mean
    // that ties the group's first with another object counts as a difference.
    if (by_score == firsts && by_rank == firsts) return text + " The mean score and the mean rank agree.";
    if (by_score != firsts)
        text += " The mean of the members' scores puts " + objects_text(g, by_score) + " first.";
    if (by_rank != firsts) text += " The mean rank puts " + objects_text(g, by_rank) + " first.";
    return text;
}

std::string verdict_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    const CrossTable& t = f.cross;
    // Begins with a blank because each verdict below appends it to a finished sentence.
    const std::string proportion = " " + first_or_shares(f) + " in " +
                                   of_pairings(t.held, t.pairings) +
                                   " of one member's priorities with one member's ratings.";
    switch (t.verdict) {
    case Verdict::agree: {
        // With this verdict the members share the same firsts, so member 0 can stand for all of
        // them.
        std::vector<int> own;
        for (int o = 0; o < g.objects; ++o)
            if (f.ranking.member_rank[0][o] == 1) own.push_back(o);
        own = in_group_order(g, f.ranking, own);
        std::string text = "The group agrees on the winner: " + objects_text(g, own) +
                           (own.size() > 1 ? ", tied, are" : " is") + " every member's own first.";
        // The group score multiplies means and does not add up the members' scores, so it can put
        // another object first even where the members agree.
        if (own != group_firsts(f)) text += " Yet the group's scores put " + objects_text(g, group_firsts(f)) + " first.";
        return text + proportion;
    }
    case Verdict::what_matters:
        return "The group disagrees about what matters: the winner follows whose priorities are used, whoever's "
               "ratings go with them. Talk about the priorities." + proportion;
    case Verdict::facts:
        return "The group disagrees about the facts: the winner follows whose ratings are used, whoever's "
               "priorities go with them. Check the ratings." + proportion;
    case Verdict::both:
        return "The group disagrees about what matters and about the facts: the winner changes with whose "
               "priorities and with whose ratings are used." + proportion;
    }
    return "";
}

std::string stability_sentence(const GroupFindings& f) {
    const Stability& s = f.stability;
    const Group& g = f.group;
    // Must come first: without objects there is no winner to name and no position to look up
    // below.
    if (s.objects == 0) return "There are no objects.";
    const std::vector<int> firsts = group_firsts(f);
    uint64_t first = 0;
    // Reads only the counts for rank 1, so the sentence also works when just the first place was
    // counted.
    for (int p = 0; p < s.objects; ++p)
        if (among_firsts(firsts, f.ranking.order[p])) first += s.count[p][0];
    std::string text;
    // With a single setting a share could only be none or all and would pass for certainty, so the
    // text says instead that nothing was varied.
    if (s.settings == 1) {
        text = "The priorities were not varied: scaled, every member's fall in the same single setting. ";
    } else {
        text = "Over the " + grouped_number(s.settings) + " settings of the priorities between the members' lowest "
               "and highest, each member's scaled so that the largest is 9" +
               (f.within > 0 ? ", widened by " + steps_text(f.within) : std::string()) +
               ", with the group's mean ratings throughout: " + winner_phrase(f) + " first in " +
               share_text(first, s.settings) + ".";
        // This is a position in the group's ranking, not an object's index. The object is
        // mentioned only if it is not among the group's firsts and beats their count outright; an
        // equal count adds nothing.
        const int p = most_often_first(s);
        if (!among_firsts(firsts, f.ranking.order[p]) && s.count[p][0] > first)
            text += " " + group_object_text(g, f.ranking.order[p]) + " is first more often, in " +
                    share_text(s.count[p][0], s.settings) + ".";
        text += " ";
    }
    // Adds one for each member whose ratings, taken with the group's priorities, keep the group's
    // winner.
    int held = 0;
    for (int m = 0; m < g.members; ++m) held += f.cross.held_by_ratings[m];
    return text + "The ratings vary too: with the group's priorities and one member's ratings at a time, " +
           first_or_shares(f) + " with " + std::to_string(held) + " of the " +
           std::to_string(g.members) + " members' ratings.";
}

std::string priority_sentence(const Group& g, const CriterionSpread& s) {
    std::vector<std::string> given;
    for (int m = 0; m < g.members; ++m) {
        std::string one = member_text(g, m) + " " + scaled_priority_text(g.scaled[m][s.criterion]);
        // The typed value is added only where scaling changed it. For a member whose largest
        // priority is 3, a typed +2 reads "+6 (typed +2)"; for one whose largest is already 9 the
        // two are equal.
        if (g.scaled[m][s.criterion] != g.priority[m][s.criterion] * SCALE_STEP)
            one += " (typed " + priority_text(g.priority[m][s.criterion]) + ")";
        given.push_back(one);
    }
    // One step is taken off when the range crosses zero, because 0 is not a value there: -2 to +3
    // passes through -1, +1 and +2, which makes 4 steps and not 5.
    const int64_t apart = s.high - s.low - (s.signs_differ ? SCALE_STEP : 0);
    // The formatter always writes a sign, and a distance should have none, so the leading plus is
    // cut. This relies on the distance being positive.
    std::string steps = scaled_priority_text(apart).substr(1);
    steps += steps == "1" ? " step apart" : " steps apart";
    std::string text = group_criterion_text(g, s.criterion) + ": " + list_of(given) + "; " + steps;
    if (s.signs_differ) text += ", and they differ in sign: for some it counts for an object, for others against it";
    return text + ".";
}

// The ratings are shown as labels but the distance is taken from their numbers: 2 and 5 are "3
// steps" apart. The mean priority is added because it tells how much that distance weighs in the
// score.
std::string rating_sentence(const Group& g, const RatingSpread& s) {
    std::vector<std::string> given;
    for (int m = 0; m < g.members; ++m)
        given.push_back(member_text(g, m) + " " + rating_text(g.rating[m][s.object][s.criterion]));
    std::string text = group_object_text(g, s.object) + "'s " + group_criterion_text(g, s.criterion) + ": " +
                       list_of(given) + " (" + steps_text(s.high - s.low) + " apart, group priority " +
                       scaled_priority_text(group_priority(g, s.criterion) / g.members) + ")";
    if (s.decisive) text += "; decisive: with everyone at one end of it, the group's winner changes";
    return text + ".";
}

// Expects `total` to be larger than `shown`, as both callers here check: 12 in all with 10 shown
// leaves "2 more pairs". That the rest weigh no more holds only because the list puts the
// weightiest first.
std::string more_ratings_sentence(int shown, int total) {
    const int more = total - shown;
    return "And " + std::to_string(more) + (more == 1 ? " more pair" : " more pairs") +
           " of object and criterion whose ratings differ, weighing as much or less.";
}

std::string kendall_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    const int pairs = g.objects * (g.objects - 1) / 2;
    int most = 0;
    for (int m = 1; m < g.members; ++m) most = std::max(most, f.ranking.kendall[m]);
    most = std::max(most, f.ranking.kendall[0]);
    // Pairs that a member scores equal do not count as reversed, so the wording allows for them.
    // No object or a single one also ends up here.
    if (most == 0) return "Every member orders every pair of objects as the group does, or scores them equal.";
    std::vector<std::string> furthest;
    for (int m = 0; m < g.members; ++m)
        if (f.ranking.kendall[m] == most) furthest.push_back(member_text(g, m));
    // When all members are equally far from the group, calling them the furthest would mislead, so
    // they get a sentence of their own.
    if (int(furthest.size()) == g.members)
        return "Each member's ranking has " + std::to_string(most) + " of the " + std::to_string(pairs) +
               " pairs of objects in the other order from the group's.";
    const std::string whose = furthest.size() == 1 ? furthest[0] + "'s ranking is" : and_list(furthest) + "'s rankings are";
    return whose + " furthest from the group's: " + std::to_string(most) + " of the " + std::to_string(pairs) +
           " pairs of objects in the other order" + (furthest.size() == 1 ? "." : ", each.");
}

// Reads f.consensus without a check, so a caller must know that it is there, as the writers above
// do. The text grows by stages and returns as soon as what follows would not apply.
std::string consensus_sentence(const GroupFindings& f) {
    const Group& g = f.group;
    const Consensus& c = *f.consensus;
    std::vector<std::string> priorities;
    for (int k = 0; k < g.criteria; ++k) priorities.push_back(group_criterion_text(g, k) + " " + priority_text(c.priority[k]));
    std::string text = "Wrote " + clean_utf8(f.consensus_file) + ": the group's mean priorities rounded (" +
                       list_of(priorities) + "), the mean ratings rounded, the objects in the group's order. ";
    // Without objects order[0] names nothing, so the sentence ends here.
    if (g.objects == 0) return text;
    // Such a value went to its mean's other neighbour: a mean of 3.4 that would round to 3 is
    // written as 4.
    if (c.moved > 0)
        text += "To keep " + group_object_text(g, c.order[0]) + " first as the group has it, " + std::to_string(c.moved) +
                (c.moved == 1 ? " value is" : " values are") + " rounded to the other whole number beside its mean. ";
    // A changed winner matters more than any change further down, so the swaps and ties below it
    // are left out.
    if (!c.keeps_winner)
        return text + "Its winner is not the group's: the file puts " + group_object_text(g, c.order[0]) +
               " first, the group " + objects_text(g, group_firsts(f)) + "; no rounding of the means keeps it.";
    if (c.swapped == 0 && c.ties_made == 0) return text + "Rounded, it ranks the objects as the group score does.";
    std::string change;
    if (c.swapped > 0) {
        std::vector<std::string> pairs;
        // The lower object is named first, because it is the one the consensus file puts above the
        // other.
        for (int s = 0; s < c.swapped; ++s)
            pairs.push_back(group_object_text(g, c.swap_lower[s]) + " above " + group_object_text(g, c.swap_upper[s]));
        change = "it puts " + list_of(pairs) + ", which the group score does not";
    }
    // Works with or without swaps before it, and ", and " joins the two only when both occurred.
    // At least one did, or the function would have returned above.
    if (c.ties_made > 0)
        change += (change.empty() ? "" : ", and ") + std::string("it scores ") + std::to_string(c.ties_made) +
                  (c.ties_made == 1 ? " pair" : " pairs") + " of objects the same that the group score separates";
    return text + "Rounding changes the ranking below the winner: " + change + ".";
}

// The format was settled when the command line was parsed. There is no default case, so a compiler
// can point out a format that has no writer yet.
void report_group(std::ostream& out, Format format, const GroupFindings& f) {
    switch (format) {
    case Format::text: group_as_text(out, f); break;
    case Format::csv: group_as_csv(out, f); break;
    case Format::json: group_as_json(out, f); break;
    case Format::markdown: group_as_markdown(out, f); break;
    }
}

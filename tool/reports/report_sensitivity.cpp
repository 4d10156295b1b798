/*
 * Shows how little has to change to upset the ranking: the smallest priority and rating changes
 * that put another object first, those that swap two neighbours, and the ranking with each
 * criterion left out. The searches are done by functions that return a Change or a Reranking; the
 * code here puts their results into words and fields. Text and Markdown go through change_phrase
 * and without_table, CSV through change_fields and JSON through change_json. Positions index the
 * global objects table, which must already be in rank order.
 */
#include "tool/analysis/analysis.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/reports.h"
#include "tool/analysis/sensitivity.h"

namespace {

constexpr const char* NO_SINGLE_CHANGE = "no single change";

// Callers deal with ChangeKind::none first, since it would be worded as a rating here.
std::string value_text(ChangeKind kind, int value) {
    return kind == ChangeKind::priority ? priority_text(value) : rating_text(value);
}

}  // namespace

// Only a rating change belongs to one object, so only that kind starts with a rank and a name; a
// priority change starts with the criterion. The phrase has no full stop, so the text report adds
// its own, while Markdown uses it as it is in list items and table cells.
std::string change_phrase(const Change& c) {
    if (c.kind == ChangeKind::none) return NO_SINGLE_CHANGE;
    std::string phrase;
    if (c.kind == ChangeKind::rating) phrase = rank_text(c.position) + " " + object_display_name(c.position) + " on ";
    phrase += criterion_display_name(c.criterion) + " from " + value_text(c.kind, c.from) + " to " +
              value_text(c.kind, c.to) + " (" + steps_text(c.steps) + ")";
    // new_first is a position, and a negative one means that the change names no new winner. 0 is
    // a valid position, hence >= 0.
    if (c.new_first >= 0) phrase += " puts " + object_display_name(c.new_first) + " first";
    return phrase;
}

namespace {

Json change_json(const Change& c) {
    // nullptr becomes JSON null, so the key stays present when no single change exists.
    if (c.kind == ChangeKind::none) return nullptr;
    Json j;
    if (c.kind == ChangeKind::rating) j["object"] = object_json(c.position);
    j["criterion"] = criterion_display_name(c.criterion);
    j["from"] = c.from;
    j["to"] = c.to;
    // from and to are numbers for both kinds; only ratings have labels to go with them.
    if (c.kind == ChangeKind::rating) {
        j["from_label"] = rating_text(c.from);
        j["to_label"] = rating_text(c.to);
    }
    j["steps"] = c.steps;
    if (c.new_first >= 0) j["new_first"] = object_json(c.new_first);
    return j;
}

std::string without_heading(int k) { return "Without " + criterion_heading(k); }

Table without_table(int k) {
    Table t{{"Rank", "Was", "Score", "Object"}, {false, false, true, false}, {}};
    // r lists the objects in their new order, but r.position[i] is still the position in the full
    // ranking. So Rank comes from the index i and Was from the position: an object at position 2
    // that moves to the front has i = 0, while its name and old rank are looked up with 2.
    const Reranking r = ranking_without(k);
    for (int i = 0; i < r.count; ++i)
        t.rows.push_back({rank_label(reranked_rank(r, i), reranked_tied(r, i)),
                          rank_text(r.position[i]), std::to_string(r.score[i]),
                          object_display_name(r.position[i])});
    return t;
}

// Needs upper + 1 to be a valid position, so the loops that call it stop at p + 1 < n. With the
// objects in rank order the margin isn't negative: scores of 42 and 39 give 3, equal scores 0.
std::string pair_heading(int upper) {
    return object_phrase(upper) + " over " + object_phrase(upper + 1) + ", margin " +
           std::to_string(object_score(objects[upper]) - object_score(objects[upper + 1]));
}

void sensitivity_as_text(std::ostream& out) {
    const int n = count_objects(objects);
    const int c = count_criteria(criteria);
    if (n == 0) {
        out << "No objects.\n";
        return;
    }
    out << "Winner\n\n";
    print_wrapped(out, object_phrase(0), 0, 2);
    // With a single object nobody could take the first place, so the searches for an upset are not
    // run and no pair follows.
    if (n == 1) {
        out << "  There is no other object.\n";
    } else {
        print_wrapped(out, "Priority change: " + change_phrase(smallest_priority_upset()) + ".", 2, 4);
        print_wrapped(out, "Rating change: " + change_phrase(smallest_rating_upset()) + ".", 2, 4);
    }
    if (n > 1) out << "\nNeighbouring ranks\n";
    for (int p = 0; p + 1 < n; ++p) {
        out << '\n';
        print_wrapped(out, pair_heading(p), 0, 2);
        print_wrapped(out, "Priority change: " + change_phrase(smallest_priority_swap(p, p + 1)) + ".", 2, 4);
        print_wrapped(out, "Rating change: " + change_phrase(smallest_rating_swap(p, p + 1)) + ".", 2, 4);
    }
    out << "\nLeaving out one criterion\n";
    if (c == 0) out << "\nThere are no criteria.\n";
    for (int k = 0; k < c; ++k) {
        out << '\n';
        print_wrapped(out, without_heading(k), 0, 2);
        print_text_table(out, without_table(k), 2);
    }
}

// Change, Criterion, Changed object, From, To, Steps, New first, Result.
std::vector<std::string> change_fields(ChangeKind kind, const Change& c, const char* result) {
    // The name comes from kind, not from c.kind: when no change was found c.kind is none, yet the
    // row must still say which of the two changes was looked for. Both returns give eight fields,
    // so the columns after them keep their place.
    const char* name = kind == ChangeKind::priority ? "priority" : "rating";
    if (c.kind == ChangeKind::none) return {name, "", "", "", "", "", "", NO_SINGLE_CHANGE};
    const bool rating = c.kind == ChangeKind::rating;
    return {name,
            csv_text(criterion_display_name(c.criterion)),
            rating ? csv_text(object_display_name(c.position)) : "",
            rating ? rating_text(c.from) : std::to_string(c.from),
            rating ? rating_text(c.to) : std::to_string(c.to),
            std::to_string(c.steps),
            c.new_first >= 0 ? csv_text(object_display_name(c.new_first)) : "",
            result};
}

// objects_part must hold six fields, Rank to Other score. With the section before them, the eight
// of change_fields and the empty Was at the end this makes 1 + 6 + 8 + 1 = 16, the width of the
// header.
void print_change_row(std::ostream& out, const char* section, const std::vector<std::string>& objects_part,
                      ChangeKind kind, const Change& c, const char* result) {
    std::vector<std::string> row{section};
    row.insert(row.end(), objects_part.begin(), objects_part.end());
    for (auto& f : change_fields(kind, c, result)) row.push_back(f);
    row.push_back("");
    print_csv_row(out, row);
}

void sensitivity_as_csv(std::ostream& out) {
    print_csv_row(out, {"Section", "Rank", "Object", "Score", "Other rank", "Other object", "Other score",
                        "Change", "Criterion", "Changed object", "From", "To", "Steps", "New first", "Result",
                        "Was"});
    const int n = count_objects(objects);
    const int c = count_criteria(criteria);
    if (n > 1) {
        std::vector<std::string> winner = object_fields(0);
        // The winner row has no particular opponent, so the three Other fields stay empty.
        for (auto f : {"", "", ""}) winner.push_back(f);
        print_change_row(out, "winner", winner, ChangeKind::priority, smallest_priority_upset(), "new first");
        print_change_row(out, "winner", winner, ChangeKind::rating, smallest_rating_upset(), "new first");
    }
    for (int p = 0; p + 1 < n; ++p) {
        std::vector<std::string> pair = object_fields(p);
        for (auto& f : object_fields(p + 1)) pair.push_back(f);
        print_change_row(out, "pair", pair, ChangeKind::priority, smallest_priority_swap(p, p + 1), "swap");
        print_change_row(out, "pair", pair, ChangeKind::rating, smallest_rating_swap(p, p + 1), "swap");
    }
    for (int k = 0; k < c && n > 0; ++k) {
        const Reranking r = ranking_without(k);
        for (int i = 0; i < r.count; ++i) {
            // Fills the 16 columns of the header in order: four fields, four blanks from Other
            // rank to Change, the criterion left out, six blanks from Changed object to Result,
            // and the rank in the full ranking under Was.
            std::vector<std::string> row{"without",
                                         rank_label(reranked_rank(r, i), reranked_tied(r, i)),
                                         csv_text(object_display_name(r.position[i])),
                                         std::to_string(r.score[i])};
            for (auto f : {"", "", "", ""}) row.push_back(f);
            row.push_back(csv_text(criterion_display_name(k)));
            for (auto f : {"", "", "", "", "", ""}) row.push_back(f);
            row.push_back(rank_text(r.position[i]));
            print_csv_row(out, row);
        }
    }
}

void sensitivity_as_json(std::ostream& out) {
    const int n = count_objects(objects);
    const int c = count_criteria(criteria);
    // winner starts as null and is replaced only if there is an object; neighbours stays [] with
    // fewer than two.
    Json doc{{"winner", nullptr}, {"neighbours", Json::array()}, {"without", Json::array()}};
    if (n > 0) {
        Json winner = object_json(0);
        winner["priority_change"] = change_json(smallest_priority_upset());
        winner["rating_change"] = change_json(smallest_rating_upset());
        doc["winner"] = winner;
    }
    for (int p = 0; p + 1 < n; ++p)
        doc["neighbours"].push_back({{"upper", object_json(p)},
                                     {"lower", object_json(p + 1)},
                                     {"margin", object_score(objects[p]) - object_score(objects[p + 1])},
                                     {"priority_change", change_json(smallest_priority_swap(p, p + 1))},
                                     {"rating_change", change_json(smallest_rating_swap(p, p + 1))}});
    for (int k = 0; k < c; ++k) {
        const Reranking r = ranking_without(k);
        // rank, tied and score belong to the ranking without the criterion; was describes the same
        // object in the full ranking.
        Json ranking = Json::array();
        for (int i = 0; i < r.count; ++i)
            ranking.push_back({{"rank", reranked_rank(r, i)},
                               {"tied", reranked_tied(r, i)},
                               {"name", object_display_name(r.position[i])},
                               {"score", r.score[i]},
                               {"was", object_json(r.position[i])}});
        doc["without"].push_back(
            {{"criterion", criterion_display_name(k)}, {"priority", int(criteria[k].weight)}, {"ranking", ranking}});
    }
    out << doc.dump(2) << '\n';
}

void sensitivity_as_markdown(std::ostream& out) {
    const int n = count_objects(objects);
    const int c = count_criteria(criteria);
    if (n == 0) {
        out << "No objects.\n";
        return;
    }
    out << "## Winner\n\n" << markdown_text(object_phrase(0)) << "\n\n";
    if (n == 1) {
        out << "There is no other object.\n";
    } else {
        out << "- Priority change: " << markdown_text(change_phrase(smallest_priority_upset())) << "\n";
        out << "- Rating change: " << markdown_text(change_phrase(smallest_rating_upset())) << "\n";
        out << "\n## Neighbouring ranks\n\n";
        Table t{{"Upper", "Lower", "Margin", "Priority change", "Rating change"}, {false, false, true}, {}};
        for (int p = 0; p + 1 < n; ++p)
            t.rows.push_back({object_phrase(p), object_phrase(p + 1),
                              std::to_string(object_score(objects[p]) - object_score(objects[p + 1])),
                              change_phrase(smallest_priority_swap(p, p + 1)),
                              change_phrase(smallest_rating_swap(p, p + 1))});
        print_markdown_table(out, t);
    }
    out << "\n## Leaving out one criterion\n";
    if (c == 0) out << "\nThere are no criteria.\n";
    for (int k = 0; k < c; ++k) {
        out << "\n### " << markdown_text(without_heading(k)) << "\n\n";
        print_markdown_table(out, without_table(k));
    }
}

}  // namespace

void report_sensitivity(std::ostream& out, Format format) {
    switch (format) {
    case Format::text: sensitivity_as_text(out); break;
    case Format::csv: sensitivity_as_csv(out); break;
    case Format::json: sensitivity_as_json(out); break;
    case Format::markdown: sensitivity_as_markdown(out); break;
    }
}

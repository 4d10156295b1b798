/*
 * Explains the scores and the order: for each selected object the terms of its score, and for
 * neighbours in the ranking the margin and the criteria on which they differ. The figures come
 * from score_terms and separation; the code here lays them out. selected is indexed by position in
 * the ranking, and a pair appears when either of its objects is selected. Text and Markdown share
 * the table and heading builders, while CSV and JSON write the values as separate fields.
 */
#include "tool/analysis/analysis.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/reports.h"

namespace {

// Needs upper + 1 to be a valid position, so the loops that call it stop at p + 1 < n. With only
// position 2 of five objects selected, the pairs (1, 2) and (2, 3) are shown.
bool pair_shown(const bool selected[MAX_OBJECTS], int upper) {
    return selected[upper] || selected[upper + 1];
}

// Label and number together for the tables; CSV writes only the label and JSON gives each its own
// key.
std::string rating_phrase(int rating) { return rating_text(rating) + " (" + std::to_string(rating) + ")"; }

Table terms_table(int position) {
    Table t{{"Criterion", "Priority", "Rating", "Term"}, {false, true, false, true}, {}};
    const Terms terms = score_terms(position);
    for (int i = 0; i < terms.count; ++i) {
        const Term& term = terms.term[i];
        t.rows.push_back({criterion_display_name(term.criterion), priority_text(term.weight),
                          rating_phrase(term.rating), signed_number(term.value)});
    }
    return t;
}

Table separation_table(const Separation& s) {
    Table t{{"Criterion", "Difference", "Terms"}, {false, true, false}, {}};
    for (int i = 0; i < s.count; ++i) {
        const Difference& d = s.difference[i];
        // The upper object's term comes first, in the same order as the names in the pair heading.
        t.rows.push_back({criterion_display_name(d.criterion), signed_number(d.value),
                          signed_number(d.upper_term) + " against " + signed_number(d.lower_term)});
    }
    return t;
}

std::string score_heading(int position) {
    return rank_text(position) + " " + object_display_name(position) + ": score " +
           std::to_string(object_score(objects[position]));
}

std::string pair_heading(int upper, const Separation& s) {
    // With a margin of 0 the scores don't explain the order, so the heading gives the place in the
    // file as the reason.
    if (s.margin == 0)
        return object_phrase(upper) + " is level with " + object_phrase(upper + 1) +
               " and stands first because it comes first in the file";
    return object_phrase(upper) + " is ahead of " + object_phrase(upper + 1) + " by " + std::to_string(s.margin);
}

constexpr const char* SAME_RATINGS = "They have the same rating on every criterion.";

void why_as_text(std::ostream& out, const bool selected[MAX_OBJECTS]) {
    const int n = count_objects(objects);
    if (n == 0) {
        out << "No objects.\n";
        return;
    }
    out << "Scores\n";
    for (int p = 0; p < n; ++p) {
        if (!selected[p]) continue;
        out << '\n';
        print_wrapped(out, score_heading(p), 0, 2);
        // Without criteria there are no terms to list, so a sentence takes the place of the table.
        if (count_criteria(criteria) == 0)
            out << "  No criteria, so every score is 0.\n";
        else
            print_text_table(out, terms_table(p), 2);
    }
    // The section heading waits for the first pair that is shown, so it never stands over nothing,
    // as it would with a single object.
    bool heading = false;
    for (int p = 0; p + 1 < n; ++p) {
        if (!pair_shown(selected, p)) continue;
        if (!heading) out << "\nNeighbouring ranks\n";
        heading = true;
        const Separation s = separation(p, p + 1);
        out << '\n';
        print_wrapped(out, pair_heading(p, s), 0, 2);
        // An empty list of differences would print a table without rows, so a sentence stands in
        // for it.
        if (s.count == 0)
            out << "  " << SAME_RATINGS << '\n';
        else
            print_text_table(out, separation_table(s), 2);
    }
}

void why_as_csv(std::ostream& out, const bool selected[MAX_OBJECTS]) {
    print_csv_row(out, {"Section", "Rank", "Object", "Score", "Other rank", "Other object", "Other score",
                        "Criterion", "Priority", "Rating", "Value"});
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        if (!selected[p]) continue;
        const Terms terms = score_terms(p);
        for (int i = 0; i < terms.count; ++i) {
            const Term& t = terms.term[i];
            std::vector<std::string> row{"term"};
            // Three fields for the object, then three blanks for Other rank to Other score, so
            // that Criterion to Value land in the same columns as in the pair rows.
            for (auto& f : object_fields(p)) row.push_back(f);
            for (auto f : {"", "", ""}) row.push_back(f);
            row.push_back(csv_text(criterion_display_name(t.criterion)));
            row.push_back(std::to_string(t.weight));
            row.push_back(rating_text(t.rating));
            row.push_back(std::to_string(t.value));
            print_csv_row(out, row);
        }
    }
    for (int p = 0; p + 1 < n; ++p) {
        if (!pair_shown(selected, p)) continue;
        // The six fields of both objects, kept apart because the margin row and each difference
        // row start with them; every row can then be read on its own.
        std::vector<std::string> pair;
        for (auto& f : object_fields(p)) pair.push_back(f);
        for (auto& f : object_fields(p + 1)) pair.push_back(f);
        const Separation s = separation(p, p + 1);
        std::vector<std::string> row{"margin"};
        row.insert(row.end(), pair.begin(), pair.end());
        // The margin belongs to no single criterion, so Criterion, Priority and Rating are blank
        // and the margin itself goes under Value.
        for (auto f : {"", "", ""}) row.push_back(f);
        row.push_back(std::to_string(s.margin));
        print_csv_row(out, row);
        for (int i = 0; i < s.count; ++i) {
            const Difference& d = s.difference[i];
            // Assigning drops the fields of the row before; appending to them would make each row
            // longer than the last.
            row = {"difference"};
            row.insert(row.end(), pair.begin(), pair.end());
            row.push_back(csv_text(criterion_display_name(d.criterion)));
            row.push_back(std::to_string(criteria[d.criterion].weight));
            // Rating is blank because each of the two objects has its own.
            row.push_back("");
            row.push_back(std::to_string(d.value));
            print_csv_row(out, row);
        }
    }
}

void why_as_json(std::ostream& out, const bool selected[MAX_OBJECTS]) {
    Json doc{{"objects", Json::array()}, {"neighbours", Json::array()}};
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        if (!selected[p]) continue;
        Json object = object_json(p);
        // Set before the loop, so an object without terms still gets an empty list.
        object["terms"] = Json::array();
        const Terms terms = score_terms(p);
        for (int i = 0; i < terms.count; ++i) {
            const Term& t = terms.term[i];
            object["terms"].push_back({{"criterion", criterion_display_name(t.criterion)},
                                       {"priority", t.weight},
                                       {"rating", t.rating},
                                       {"label", rating_text(t.rating)},
                                       {"value", t.value}});
        }
        doc["objects"].push_back(object);
    }
    for (int p = 0; p + 1 < n; ++p) {
        if (!pair_shown(selected, p)) continue;
        const Separation s = separation(p, p + 1);
        // Starts as an array, so a pair without differences gives [] and not null.
        Json differences = Json::array();
        for (int i = 0; i < s.count; ++i) {
            const Difference& d = s.difference[i];
            differences.push_back({{"criterion", criterion_display_name(d.criterion)},
                                   {"priority", int(criteria[d.criterion].weight)},
                                   {"upper_term", d.upper_term},
                                   {"lower_term", d.lower_term},
                                   {"value", d.value}});
        }
        doc["neighbours"].push_back(
            {{"upper", object_json(p)}, {"lower", object_json(p + 1)}, {"margin", s.margin}, {"differences", differences}});
    }
    out << doc.dump(2) << '\n';
}

void why_as_markdown(std::ostream& out, const bool selected[MAX_OBJECTS]) {
    const int n = count_objects(objects);
    out << "## Scores\n";
    for (int p = 0; p < n; ++p) {
        if (!selected[p]) continue;
        out << "\n### " << markdown_text(score_heading(p)) << "\n\n";
        print_markdown_table(out, terms_table(p));
    }
    // As in the text report, the heading is written only once a pair is shown.
    bool heading = false;
    for (int p = 0; p + 1 < n; ++p) {
        if (!pair_shown(selected, p)) continue;
        if (!heading) out << "\n## Neighbouring ranks\n";
        heading = true;
        const Separation s = separation(p, p + 1);
        out << "\n### " << markdown_text(pair_heading(p, s)) << "\n\n";
        if (s.count == 0)
            out << SAME_RATINGS << '\n';
        else
            print_markdown_table(out, separation_table(s));
    }
}

}  // namespace

// selected needs an entry for each position in use. Entries past the last object are not read: the
// object loops stop at n, and the pair loops at n - 1 because they look one position ahead.
void report_why(std::ostream& out, Format format, const bool selected[MAX_OBJECTS]) {
    switch (format) {
    case Format::text: why_as_text(out, selected); break;
    case Format::csv: why_as_csv(out, selected); break;
    case Format::json: why_as_json(out, selected); break;
    case Format::markdown: why_as_markdown(out, selected); break;
    }
}

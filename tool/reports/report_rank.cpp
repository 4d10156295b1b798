/*
 * Prints the criteria and the ranked objects as text, CSV, JSON or Markdown. The global criteria
 * and objects tables are read in place and printed in index order, so the objects must be scored
 * and sorted before report_rank is called. Text and Markdown first build Table values and hand
 * them to shared printers, while CSV and JSON walk the global tables themselves. Nothing is kept
 * between calls.
 */
#include <nlohmann/json.hpp>

#include "tool/analysis/analysis.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/reports.h"

namespace {

Table criteria_table() {
    Table t{{"Priority", "Criterion"}, {true, false}, {}};
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k) t.rows.push_back({priority_text(criteria[k].weight), criterion_display_name(k)});
    return t;
}

// One row per object, a column per criterion: the friendliest layout when
// it fits the terminal.
Table wide_ranking_table() {
    Table t{{"Rank", "Score", "Object"}, {false, true, false}, {}};
    const int c = count_criteria(criteria);
    // No right_aligned flags are added for these columns, so that list is shorter than the header
    // here.
    for (int k = 0; k < c; ++k) t.header.push_back(criterion_display_name(k));
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        std::vector<std::string> row{rank_text(p), std::to_string(object_score(objects[p])),
                                     object_display_name(p)};
        for (int k = 0; k < c; ++k) row.push_back(rating_text(objects[p].rating[k]));
        t.rows.push_back(row);
    }
    return t;
}

// The ratings of each object on lines of their own under its name, for
// data sets too wide for one row per object.
Table tall_ranking_table() {
    Table t{{"Rank", "Score", "Object"}, {false, true, false}, {}};
    const int c = count_criteria(criteria);
    // The widest criterion name as text_columns measures it, so that the ratings line up. Being
    // the maximum over the same names, it keeps the subtraction below from going negative: with a
    // widest name of 12 columns, a name of 4 gets 8 spaces of padding.
    int name_width = 0;
    for (int k = 0; k < c; ++k) name_width = std::max(name_width, text_columns(criterion_display_name(k)));
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        t.rows.push_back({rank_text(p), std::to_string(object_score(objects[p])), object_display_name(p)});
        for (int k = 0; k < c; ++k) {
            const std::string name = criterion_display_name(k);
            const std::string pad(size_t(name_width - text_columns(name)), ' ');
            t.rows.push_back({"", "", "  " + name + pad + "  " + rating_text(objects[p].rating[k])});
        }
    }
    return t;
}

void rank_as_text(std::ostream& out) {
    if (count_criteria(criteria) == 0) {
        out << "No criteria.\n";
    } else {
        out << "Criteria\n";
        print_text_table(out, criteria_table(), 2);
    }
    out << '\n';
    if (count_objects(objects) == 0) {
        out << "No objects.\n";
        return;
    }
    const Table wide = wide_ranking_table();
    // A table exactly TEXT_WIDTH wide still counts as fitting. The width is measured with the
    // indent of 0 it is printed with.
    print_text_table(out, text_table_width(wide, 0) <= TEXT_WIDTH ? wide : tall_ranking_table(), 0);
}

void rank_as_csv(std::ostream& out) {
    std::vector<std::string> header{"Rank", "Score", "Object"};
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k) header.push_back(csv_text(criterion_heading(k)));
    print_csv_row(out, header);
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        std::vector<std::string> row{rank_text(p), std::to_string(object_score(objects[p])),
                                     csv_text(object_display_name(p))};
        for (int k = 0; k < c; ++k) row.push_back(rating_text(objects[p].rating[k]));
        print_csv_row(out, row);
    }
}

void rank_as_json(std::ostream& out) {
    // Both arrays exist from the start, so data without criteria or objects gives [] and not a
    // missing key.
    Json doc{{"criteria", Json::array()}, {"objects", Json::array()}};
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k)
        doc["criteria"].push_back({{"name", criterion_display_name(k)}, {"priority", int(criteria[k].weight)}});
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        Json ratings = Json::array();
        for (int k = 0; k < c; ++k)
            ratings.push_back({{"criterion", criterion_display_name(k)},
                               {"rating", int(objects[p].rating[k])},
                               {"label", rating_text(objects[p].rating[k])}});
        Json object = object_json(p);
        object["ratings"] = ratings;
        doc["objects"].push_back(object);
    }
    // dump throws on a string that isn't valid UTF-8, so the names must be valid by the time they
    // are put in doc.
    out << doc.dump(2) << '\n';
}

void rank_as_markdown(std::ostream& out) {
    Table crit{{"Criterion", "Priority"}, {false, true}, {}};
    // Reuses the rows of the text report with the columns swapped, so the alignment flags above
    // are swapped too: {priority, name} becomes {name, priority}.
    for (const auto& row : criteria_table().rows) crit.rows.push_back({row[1], row[0]});
    out << "## Criteria\n\n";
    print_markdown_table(out, crit);
    out << "\n## Ranking\n\n";
    print_markdown_table(out, wide_ranking_table());
}

}  // namespace

void report_rank(std::ostream& out, Format format) {
    switch (format) {
    case Format::text: rank_as_text(out); break;
    case Format::csv: rank_as_csv(out); break;
    case Format::json: rank_as_json(out); break;
    case Format::markdown: rank_as_markdown(out); break;
    }
}

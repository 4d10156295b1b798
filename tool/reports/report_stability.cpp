/*
 * Reports how the ranking holds up when the priorities move: how many settings give each object
 * each rank, and the mean priorities under which an object comes first. The counts come ready in a
 * Stability, while names, scores and current priorities are read from the global tables, so both
 * must describe the same data in the same order. The number helpers and stability_verdict serve
 * other reports too, and the table builders feed the text and Markdown reports. When first_only is
 * set, only the counts for the first rank are read.
 */
#include "tool/reports/report_stability.h"

#include <cstdio>

#include "tool/analysis/analysis.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"

std::string grouped_number(uint64_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits from there on is a multiple of
        // three: 9765625 gets commas at i = 1 with six left and at i = 4 with three left, giving
        // 9,765,625. i > 0 stops a comma at the front of a number such as 625.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string share_text(uint64_t count, uint64_t total) {
    // Compared in whole numbers, before any rounding: 1 of 9,765,625 gives 1000 < 9765625 and so
    // "<0.1 %", where the format below would give 0.0 %. Exactly one in a thousand isn't below the
    // limit and prints as 0.1 %.
    if (count > 0 && count * 1000 < total) return "<0.1 %";
    // The mirror case: 9,999 of 10,000 gives 9999000 > 9990000 and so ">99.9 %" instead of 100.0
    // %, which is left for count == total.
    if (count < total && count * 1000 > total * 999) return ">99.9 %";
    char text[16];
    // A total of 0 gives 0.0 % instead of a division by zero.
    std::snprintf(text, sizeof text, "%.1f %%", total ? 100.0 * double(count) / double(total) : 0.0);
    return text;
}

// count must not be 0; the tables below skip objects that are never first. A sum of -30 over 10
// settings gives "-3.0", and the + flag puts a sign before positive means too.
std::string mean_priority_text(int64_t sum, uint64_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%+.1f", double(sum) / double(count));
    return text;
}

std::string range_text(const PriorityRange& range) {
    if (range.low == range.high) return priority_text(range.low);
    return priority_text(range.low) + " to " + priority_text(range.high);
}

int most_often_first(const Stability& s) {
    // Only a strictly higher count replaces best, so equals keep the earlier object. Without
    // objects the result is still 0, which is then no valid position, so callers test s.objects
    // first.
    int best = 0;
    for (int p = 1; p < s.objects; ++p)
        if (s.count[p][0] > s.count[best][0]) best = p;
    return best;
}

std::string stability_verdict(const Stability& s) {
    if (s.objects == 0) return "There are no objects.";
    // The object named need not be the one ranked first now: p is above 0 when another object wins
    // in more settings.
    const int p = most_often_first(s);
    return object_display_name(p) + " is first in " + share_text(s.count[p][0], s.settings) + " of the " +
           grouped_number(s.settings) + (s.settings == 1 ? " setting" : " settings") + " within " +
           steps_text(s.within) + " of your priorities.";
}

namespace {

// A fraction from 0 to 1. JSON writes it as it is and CSV multiplies it by 100: 1 setting of 4 is
// 0.25 in JSON and 25.0000 in CSV.
double share(uint64_t count, uint64_t total) { return total ? double(count) / double(total) : 0.0; }

Table criteria_table(const Stability& s) {
    Table t{{"Criterion", "Priority", "Settings span"}, {false, true, false}, {}};
    for (int k = 0; k < s.criteria; ++k)
        t.rows.push_back({criterion_display_name(k), priority_text(criteria[k].weight), range_text(s.range[k])});
    return t;
}

// One row for every rank an object takes in some setting.
Table acceptability_table(const Stability& s) {
    Table t{{"Now", "Object", "Rank", "Settings", "Share"}, {false, false, true, true, true}, {}};
    for (int p = 0; p < s.objects; ++p) {
        bool first_row = true;
        for (int r = 0; r < s.objects; ++r) {
            // Ranks never taken get no row. first_row, not r == 0, decides where the name goes,
            // since an object's first row may be for a later rank: one that takes ranks 2 and 4
            // has its name on the row for 2 and blanks on the row for 4.
            if (s.count[p][r] == 0) continue;
            t.rows.push_back({first_row ? rank_text(p) : "", first_row ? object_display_name(p) : "",
                              std::to_string(r + 1), grouped_number(s.count[p][r]),
                              share_text(s.count[p][r], s.settings)});
            first_row = false;
        }
    }
    return t;
}

// The first place alone: one row an object that is first somewhere.
Table first_table(const Stability& s) {
    Table t{{"Now", "Object", "First in", "Share"}, {false, false, true, true}, {}};
    for (int p = 0; p < s.objects; ++p)
        if (s.count[p][0] > 0)
            t.rows.push_back({rank_text(p), object_display_name(p), grouped_number(s.count[p][0]),
                              share_text(s.count[p][0], s.settings)});
    return t;
}

Table ranks_of(const Stability& s, int p) {
    Table t{{"Rank", "Settings", "Share"}, {true, true, true}, {}};
    for (int r = 0; r < s.objects; ++r)
        if (s.count[p][r] > 0)
            t.rows.push_back({std::to_string(r + 1), grouped_number(s.count[p][r]), share_text(s.count[p][r], s.settings)});
    return t;
}

Table wide_central_table(const Stability& s) {
    Table t{{"Object", "First in"}, {false, true}, {}};
    for (int k = 0; k < s.criteria; ++k) {
        t.header.push_back(criterion_display_name(k));
        t.right_aligned.push_back(true);
    }
    for (int p = 0; p < s.objects; ++p) {
        // The sums cover only the settings in which p is first, so without such a setting there is
        // nothing to divide by.
        if (s.count[p][0] == 0) continue;
        std::vector<std::string> row{object_display_name(p), grouped_number(s.count[p][0])};
        for (int k = 0; k < s.criteria; ++k) row.push_back(mean_priority_text(s.first_priority_sum[p][k], s.count[p][0]));
        t.rows.push_back(row);
    }
    return t;
}

Table tall_central_table(const Stability& s) {
    Table t{{"Object", "First in", "Mean priority"}, {false, true, true}, {}};
    for (int p = 0; p < s.objects; ++p) {
        if (s.count[p][0] == 0) continue;
        // The name row has no mean; the criteria follow indented below it, one row each, so the
        // table doesn't get another column with each criterion.
        t.rows.push_back({object_display_name(p), grouped_number(s.count[p][0]), ""});
        for (int k = 0; k < s.criteria; ++k)
            t.rows.push_back({"  " + criterion_display_name(k), "",
                              mean_priority_text(s.first_priority_sum[p][k], s.count[p][0])});
    }
    return t;
}

void rank_acceptability_as_text(std::ostream& out, const Stability& s);

void stability_as_text(std::ostream& out, const Stability& s) {
    print_wrapped(out, stability_verdict(s), 0, 0);
    out << '\n';
    print_wrapped(out, "Every setting of the priorities in which each keeps its sign and moves at most " +
                           steps_text(s.within) + " in size:",
                  0, 0);
    print_text_table(out, criteria_table(s), 2);
    if (s.first_only) {
        out << "\nFirst place: the settings in which each object is first\n";
        print_text_table(out, first_table(s), 2);
    } else {
        rank_acceptability_as_text(out, s);
    }
    out << "\nCentral priorities: the mean of each priority over the settings in which\nthe object is first\n";
    const Table central = wide_central_table(s);
    // The test uses the indent of 2 that the table is printed with; without it a table could pass
    // and still run past TEXT_WIDTH.
    print_text_table(out, text_table_width(central, 2) <= TEXT_WIDTH ? central : tall_central_table(s), 2);
}

void rank_acceptability_as_text(std::ostream& out, const Stability& s) {
    out << "\nRank acceptability: the settings that give each object each rank\n";
    const Table wide = acceptability_table(s);
    if (text_table_width(wide, 2) <= TEXT_WIDTH) {
        print_text_table(out, wide, 2);
    } else {
        // Long names: each on a line of its own above its ranks.
        for (int p = 0; p < s.objects; ++p) {
            print_wrapped(out, rank_text(p) + " " + object_display_name(p), 2, 4);
            print_text_table(out, ranks_of(s, p), 4);
        }
    }
}

void stability_as_csv(std::ostream& out, const Stability& s) {
    // Every row fills the same 13 columns, whatever its section, and leaves blank those that its
    // section doesn't use. Only the total row has Within.
    print_csv_row(out, {"Section", "Within", "Settings", "Now", "Object", "Score", "Rank", "Share", "Criterion",
                        "Priority", "Low", "High", "Mean priority"});
    print_csv_row(out, {"total", std::to_string(s.within), std::to_string(s.settings), "", "", "", "", "", "", "",
                        "", "", ""});
    for (int k = 0; k < s.criteria; ++k)
        print_csv_row(out, {"criterion", "", "", "", "", "", "", "", csv_text(criterion_display_name(k)),
                            std::to_string(criteria[k].weight), std::to_string(s.range[k].low),
                            std::to_string(s.range[k].high), ""});
    char text[32];
    // Counts of zero are written too, unlike in the text tables, so each object has s.objects
    // rows, or a single one for rank 1 under first_only.
    for (int p = 0; p < s.objects; ++p)
        for (int r = 0; r < (s.first_only ? 1 : s.objects); ++r) {
            std::snprintf(text, sizeof text, "%.4f", 100.0 * share(s.count[p][r], s.settings));
            print_csv_row(out, {s.first_only ? "first" : "rank", "", std::to_string(s.count[p][r]), rank_text(p),
                                csv_text(object_display_name(p)), std::to_string(object_score(objects[p])),
                                std::to_string(r + 1), text, "", "", "", "", ""});
        }
    for (int p = 0; p < s.objects; ++p) {
        // In the central rows Settings is the number of settings in which the object is first, the
        // divisor of the mean, which is why Rank is fixed at 1.
        if (s.count[p][0] == 0) continue;
        for (int k = 0; k < s.criteria; ++k) {
            std::snprintf(text, sizeof text, "%.4f", double(s.first_priority_sum[p][k]) / double(s.count[p][0]));
            print_csv_row(out, {"central", "", std::to_string(s.count[p][0]), rank_text(p),
                                csv_text(object_display_name(p)), std::to_string(object_score(objects[p])), "1", "",
                                csv_text(criterion_display_name(k)), "", "", "", text});
        }
    }
}

void stability_as_json(std::ostream& out, const Stability& s) {
    Json doc{{"within", s.within}, {"settings", s.settings}, {"first_only", s.first_only}, {"criteria", Json::array()},
             {"objects", Json::array()}, {"verdict", stability_verdict(s)}};
    for (int k = 0; k < s.criteria; ++k)
        doc["criteria"].push_back({{"name", criterion_display_name(k)},
                                   {"priority", int(criteria[k].weight)},
                                   {"low", s.range[k].low},
                                   {"high", s.range[k].high}});
    for (int p = 0; p < s.objects; ++p) {
        Json object = object_json(p);
        // The keys differ by mode, so a reader can tell a lone first place count from the full
        // list. In the lists, index r stands for rank r + 1.
        if (s.first_only) {
            object["first_settings"] = s.count[p][0];
            object["first_share"] = share(s.count[p][0], s.settings);
        } else {
            Json counts = Json::array(), shares = Json::array();
            for (int r = 0; r < s.objects; ++r) {
                counts.push_back(s.count[p][r]);
                shares.push_back(share(s.count[p][r], s.settings));
            }
            object["rank_settings"] = counts;
            object["rank_shares"] = shares;
        }
        // null marks an object that is never first; otherwise the means follow the order of the
        // criteria array.
        Json central = nullptr;
        if (s.count[p][0] > 0) {
            central = Json::array();
            for (int k = 0; k < s.criteria; ++k)
                central.push_back(double(s.first_priority_sum[p][k]) / double(s.count[p][0]));
        }
        object["central_priorities"] = central;
        doc["objects"].push_back(object);
    }
    if (s.objects > 0) doc["most_often_first"] = object_json(most_often_first(s));
    out << doc.dump(2) << '\n';
}

void rank_acceptability_as_markdown(std::ostream& out, const Stability& s);

void stability_as_markdown(std::ostream& out, const Stability& s) {
    out << "## Rank stability\n\n" << markdown_text(stability_verdict(s)) << "\n\n";
    out << "Every setting of the priorities in which each keeps its sign and moves at most "
        << steps_text(s.within) << " in size:\n\n";
    print_markdown_table(out, criteria_table(s));
    if (s.first_only) {
        out << "\n### First place\n\n";
        print_markdown_table(out, first_table(s));
    } else {
        rank_acceptability_as_markdown(out, s);
    }
    out << "\n### Central priorities\n\nThe mean of each priority over the settings in which the object is first.\n\n";
    print_markdown_table(out, wide_central_table(s));
}

void rank_acceptability_as_markdown(std::ostream& out, const Stability& s) {
    out << "\n### Rank acceptability\n\n";
    Table t{{"Now", "Object"}, {false, false}, {}};
    // One column for each rank, so unlike in the text table a rank never taken shows up, as "0.0 %
    // (0)".
    for (int r = 0; r < s.objects; ++r) {
        t.header.push_back("Rank " + std::to_string(r + 1));
        t.right_aligned.push_back(true);
    }
    for (int p = 0; p < s.objects; ++p) {
        std::vector<std::string> row{rank_text(p), object_display_name(p)};
        for (int r = 0; r < s.objects; ++r)
            row.push_back(share_text(s.count[p][r], s.settings) + " (" + grouped_number(s.count[p][r]) + ")");
        t.rows.push_back(row);
    }
    print_markdown_table(out, t);
}

}  // namespace

void report_stability(std::ostream& out, Format format, const Stability& s) {
    switch (format) {
    case Format::text: stability_as_text(out, s); break;
    case Format::csv: stability_as_csv(out, s); break;
    case Format::json: stability_as_json(out, s); break;
    case Format::markdown: stability_as_markdown(out, s); break;
    }
}

/*
 * Describes one object, found by its place in the ranking, as a phrase, CSV fields or JSON, so
 * that reports word it alike. The global tables must be loaded and ranked first.
 */
#include "tool/reports/report_common.h"

#include "model/tables.h"
#include "tool/analysis/analysis.h"
#include "tool/reports/formats.h"
#include "tool/reports/names.h"

std::string object_phrase(int position) {
    return rank_text(position) + " " + object_display_name(position) + " (" +
           std::to_string(object_score(objects[position])) + ")";
}

std::vector<std::string> object_fields(int position) {
    return {rank_text(position), csv_text(object_display_name(position)),
            std::to_string(object_score(objects[position]))};
}

Json object_json(int position) {
    // Positions count from 0 inside and from 1 in the output; rank is separate because objects can
    // tie.
    return Json{{"position", position + 1},
                {"rank", rank_at(position)},
                {"tied", tied_at(position)},
                {"name", object_display_name(position)},
                {"score", object_score(objects[position])}};
}

std::string criterion_heading(int slot) {
    return criterion_display_name(slot) + " (" + priority_text(criteria[slot].weight) + ")";
}

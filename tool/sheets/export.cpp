/*
 * Writes the global tables as a heading row and one row per object. Both loops take the criteria
 * in index order, so each rating stands under its own heading. Nothing is sorted here; rows keep
 * the order of the objects array.
 */
#include "tool/sheets/export.h"

#include <string>
#include <vector>

#include "model/tables.h"
#include "tool/reports/formats.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"

void export_csv(std::ostream& out, RatingStyle style, bool byte_order_mark) {
    // Must precede the heading; read_csv drops it again.
    if (byte_order_mark) out << "\xEF\xBB\xBF";
    const int c = count_criteria(criteria);
    std::vector<std::string> header{csv_text("Object")};
    for (int k = 0; k < c; ++k) header.push_back(csv_text(criterion_heading(k)));
    print_csv_row(out, header);
    const int n = count_objects(objects);
    for (int p = 0; p < n; ++p) {
        std::vector<std::string> row{csv_text(object_display_name(p))};
        for (int k = 0; k < c; ++k) {
            const int r = objects[p].rating[k];
            row.push_back(style == RatingStyle::labels ? rating_text(r) : std::to_string(r));
        }
        print_csv_row(out, row);
    }
}

// Building a data set from a CSV sheet: a heading row of "Object" and one
// column per criterion named with its priority, such as "Price (-3)", then
// one row per object with a rating on each criterion, 1 to 5 or a label.
#pragma once

#include <string_view>
#include <vector>

#include "tool/sheets/csv_reader.h"

// Fills the global tables from the sheet, scored and ranked, with names
// blank-padded as the line editor leaves them. Returns false when the
// sheet breaks any rule, with every problem found at its line and column;
// the tables are then unspecified.
bool import_tables(std::string_view csv, std::vector<Problem>& problems);

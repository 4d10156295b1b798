// Writing a data set as a CSV sheet that import reads back.
#pragma once

#include <ostream>

enum class RatingStyle { labels, numbers };

// The global tables, in ranking order, as CSV: the heading row "Object"
// and one "Name (+5)" per criterion, then one row per object; CR LF line
// ends. `byte_order_mark` helps spreadsheets that guess the character set.
void export_csv(std::ostream& out, RatingStyle style, bool byte_order_mark);

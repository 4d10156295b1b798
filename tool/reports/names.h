// Names as the tool prints them: code page 437 bytes turned into UTF-8
// glyphs, so that no byte of a name can act on a terminal or a file format.
#pragma once

#include <string>
#include <string_view>

// The name held in a fixed field of `width` characters (it ends at the
// first NUL), as UTF-8 without its trailing blanks.
std::string display_name(const char* field, int width);

std::string criterion_display_name(int slot);
std::string object_display_name(int position);

// Columns that the UTF-8 text takes on a terminal: every code page 437
// glyph is one column wide, so this counts code points.
int text_columns(std::string_view utf8);

// A signed priority as the user sees it: "+5", "-3".
std::string priority_text(int weight);

// The rating label without its padding: "Very high", "Low".
std::string rating_text(int rating);

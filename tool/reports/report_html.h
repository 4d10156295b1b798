// The decision record: one self-contained HTML page with the criteria, the
// ranking, what makes up each score, how sure the winner is and the
// smallest changes that would alter the ranking. Inline CSS and SVG only:
// no script, no font or file from elsewhere.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "tool/analysis/stability.h"

// Text with & < > " ' escaped, for element content and attribute values.
std::string html_text(std::string_view utf8);

// Bytes of unknown encoding (a file name) as UTF-8 without control
// characters: invalid sequences and controls become U+FFFD, and the
// controls that reorder a line show as their code points ("[U+202E]").
std::string clean_utf8(std::string_view bytes);

// The style sheet of the page, which the group's page shares.
const char* report_style();

// Chart geometry both pages share: a row per object or criterion, its name
// above its bar.
constexpr int CHART_WIDTH = 760;
constexpr int CHART_LEFT = 10;
constexpr int ROW_HEIGHT = 40;
constexpr int BAR_TOP = 17;
constexpr int BAR_HEIGHT = 18;

// Opens an SVG chart of `rows` rows with `margin` pixels below them, its
// title and description there for screen readers.
void chart_start(std::ostream& out, const char* id, int rows, int margin, const std::string& title,
                 const std::string& desc);
// The name over row `row`'s bar.
void row_label(std::ostream& out, int row, const std::string& text);

// Rank 1 darkest, then lighter: a blue ramp over as many ranks as there
// are; dark_rank when white text reads better on it.
std::string rank_colour(int rank, int ranks);
bool dark_rank(int rank, int ranks);
// A coordinate or a share with one decimal.
std::string number(double value);
// Row `row`'s stability bar: the whole bar all `settings`, split by the
// settings in which the object takes each rank (count[r] for rank r + 1),
// each piece titled, wide ones labelled with their share.
void share_bar(std::ostream& out, int row, const uint64_t count[MAX_OBJECTS], int ranks, uint64_t settings);
// Closes the chart of share bars, with its caption and the ranks' legend.
void share_chart_end(std::ostream& out, int ranks);

// Draws from the global tables after score_and_sort and from `s`, their
// stability. `file_name` names the data file in the heading.
void report_html(std::ostream& out, const std::string& file_name, const Stability& s);

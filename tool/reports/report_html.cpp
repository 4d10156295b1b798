/*
 * Turns the current ranking and a finished stability analysis into one HTML page with inline
 * styles and SVG charts, written straight to a stream. report_html drives it: it writes the head,
 * then calls one section function after another, each of which opens and closes its own section
 * element. Names, priorities, ratings and scores come from the shared objects and criteria arrays,
 * while the counts of settings come from the Stability passed in. The two are joined by position
 * alone, so the arrays must still be in the order the analysis used. Display names pass through
 * html_text before they reach the markup.
 */
#include "tool/reports/report_html.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "tool/analysis/analysis.h"
#include "tool/reports/names.h"
#include "tool/reports/report_common.h"
#include "tool/reports/report_stability.h"
#include "tool/reports/reports.h"
#include "tool/analysis/sensitivity.h"

// Works byte by byte, which is sound for UTF-8 because the five characters replaced are ASCII and
// cannot occur inside a longer sequence. Escape a text once: a second pass would turn "&lt;" into
// "&amp;lt;". Both kinds of quote are covered, so the result also fits inside an attribute value.
std::string html_text(std::string_view utf8) {
    std::string text;
    for (const char c : utf8) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        case '\'': text += "&#39;"; break;
        default: text += c;
        }
    }
    return text;
}

namespace {

// Takes the place of each byte that clean_utf8 drops, so a damaged name still shows that something
// was there.
constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

// Makes arbitrary bytes fit to show as one line of text: tabs and line breaks count as controls
// here and are replaced too. The result is not yet escaped for HTML, so html_text has to follow.
std::string clean_utf8(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        // Set before decoding so that the control test below reads a defined value even when
        // nothing could be decoded.
        char32_t u = 0;
        const size_t length = utf8_decode(bytes, u);
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);  // C0, DEL and C1
        // Length 0 means no character could be decoded here. Dropping a single byte keeps the loop
        // moving and lets decoding pick up again at the next one.
        if (length == 0 || control) {
            text += REPLACEMENT;
            bytes.remove_prefix(1);
        } else if (reorders_text(u)) {
            // Shown as what it is, so that it cannot turn the line round.
            char code[16];
            // The longest code point, 10FFFF, gives "[U+10FFFF]", ten characters and the
            // terminator, so 16 bytes are enough. U+202E, for instance, comes out as "[U+202E]".
            std::snprintf(code, sizeof code, "[U+%04X]", unsigned(u));
            text += code;
            bytes.remove_prefix(length);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

namespace {

// One colour per criterion slot, told apart in colour and in grey.
constexpr const char* CRITERION_COLOUR[MAX_CRITERIA] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                                        "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

// Position counts from 0 in ranking order. The result is already escaped and goes into markup as
// it is; the same holds for criterion_of.
std::string name_of(int position) { return html_text(object_display_name(position)); }
std::string criterion_of(int slot) { return html_text(criterion_display_name(slot)); }

// Goes into the style element unescaped. The print-color-adjust rule matters for the legends:
// swatches are plain background colours, which browsers tend to leave out when printing.
constexpr const char* STYLE = R"(
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
       color: #1d1d1f; margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.25em; margin-top: 1.8em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.6em 0 1em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.55em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
.swatch { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 0.4em; vertical-align: -0.1em;
          border: 1px solid #555; }
.verdict { font-size: 1.1em; font-weight: 600; }
.file { color: #555; }
figure { margin: 0.8em 0; }
figcaption { color: #444; font-size: 0.92em; }
svg { max-width: 100%; height: auto; }
svg text { font-family: system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif; }
.legend { list-style: none; padding: 0; margin: 0.3em 0; }
.legend li { display: inline-block; margin-right: 1.2em; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@media print {
  body { margin: 0; max-width: none; font-size: 11pt; }
  section, figure, table { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)";

}  // namespace

// Gives code outside this file the same style sheet, since STYLE itself is local to it. The
// pointer stays valid for the whole run.
const char* report_style() { return STYLE; }


// Rank 1 darkest, then lighter: a blue ramp over as many ranks as there are.
std::string rank_colour(int rank, int ranks) {
    // Runs from 0 for rank 1 to 1 for the last rank; a single rank takes 0, which avoids dividing
    // by zero. Rank must lie in 1 to ranks, or the mixed channels leave the two end colours.
    const double t = ranks > 1 ? double(rank - 1) / double(ranks - 1) : 0.0;
    // Adding 0.5 before the cut to int rounds to the nearest value. Rank 2 of 3 has t = 0.5, so
    // red is 8 + 214 * 0.5 + 0.5 = 115.5, cut to 115, and the whole colour is "#738eb1".
    const auto mix = [&](int dark, int light) { return int(dark + (light - dark) * t + 0.5); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", mix(0x08, 0xde), mix(0x30, 0xeb), mix(0x6b, 0xf7));
    return text;
}

// Uses the same fraction as rank_colour to decide between white and black lettering on a piece. Of
// 4 ranks, 1 and 2 are dark (0 and 1/3); of 3 ranks, rank 2 sits at exactly 0.5 and already counts
// as light. Change the ramp and this limit needs another look.
bool dark_rank(int rank, int ranks) { return ranks <= 1 || double(rank - 1) / double(ranks - 1) < 0.5; }

// One decimal is enough for SVG coordinates, and formatting here leaves the stream's own precision
// setting untouched.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Draws one object's stacked bar, where count[r] is the number of settings that give it rank r +
// 1. The bar fills its full width when the counts add up to settings. The ranks value must be the
// one given to share_chart_end, or the legend colours will not match the pieces.
void share_bar(std::ostream& out, int row, const uint64_t count[MAX_OBJECTS], int ranks, uint64_t settings) {
    const double area = CHART_WIDTH - 2 * CHART_LEFT;
    const int y = row * ROW_HEIGHT + BAR_TOP;
    uint64_t before = 0;
    for (int r = 0; r < ranks; ++r) {
        // Ranks never taken get no rectangle. With counts 3, 0, 1 out of 4 settings, rank 1 covers
        // 0 to 3/4 of the width and rank 3 covers 3/4 to 1. The skip also means the division below
        // is not reached when all counts are zero.
        if (count[r] == 0) continue;
        // From cumulative counts, so that the pieces meet and fill the bar exactly.
        const double x0 = CHART_LEFT + area * double(before) / double(settings);
        before += count[r];
        const double x1 = CHART_LEFT + area * double(before) / double(settings);
        out << "<rect class=\"share\" data-object=\"" << row << "\" data-rank=\"" << r + 1 << "\" data-settings=\""
            << count[r] << "\" x=\"" << number(x0) << "\" y=\"" << y << "\" width=\"" << number(x1 - x0)
            << "\" height=\"" << BAR_HEIGHT << "\" fill=\"" << rank_colour(r + 1, ranks) << "\"><title>Rank " << r + 1
            << ": " << grouped_number(count[r]) << " settings, " << html_text(share_text(count[r], settings))
            << "</title></rect>\n";
        // Narrower pieces have no room for the percentage inside; their figures remain in the
        // title written above.
        if (x1 - x0 >= 44)
            out << "<text x=\"" << number((x0 + x1) / 2) << "\" y=\"" << y + 13
                << "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" << (dark_rank(r + 1, ranks) ? "#fff" : "#000")
                << "\">" << html_text(share_text(count[r], settings)) << "</text>\n";
    }
}

// Closes the svg that chart_start opened and also the figure, which the caller has to open itself
// before chart_start. The legend follows outside the figure.
void share_chart_end(std::ostream& out, int ranks) {
    out << "</svg>\n<figcaption>Share of the settings in which each object takes each rank.</figcaption>\n</figure>\n";
    out << "<ul class=\"legend\">\n";
    for (int r = 1; r <= ranks; ++r)
        out << "<li><span class=\"swatch\" style=\"background:" << rank_colour(r, ranks) << "\"></span>Rank " << r
            << "</li>\n";
    out << "</ul>\n";
}

// Leaves the svg element open for the caller to fill and close. Title and desc are written as
// markup, so any text in them must be escaped beforehand. The id has to be unique on the page
// because the ids of title and desc are built from it, and aria-labelledby points to those.
void chart_start(std::ostream& out, const char* id, int rows, int margin, const std::string& title,
                 const std::string& desc) {
    // The viewBox repeats width and height, so one unit is one pixel at full size and the drawing
    // scales as a whole when the style sheet narrows it.
    const int height = rows * ROW_HEIGHT + margin;
    out << "<svg id=\"" << id << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << CHART_WIDTH << "\" height=\""
        << height << "\" viewBox=\"0 0 " << CHART_WIDTH << ' ' << height << "\" role=\"img\" aria-labelledby=\""
        << id << "-title " << id << "-desc\">\n<title id=\"" << id << "-title\">" << title << "</title>\n<desc id=\""
        << id << "-desc\">" << desc << "</desc>\n";
}

// The text must already be escaped. The y value is the baseline of the letters, 13 units below the
// top of the row, in the same row grid that the bars use.
void row_label(std::ostream& out, int row, const std::string& text) {
    out << "<text x=\"" << CHART_LEFT << "\" y=\"" << row * ROW_HEIGHT + 13 << "\" font-size=\"13\">" << text
        << "</text>\n";
}

namespace {

void criteria_section(std::ostream& out) {
    const int c = count_criteria(criteria);
    out << "<section id=\"criteria\">\n<h2>Criteria and priorities</h2>\n";
    out << "<table id=\"criteria-table\">\n<thead><tr><th>Criterion</th><th class=\"n\">Priority</th></tr></thead>\n<tbody>\n";
    // The slot number picks the colour here, in the contribution bars and in their legend, so a
    // criterion looks the same throughout the page.
    for (int k = 0; k < c; ++k)
        out << "<tr><td><span class=\"swatch\" style=\"background:" << CRITERION_COLOUR[k] << "\"></span>"
            << criterion_of(k) << "</td><td class=\"n\">" << priority_text(criteria[k].weight) << "</td></tr>\n";
    out << "</tbody>\n</table>\n</section>\n";
}

// Nothing is sorted here: the order of the objects array is taken as the ranking, so it must be
// ranked before the report is written.
void ranking_section(std::ostream& out) {
    const int c = count_criteria(criteria);
    const int n = count_objects(objects);
    out << "<section id=\"ranking\">\n<h2>Ranking</h2>\n";
    out << "<p>Each score is the sum of rating &#215; priority over the criteria (ratings from Very low = 1 to "
           "Very high = 5). Equal scores keep their order in the file.</p>\n";
    out << "<table id=\"ranking-table\">\n<thead><tr><th>Rank</th><th>Object</th><th class=\"n\">Score</th>";
    for (int k = 0; k < c; ++k) out << "<th>" << criterion_of(k) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < n; ++p) {
        out << "<tr><td>" << rank_text(p) << "</td><td>" << name_of(p) << "</td><td class=\"n\">"
            << object_score(objects[p]) << "</td>";
        for (int k = 0; k < c; ++k) out << "<td>" << html_text(rating_text(objects[p].rating[k])) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// Where zero sits on the contribution chart and how wide one point is: the
// largest positive and negative sums of terms fill the chart between them.
struct TermScale {
    // The x coordinate of zero in chart units, already including the left margin.
    double zero;
    // Chart units for one point of score, the same for all bars so that their lengths can be
    // compared.
    double per_point;
};

// The two extremes may come from different objects. If one has terms +6 and -2 and another +3 and
// -5, the chart must span 6 points right and 5 left, 11 in all, and zero sits 5 points in from the
// left margin.
TermScale term_scale(int n, int c) {
    int most_positive = 0, most_negative = 0;
    for (int p = 0; p < n; ++p) {
        int positive = 0, negative = 0;
        for (int k = 0; k < c; ++k) {
            // The conditional below selects which sum to add to. A zero term lands in the negative
            // sum, where it changes nothing.
            const int term = objects[p].rating[k] * criteria[k].weight;
            (term > 0 ? positive : negative) += term;
        }
        most_positive = std::max(most_positive, positive);
        most_negative = std::max(most_negative, -negative);
    }
    // Room on the right for the score written after the bar.
    const double area = CHART_WIDTH - CHART_LEFT - 60;
    // When all terms are zero the span would be 0; taking at least 1 keeps the division valid.
    const double per_point = area / double(std::max(1, most_positive + most_negative));
    return {CHART_LEFT + most_negative * per_point, per_point};
}

// One object's bar: its terms, positive ones right of zero and negative
// ones left, then its score after the bar.
void contribution_bar(std::ostream& out, int p, int c, TermScale scale) {
    row_label(out, p, html_text(rank_text(p)) + " " + name_of(p));
    const int y = p * ROW_HEIGHT + BAR_TOP;
    // The two outer edges of the bar so far. Pieces are stacked outward from zero in criterion
    // order: terms +6, -2, +4 cover 0 to 6, then -2 to 0, then 6 to 10, measured in points.
    double right = scale.zero, left = scale.zero;
    for (int k = 0; k < c; ++k) {
        const int rating = objects[p].rating[k];
        const int term = rating * criteria[k].weight;
        const double width = std::abs(term) * scale.per_point;
        double x;
        // A rectangle is placed by its left edge. A positive piece therefore starts at the old
        // right edge, while for a negative one the left edge moves first and then gives the
        // position. A zero term takes the second branch and becomes a piece without width.
        if (term > 0) {
            x = right;
            right += width;
        } else {
            left -= width;
            x = left;
        }
        out << "<rect class=\"term\" data-object=\"" << p << "\" data-criterion=\"" << k << "\" data-term=\""
            << term << "\" x=\"" << number(x) << "\" y=\"" << y << "\" width=\"" << number(width)
            << "\" height=\"" << BAR_HEIGHT << "\" fill=\"" << CRITERION_COLOUR[k]
            << "\" stroke=\"#fff\" stroke-width=\"0.5\"><title>" << criterion_of(k) << ": " << rating << " × "
            << priority_text(criteria[k].weight) << " = " << signed_number(term) << "</title></rect>\n";
    }
    // Placed after the positive pieces, or just right of zero if there are none. The 60 units that
    // term_scale keeps free leave room for it beside the longest bar.
    out << "<text class=\"score\" data-object=\"" << p << "\" x=\"" << number(right + 5) << "\" y=\""
        << y + 14 << "\" font-size=\"13\" font-weight=\"bold\">" << object_score(objects[p]) << "</text>\n";
}

// Expects at least one object and one criterion; contribution_section turns the empty cases away
// first.
void contribution_chart(std::ostream& out, int n, int c) {
    const TermScale scale = term_scale(n, c);
    out << "<figure>\n";
    chart_start(out, "contribution-chart", n, 10, "What makes up each score",
                "One bar per object in ranking order, split into its terms rating times priority, one colour per "
                "criterion: positive terms right of zero, negative terms left. The table below gives the same "
                "figures.");
    for (int p = 0; p < n; ++p) contribution_bar(out, p, c, scale);
    // SVG paints in document order, so drawing the zero line after the bars keeps it visible on
    // top of them.
    out << "<line x1=\"" << number(scale.zero) << "\" y1=\"0\" x2=\"" << number(scale.zero) << "\" y2=\""
        << n * ROW_HEIGHT + 5 << "\" stroke=\"#000\" stroke-width=\"1\"/>\n</svg>\n";
    out << "<figcaption>Terms rating &#215; priority per criterion; the score is written at the end of each bar."
           "</figcaption>\n</figure>\n";
}

// The colours of the chart, then the same figures as a table.
void contribution_legend_and_table(std::ostream& out, int n, int c) {
    out << "<ul class=\"legend\">\n";
    for (int k = 0; k < c; ++k)
        out << "<li><span class=\"swatch\" style=\"background:" << CRITERION_COLOUR[k] << "\"></span>"
            << criterion_of(k) << " (" << priority_text(criteria[k].weight) << ")</li>\n";
    out << "</ul>\n<table id=\"contribution-table\">\n<thead><tr><th>Object</th><th class=\"n\">Score</th>";
    for (int k = 0; k < c; ++k) out << "<th class=\"n\">" << criterion_of(k) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < n; ++p) {
        out << "<tr><td>" << name_of(p) << "</td><td class=\"n\">" << object_score(objects[p]) << "</td>";
        // The same product as in contribution_bar, so the cells of a row add up to the total
        // length right of zero minus that left of it.
        for (int k = 0; k < c; ++k)
            out << "<td class=\"n\">" << signed_number(objects[p].rating[k] * criteria[k].weight) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void contribution_section(std::ostream& out) {
    const int c = count_criteria(criteria);
    const int n = count_objects(objects);
    out << "<section id=\"contributions\">\n<h2>What makes up each score</h2>\n";
    // This early way out has to close the section itself, since the closing tag at the end is then
    // not reached.
    if (n == 0 || c == 0) {
        out << "<p>There is nothing to chart.</p>\n</section>\n";
        return;
    }
    contribution_chart(out, n, c);
    contribution_legend_and_table(out, n, c);
    out << "</section>\n";
}

// Gives the lowest place any object reaches, counted from 1, or 0 if all counts are zero. Gaps do
// not shorten it: counts at r = 0 and r = 2 alone give 3, because rank colours go by rank number.
int ranks_taken(const Stability& s) {
    int ranks = 0;
    for (int p = 0; p < s.objects; ++p)
        for (int r = 0; r < s.objects; ++r)
            if (s.count[p][r] > 0) ranks = std::max(ranks, r + 1);
    return ranks;
}

void stability_chart(std::ostream& out, const Stability& s) {
    const int n = s.objects;
    // Found once for the whole chart, so that a given rank has the same colour in all bars and in
    // the legend.
    const int ranks = ranks_taken(s);
    out << "<figure>\n";
    chart_start(out, "stability-chart", n, 10, "How often each object takes each rank",
                "One bar per object in ranking order, the whole bar being all " + grouped_number(s.settings) +
                    " settings, split by the share of settings in which the object takes rank 1, 2, 3 and so on. "
                    "The table below gives the same figures.");
    for (int p = 0; p < n; ++p) {
        row_label(out, p, html_text(rank_text(p)) + " " + name_of(p));
        share_bar(out, p, s.count[p], ranks, s.settings);
    }
    share_chart_end(out, ranks);
}

// Row p takes its figures from s and its name from the objects array, and likewise for criterion k
// and its priority. If either array were reordered or edited after the analysis, the figures would
// stand beside the wrong names without any sign of it.
void stability_section(std::ostream& out, const Stability& s) {
    out << "<section id=\"stability\">\n<h2>How sure is the winner</h2>\n";
    if (s.objects == 0) {
        out << "<p>There are no objects.</p>\n</section>\n";
        return;
    }
    out << "<p class=\"verdict\">" << html_text(stability_verdict(s)) << "</p>\n";
    out << "<p>Every setting of the priorities in which each keeps its sign and moves at most "
        << steps_text(s.within) << " in size was tried once: " << grouped_number(s.settings)
        << (s.settings == 1 ? " setting" : " settings") << ", each ranked as the program ranks.</p>\n";
    out << "<table id=\"span-table\">\n<thead><tr><th>Criterion</th><th class=\"n\">Priority</th><th>Settings "
           "span</th></tr></thead>\n<tbody>\n";
    for (int k = 0; k < s.criteria; ++k)
        out << "<tr><td>" << criterion_of(k) << "</td><td class=\"n\">" << priority_text(criteria[k].weight)
            << "</td><td>" << range_text(s.range[k]) << "</td></tr>\n";
    out << "</tbody>\n</table>\n";
    stability_chart(out, s);
    out << "<h3>Rank acceptability</h3>\n<table id=\"stability-table\">\n<thead><tr><th>Now</th><th>Object</th>";
    // One column per object, even for ranks that nobody takes, so the table is square and shows
    // the zeros that the chart leaves out.
    for (int r = 0; r < s.objects; ++r) out << "<th class=\"n\">Rank " << r + 1 << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < s.objects; ++p) {
        out << "<tr><td>" << rank_text(p) << "</td><td>" << name_of(p) << "</td>";
        // The attribute holds the plain count for programs that read the page, while the cell
        // shows the share and the grouped count.
        for (int r = 0; r < s.objects; ++r)
            out << "<td class=\"n\" data-settings=\"" << s.count[p][r] << "\">"
                << html_text(share_text(s.count[p][r], s.settings)) << "<br>" << grouped_number(s.count[p][r])
                << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
    out << "<h3>Central priorities</h3>\n<p>The mean of each priority over the settings in which the object is "
           "first: the kind of priorities under which it wins.</p>\n";
    out << "<table id=\"central-table\">\n<thead><tr><th>Object</th><th class=\"n\">First in</th>";
    for (int k = 0; k < s.criteria; ++k) out << "<th class=\"n\">" << criterion_of(k) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < s.objects; ++p) {
        // An object that is never first has no settings to average over, so it gets no row. For
        // the others the mean is sum over count: a sum of 30 over 12 settings is a mean of 2.5.
        if (s.count[p][0] == 0) continue;
        out << "<tr><td>" << name_of(p) << "</td><td class=\"n\">" << grouped_number(s.count[p][0]) << "</td>";
        for (int k = 0; k < s.criteria; ++k)
            out << "<td class=\"n\">" << mean_priority_text(s.first_priority_sum[p][k], s.count[p][0]) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// Takes plain text and escapes it here, unlike row_label. Passing something from name_of would
// escape it twice.
void sensitivity_row(std::ostream& out, const std::string& what, const Change& priority, const Change& rating) {
    out << "<tr><td>" << html_text(what) << "</td><td>" << html_text(change_phrase(priority)) << "</td><td>"
        << html_text(change_phrase(rating)) << "</td></tr>\n";
}

void sensitivity_section(std::ostream& out) {
    const int n = count_objects(objects);
    out << "<section id=\"sensitivity\">\n<h2>The smallest single changes</h2>\n";
    // Guards the calls below, which need a second object to overtake the first.
    if (n < 2) {
        out << "<p>There is no other object to change places with.</p>\n</section>\n";
        return;
    }
    out << "<p>The smallest change of one priority, or of one rating, that puts another object first, and that "
           "swaps each pair of neighbouring ranks. A change that only makes two scores equal swaps nothing: "
           "equal scores keep their order.</p>\n";
    out << "<table id=\"sensitivity-table\">\n<thead><tr><th>What changes</th><th>Priority change</th><th>Rating "
           "change</th></tr></thead>\n<tbody>\n";
    // Position 0 is the winner; the upset functions look for the smallest change that puts another
    // object in its place.
    sensitivity_row(out, "Winner: " + object_phrase(0), smallest_priority_upset(), smallest_rating_upset());
    // Neighbouring pairs, so n objects give n - 1 rows: with 3 objects, 0 over 1 and 1 over 2.
    for (int p = 0; p + 1 < n; ++p)
        sensitivity_row(out, object_phrase(p) + " over " + object_phrase(p + 1), smallest_priority_swap(p, p + 1),
                        smallest_rating_swap(p, p + 1));
    out << "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Writes the complete document, from doctype to closing tag, so the stream should hold nothing
// else. An empty list of objects still gives a whole page, in which the sections show short notes
// or tables without rows.
void report_html(std::ostream& out, const std::string& file_name, const Stability& s) {
    // Cleaning comes first because a file name may hold bytes that are not valid UTF-8, while the
    // page declares that encoding. Escaping then makes the result fit for both the title and the
    // header.
    const std::string name = html_text(clean_utf8(file_name));
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Decision record: "
        << name << "</title>\n<style>" << STYLE << "</style>\n</head>\n<body>\n";
    out << "<header>\n<h1>Decision record</h1>\n<p class=\"file\">Data file: " << name << "</p>\n";
    // With no objects there is no first entry to name, so the line is left out.
    if (count_objects(objects) > 0)
        out << "<p class=\"verdict\">Rank 1: " << name_of(0) << ", score " << object_score(objects[0]) << ".</p>\n";
    out << "</header>\n<main>\n";
    criteria_section(out);
    ranking_section(out);
    contribution_section(out);
    stability_section(out, s);
    sensitivity_section(out);
    out << "</main>\n<footer><p class=\"file\">Written by siftsort-tool report.</p></footer>\n</body>\n</html>\n";
}

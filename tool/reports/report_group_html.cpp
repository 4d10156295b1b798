// The group's page: the same look as the decision record, inline CSS and
// SVG only, each chart followed by a table of its figures.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tool/reports/names.h"
#include "tool/reports/report_group.h"
#include "tool/reports/report_html.h"
#include "tool/reports/report_stability.h"

namespace {

// A mark per member: ten colours, then each again in another shape, so
// that up to 40 members are told apart; each chart's table tells them
// apart for certain.
constexpr const char* MEMBER_COLOUR[10] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                           "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};
// Both the switch in member_mark and the class list in member_swatch depend on this count. A
// further shape needs its own case, closing tag and class, or the chart and its legend would
// disagree.
constexpr int MEMBER_SHAPES = 4;  // circle, square, diamond, triangle

// Members ten apart share a colour: 3, 13 and 23 all take the fourth one, and their shapes then
// tell them apart.
const char* member_colour(int m) { return MEMBER_COLOUR[m % 10]; }

// The member's mark centred at (x, y), with its title.
void member_mark(std::ostream& out, int m, double x, double y, const std::string& attributes, const std::string& title) {
    // `attributes` and `title` go into the markup as they stand, so callers pass text that is
    // already escaped.
    const char* colour = member_colour(m);
    const std::string style = "fill=\"" + std::string(colour) + "\" stroke=\"#333\" stroke-width=\"0.5\"";
    // The tens digit picks the shape: member 7 gives 0, a circle; member 23 gives 2, a diamond;
    // member 40 gives 4 % 4 = 0 and starts over with circles. Each case leaves its tag open, to be
    // finished after the switch.
    switch (m / 10 % MEMBER_SHAPES) {
    case 0:
        out << "<circle " << attributes << " cx=\"" << number(x) << "\" cy=\"" << number(y) << "\" r=\"4\" " << style;
        break;
    // A rect is placed by its top left corner, so half its side of 8 is taken off to centre it on
    // the point.
    case 1:
        out << "<rect " << attributes << " x=\"" << number(x - 4) << "\" y=\"" << number(y - 4)
            << "\" width=\"8\" height=\"8\" " << style;
        break;
    case 2:
        out << "<polygon " << attributes << " points=\"" << number(x) << "," << number(y - 5) << " " << number(x + 5)
            << "," << number(y) << " " << number(x) << "," << number(y + 5) << " " << number(x - 5) << "," << number(y)
            << "\" " << style;
        break;
    default:
        out << "<polygon " << attributes << " points=\"" << number(x) << "," << number(y - 5) << " " << number(x + 5)
            << "," << number(y + 4) << " " << number(x - 5) << "," << number(y + 4) << "\" " << style;
        break;
    }
    // Closes the tag that the switch left open. The element name is worked out again from the same
    // expression, and must follow the cases above or the SVG would be badly nested; both polygon
    // shapes share the last branch.
    out << "><title>" << title << "</title></" << (m / 10 % MEMBER_SHAPES == 0 ? "circle" : m / 10 % MEMBER_SHAPES == 1 ? "rect" : "polygon") << ">\n";
}

// The member's mark as the legend and the tables show it.
std::string member_swatch(int m) {
    // In the order of member_mark's cases, so that the legend shows the shape the chart draws. The
    // rules that form round, diamond and triangle are in report_group_html's style block.
    static const char* const shape_class[MEMBER_SHAPES] = {"round", "square", "diamond", "triangle"};
    // The result is markup, to be written as it is; escaping it would show the tags as text.
    return std::string("<span class=\"swatch ") + shape_class[m / 10 % MEMBER_SHAPES] + "\" style=\"background:" +
           member_colour(m) + "\"></span>";
}

// Escape a text once: a second pass would turn the "&amp;" of the first into "&amp;amp;" and show
// it on the page.
std::string h(const std::string& utf8) { return html_text(utf8); }

// These three return escaped text, which the sections join straight to their markup.
std::string member_of(const Group& g, int m) { return h(member_text(g, m)); }
std::string object_of(const Group& g, int o) { return h(group_object_text(g, o)); }
std::string criterion_of(const Group& g, int k) { return h(group_criterion_text(g, k)); }

// Lists the members by index, the order of the table columns too.
void member_legend(std::ostream& out, const Group& g) {
    out << "<ul class=\"legend\">\n";
    for (int m = 0; m < g.members; ++m)
        out << "<li>" << member_swatch(m) << member_of(g, m) << "</li>\n";
    out << "</ul>\n";
}

// Tables that may be wider than the page scroll inside their own box.
void table_start(std::ostream& out, const char* id) {
    // The caller writes the thead and opens the tbody itself; table_end closes the tbody, the
    // table and the scrolling box, so the two calls must be paired.
    out << "<div class=\"scroll\"><table id=\"" << id << "\">\n";
}
void table_end(std::ostream& out) { out << "</tbody>\n</table></div>\n"; }

// One heading per member in index order. A table that uses it must write its member cells in a
// loop over the same order, or figures would stand under the wrong name.
std::string member_headings(const Group& g) {
    std::string cells;
    for (int m = 0; m < g.members; ++m) cells += "<th class=\"n\">" + member_swatch(m) + member_of(g, m) + "</th>";
    return cells;
}

// A score held in 1 / SCALE_STEP of a point: 12 * SCALE_STEP units print as "12", while a
// remainder brings two decimals through mean_text.
std::string points(int64_t units) {
    return units % SCALE_STEP == 0 ? std::to_string(units / SCALE_STEP) : mean_text(units, SCALE_STEP);
}

void ranking_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    // Widened to 64 bits before it is multiplied, so that members * members * SCALE_STEP below is
    // not worked out in int.
    const int64_t members = g.members;
    out << "<section id=\"group-ranking\">\n<h2>Group ranking</h2>\n<p>" << h(model_sentence(g))
        << " The mean score is the mean of the members' scores; the mean rank the mean of their ranks, a tie "
           "counting as the mean of the places it spans.</p>\n<p class=\"verdict\" id=\"cross-check\">"
        << h(cross_check_sentence(f)) << "</p>\n";
    table_start(out, "group-ranking-table");
    out << "<thead><tr><th>Rank</th><th>Object</th><th class=\"n\">Group score</th><th class=\"n\">Mean "
           "score</th><th class=\"n\">Mean rank</th>"
        << member_headings(g) << "</tr></thead>\n<tbody>\n";
    // `p` is a place in the group's order and `o` the object standing there. The ranking's scores
    // and ranks are indexed by object, so each row has to go through order[p].
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        // The sums are kept whole and divided here, each by its own factor. Ranks are summed
        // doubled because a tie can give a half: with three members ranking an object 1, 1.5 and 2
        // the doubled sum is 9, and 9 / (2 * 3) prints as 1.50.
        out << "<tr><td>" << group_rank_text(f.ranking, o) << "</td><td>" << object_of(g, o) << "</td><td class=\"n\">"
            << mean_text(f.ranking.score[o], members * members * SCALE_STEP) << "</td><td class=\"n\">"
            << mean_text(f.ranking.score_sum[o], members * SCALE_STEP) << "</td><td class=\"n\">"
            << mean_text(f.ranking.twice_rank_sum[o], 2 * members) << "</td>";
        // Each member's rank, with their own score of the object in brackets, in the column order
        // of member_headings.
        for (int m = 0; m < g.members; ++m)
            out << "<td class=\"n\">" << member_rank_text(f.ranking, m, o) << " (" << points(member_score(g, m, o))
                << ")</td>";
        out << "</tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

// A mark per member at their rank of each object, and the group's rank as
// a bar behind them.
void rank_chart_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    const int n = g.objects;
    out << "<section id=\"member-ranks\">\n<h2>Each member's rank of each object</h2>\n<figure>\n";
    // The margin of 30 below the rows holds the rank figures, which are written 20 below the last
    // row.
    chart_start(out, "rank-chart", n, 30, "Each member's rank of each object",
                "One row per object in the group's order; along the row, rank 1 on the left to rank " +
                    std::to_string(n) + " on the right, a mark for each member at the rank they give it and a grey "
                    "bar at the group's rank. The table below gives the same figures.");
    // 760 - 2 * 10 - 20 leaves 720 pixels; with the offset in x_of the scale runs from 20 to 740,
    // so marks at either end stay inside the chart.
    const double area = CHART_WIDTH - 2 * CHART_LEFT - 20;
    // With five objects, rank 2 falls at 20 + 720 * 1 / 4 = 200. A single object would make this 0
    // / 0, so it goes to the middle, 380, instead.
    const auto x_of = [&](int rank) { return CHART_LEFT + 10 + area * (n > 1 ? double(rank - 1) / (n - 1) : 0.5); };
    for (int r = 1; r <= n; ++r)
        out << "<text x=\"" << number(x_of(r)) << "\" y=\"" << n * ROW_HEIGHT + 20
            << "\" font-size=\"11\" text-anchor=\"middle\">" << r << "</text>\n";
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        row_label(out, p, h(group_rank_text(f.ranking, o)) + " " + object_of(g, o));
        const int y = p * ROW_HEIGHT + BAR_TOP;
        const int rank = f.ranking.group_rank[o];
        // Drawn before the members' marks, since SVG paints later elements on top. data-object
        // holds the place in the group's order, not the object's index.
        out << "<rect class=\"group-rank\" data-object=\"" << p << "\" data-rank=\"" << rank << "\" x=\""
            << number(x_of(rank) - 4) << "\" y=\"" << y << "\" width=\"8\" height=\"" << BAR_HEIGHT
            << "\" fill=\"#bbb\"><title>Group rank " << group_rank_text(f.ranking, o) << "</title></rect>\n";
        for (int m = 0; m < g.members; ++m) {
            const int member_rank = f.ranking.member_rank[m][o];
            // Spreads the members down the height of the bar, so that those who give the same rank
            // do not cover each other fully: three members stand 3, 9 and 15 pixels below its top.
            const double dy = BAR_HEIGHT * (m + 0.5) / g.members;
            member_mark(out, m, x_of(member_rank), y + dy,
                        "class=\"member-rank\" data-object=\"" + std::to_string(p) + "\" data-member=\"" +
                            std::to_string(m) + "\" data-rank=\"" + std::to_string(member_rank) + "\"",
                        member_of(g, m) + ": rank " + member_rank_text(f.ranking, m, o));
        }
    }
    out << "</svg>\n<figcaption>Each member's rank of each object, the group's rank in grey.</figcaption>\n</figure>\n";
    member_legend(out, g);
    table_start(out, "rank-table");
    out << "<thead><tr><th>Object</th><th class=\"n\">Group</th>" << member_headings(g) << "</tr></thead>\n<tbody>\n";
    // Repeats the chart's figures in the same row order, with = at ties, which the position of a
    // mark cannot show.
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        out << "<tr><td>" << object_of(g, o) << "</td><td class=\"n\">" << group_rank_text(f.ranking, o) << "</td>";
        for (int m = 0; m < g.members; ++m) out << "<td class=\"n\">" << member_rank_text(f.ranking, m, o) << "</td>";
        out << "</tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

// Each criterion on a scale from -9 to +9: the members' scaled spread as
// a line, a mark per member.
void priority_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"priorities\">\n<h2>The spread of priorities</h2>\n<p>Each member's priorities scaled so "
           "that their largest is 9.</p>\n";
    // Room for a spread on every criterion; just the first `count` entries are filled and read.
    CriterionSpread spreads[MAX_CRITERIA];
    const int count = priority_spreads(g, spreads);
    out << "<ul id=\"priority-sentences\">\n";
    // Agreement is judged on scaled priorities, so it does not mean that the typed ones are equal:
    // +3 and -1 scale to +9 and -3, the same as a member who typed those.
    if (count == 0) out << "<li>Every member gives each criterion the same scaled priority.</li>\n";
    for (int i = 0; i < count; ++i) out << "<li>" << h(priority_sentence(g, spreads[i])) << "</li>\n";
    out << "</ul>\n<figure>\n";
    chart_start(out, "priority-chart", g.criteria, 30, "The spread of priorities",
                "One row per criterion, a scale from -9 on the left to +9 on the right with 0 in the middle; a line "
                "from the lowest scaled priority a member gives to the highest, and a mark for each member. The "
                "table below gives the same figures.");
    const double area = CHART_WIDTH - 2 * CHART_LEFT - 20;
    // Takes whole steps, so values in scaled units are divided by SCALE_STEP first. -9 falls at
    // 20, 0 at 380, +4.5 at 560 and +9 at 740.
    const auto x_of = [&](double priority) { return CHART_LEFT + 10 + area * (priority + 9) / 18.0; };
    for (int v = -9; v <= 9; v += 3)
        out << "<text x=\"" << number(x_of(v)) << "\" y=\"" << g.criteria * ROW_HEIGHT + 20
            << "\" font-size=\"11\" text-anchor=\"middle\">" << h(v == 0 ? "0" : priority_text(v)) << "</text>\n";
    // The zero line runs 5 pixels past the last row, towards the figures of the scale.
    out << "<line x1=\"" << number(x_of(0)) << "\" y1=\"0\" x2=\"" << number(x_of(0)) << "\" y2=\""
        << g.criteria * ROW_HEIGHT + 5 << "\" stroke=\"#000\" stroke-width=\"1\"/>\n";
    for (int k = 0; k < g.criteria; ++k) {
        row_label(out, k, criterion_of(g, k));
        // Starts from member 0, so a group needs at least one member here.
        int low = g.scaled[0][k], high = low;
        for (int m = 1; m < g.members; ++m) {
            low = std::min(low, g.scaled[m][k]);
            high = std::max(high, g.scaled[m][k]);
        }
        const int y = k * ROW_HEIGHT + BAR_TOP + BAR_HEIGHT / 2;
        // Runs at mid-height of the row's bar. Where all members agree, both ends meet and the
        // marks alone are seen. The data attributes carry the scaled values as text.
        out << "<line class=\"spread\" data-criterion=\"" << k << "\" data-low=\"" << h(scaled_priority_text(low))
            << "\" data-high=\"" << h(scaled_priority_text(high)) << "\" x1=\"" << number(x_of(double(low) / SCALE_STEP))
            << "\" y1=\"" << y << "\" x2=\"" << number(x_of(double(high) / SCALE_STEP)) << "\" y2=\"" << y
            << "\" stroke=\"#888\" stroke-width=\"3\"/>\n";
        for (int m = 0; m < g.members; ++m) {
            // Offsets about the line rather than from the top of the bar: three members stand at
            // -6, 0 and +6 pixels, so equal priorities stay apart.
            const double dy = BAR_HEIGHT * ((m + 0.5) / g.members - 0.5);
            // The mark stands at the scaled priority, while data-priority and the bracket in the
            // title give the one the member typed, so that they can find their own figure again.
            member_mark(out, m, x_of(double(g.scaled[m][k]) / SCALE_STEP), y + dy,
                        "class=\"member-priority\" data-criterion=\"" + std::to_string(k) + "\" data-member=\"" +
                            std::to_string(m) + "\" data-priority=\"" + std::to_string(g.priority[m][k]) + "\"",
                        member_of(g, m) + ": " + h(scaled_priority_text(g.scaled[m][k])) + " (typed " +
                            h(priority_text(g.priority[m][k])) + ")");
        }
    }
    out << "</svg>\n<figcaption>Each member's scaled priority of each criterion.</figcaption>\n</figure>\n";
    member_legend(out, g);
    table_start(out, "priority-table");
    out << "<thead><tr><th>Criterion</th>" << member_headings(g)
        << "<th class=\"n\">Lowest</th><th class=\"n\">Highest</th><th class=\"n\">Group</th></tr></thead>\n<tbody>\n";
    // The extremes are found while the cells are written, so this loop begins at member 0 where
    // the chart's could begin at 1.
    for (int k = 0; k < g.criteria; ++k) {
        out << "<tr><td>" << criterion_of(g, k) << "</td>";
        int low = g.scaled[0][k], high = low;
        for (int m = 0; m < g.members; ++m) {
            out << "<td class=\"n\">" << h(scaled_priority_text(g.scaled[m][k])) << "</td>";
            low = std::min(low, g.scaled[m][k]);
            high = std::max(high, g.scaled[m][k]);
        }
        // group_priority is a total over the members; dividing by their number puts the Group
        // column on the same scale as the columns beside it.
        out << "<td class=\"n\">" << h(scaled_priority_text(low)) << "</td><td class=\"n\">"
            << h(scaled_priority_text(high)) << "</td><td class=\"n\">"
            << h(scaled_priority_text(group_priority(g, k) / g.members)) << "</td></tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

void ratings_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    // rating_spreads is given a bare pointer and no length, so the buffer must have room for every
    // pair of object and criterion before the call. It is then cut to the number found, and size()
    // can be relied on below.
    std::vector<RatingSpread> spreads(MAX_OBJECTS * MAX_CRITERIA);
    spreads.resize(size_t(rating_spreads(g, f.ranking, spreads.data())));
    out << "<section id=\"ratings\">\n<h2>The rating disagreements that weigh most</h2>\n";
    // Leaves early, so it has to close the section itself.
    if (spreads.empty()) {
        out << "<p>Every member rates each object the same.</p>\n</section>\n";
        return;
    }
    out << "<p>Those that could change the winner alone first, then by steps apart times the size of the group's "
           "priority of the criterion.</p>\n";
    table_start(out, "rating-table");
    out << "<thead><tr><th>Object</th><th>Criterion</th>" << member_headings(g)
        << "<th class=\"n\">Steps apart</th><th class=\"n\">Group priority</th><th>Decisive</th></tr></thead>\n<tbody>\n";
    // Keeps the order in which rating_spreads delivers the pairs and stops after RATINGS_SHOWN
    // rows. With 14 pairs, ten are listed and the sentence under the table accounts for the
    // others.
    for (size_t i = 0; i < spreads.size() && i < size_t(RATINGS_SHOWN); ++i) {
        const RatingSpread& s = spreads[i];
        out << "<tr><td>" << object_of(g, s.object) << "</td><td>" << criterion_of(g, s.criterion) << "</td>";
        for (int m = 0; m < g.members; ++m)
            out << "<td>" << h(rating_text(g.rating[m][s.object][s.criterion])) << "</td>";
        // The distance between the highest and lowest rating any member gives: from Low (2) to
        // Very high (5) is 3 steps.
        out << "<td class=\"n\">" << s.high - s.low << "</td><td class=\"n\">"
            << h(scaled_priority_text(group_priority(g, s.criterion) / g.members)) << "</td><td>"
            << (s.decisive ? "yes" : "") << "</td></tr>\n";
    }
    table_end(out);
    if (spreads.size() > size_t(RATINGS_SHOWN))
        out << "<p id=\"more-ratings\">" << h(more_ratings_sentence(RATINGS_SHOWN, int(spreads.size()))) << "</p>\n";
    out << "</section>\n";
}

// Sets each member beside the group: how many pairs of objects they order differently, whom they
// would choose alone and who wins when they are left out.
void kendall_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"kendall\">\n<h2>Each member's ranking against the group's</h2>\n<p>" << h(kendall_sentence(f))
        << "</p>\n";
    table_start(out, "kendall-table");
    out << "<thead><tr><th>Member</th><th class=\"n\">Pairs in the other order</th><th>Own winner</th><th>Without "
           "them</th></tr></thead>\n<tbody>\n";
    for (int m = 0; m < g.members; ++m) {
        // Negative when there is no such winner, which leaves the cell blank. 0 is a valid object
        // index, so the test must be for less than 0.
        const int without = f.cross.winner_without[m];
        out << "<tr><td>" << member_swatch(m) << member_of(g, m) << "</td><td class=\"n\">" << f.ranking.kendall[m]
            << "</td><td>" << h(own_winner_text(g, f.ranking, m)) << "</td><td>"
            << (without < 0 ? "" : object_of(g, without)) << "</td></tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

void cross_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"cross\">\n<h2>What matters, or what is true?</h2>\n<p class=\"verdict\" id=\"cross-verdict\">"
        << h(verdict_sentence(f)) << "</p>\n<p>The winner with one member's priorities (rows) and another's ratings "
           "(columns); the diagonal is each member's own winner, and = marks a winner that shares first.</p>\n";
    table_start(out, "cross-table");
    out << "<thead><tr><th>Priorities \\ ratings</th>";
    for (int j = 0; j < g.members; ++j) out << "<th>" << member_swatch(j) << member_of(g, j) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    // The first index of winner and tied is the member whose priorities are used, the second the
    // one whose ratings are. Swapping them would transpose the table against its headings.
    for (int i = 0; i < g.members; ++i) {
        out << "<tr><th>" << member_swatch(i) << member_of(g, i) << "</th>";
        // Where i equals j, both halves come from one member; the class "own" makes that cell bold
        // through the page's style.
        for (int j = 0; j < g.members; ++j)
            out << "<td" << (i == j ? " class=\"own\"" : "") << ">" << object_of(g, f.cross.winner[i][j])
                << (f.cross.tied[i][j] ? "=" : "") << "</td>";
        out << "</tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

void stability_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    const Stability& s = f.stability;
    const int n = s.objects;
    // The number of rank columns to read and show. With first_only just rank 1 was counted, so the
    // loops below must not go on to the later ranks.
    const int ranks_counted = s.first_only ? 1 : n;
    out << "<section id=\"stability\">\n<h2>How sure is the group's winner</h2>\n<p class=\"verdict\">"
        << h(stability_sentence(f)) << "</p>\n";
    table_start(out, "span-table");
    out << "<thead><tr><th>Criterion</th><th>Settings span</th><th class=\"n\">Values</th></tr></thead>\n<tbody>\n";
    for (int k = 0; k < s.criteria; ++k) {
        // Equal ends print as one value. A range that crosses from minus to plus gets ", not 0",
        // since 0 is not a priority: -2 to +3 holds five values, not six.
        const SignedRange r{s.range[k].low, s.range[k].high};
        out << "<tr><td>" << criterion_of(g, k) << "</td><td>" << priority_text(r.low)
            << (r.low == r.high ? "" : " to " + priority_text(r.high)) << (r.low < 0 && r.high > 0 ? ", not 0" : "")
            << "</td><td class=\"n\">" << priorities_in(r) << "</td></tr>\n";
    }
    table_end(out);
    out << "<figure>\n";
    // Finds the lowest place any object takes in any setting, so that the colours and the legend
    // cover the ranks in use. If no object among five falls below third, `ranks` is 3.
    int ranks = 0;
    for (int p = 0; p < n; ++p)
        for (int r = 0; r < ranks_counted; ++r)
            if (s.count[p][r] > 0) ranks = std::max(ranks, r + 1);
    chart_start(out, "stability-chart", n, 30, "How often each object takes each rank",
                "One bar per object in the group's order, the whole bar being all " + grouped_number(s.settings) +
                    " settings, split by the share of settings in which the object takes rank 1, 2, 3 and so on. "
                    "The table below gives the same figures.");
    // count is indexed by place in the group's order, as the rows are, while the names and ranks
    // are indexed by object; hence `p` for the bar and `o` for the label.
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        row_label(out, p, h(group_rank_text(f.ranking, o)) + " " + object_of(g, o));
        share_bar(out, p, s.count[p], ranks, s.settings);
    }
    // Must follow the last bar: it closes the SVG that chart_start opened, and takes the same
    // `ranks` so that the legend matches the bars' colours.
    share_chart_end(out, ranks);
    if (s.first_only)
        out << "<p id=\"left-out\">Only the first place was counted: the full table of ranks over "
            << grouped_number(s.settings) << " settings would take too long. Give --full to count it.</p>\n";
    table_start(out, "stability-table");
    out << "<thead><tr><th>Group</th><th>Object</th>";
    for (int r = 0; r < ranks_counted; ++r) out << "<th class=\"n\">Rank " << r + 1 << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        out << "<tr><td>" << group_rank_text(f.ranking, o) << "</td><td>" << object_of(g, o) << "</td>";
        // The share with the plain count under it; data-settings has the count without separators.
        for (int r = 0; r < ranks_counted; ++r)
            out << "<td class=\"n\" data-settings=\"" << s.count[p][r] << "\">"
                << h(share_text(s.count[p][r], s.settings)) << "<br>" << grouped_number(s.count[p][r]) << "</td>";
        out << "</tr>\n";
    }
    table_end(out);
    out << "</section>\n";
}

}  // namespace

void report_group_html(std::ostream& out, const std::string& heading, const GroupFindings& f) {
    const Group& g = f.group;
    // Cleaned before it is escaped: a file name may be any bytes, and html_text expects UTF-8. The
    // result serves both the title and the heading.
    const std::string name = h(clean_utf8(heading));
    // The rules added here come after the shared sheet, so they win over rules of equal weight in
    // it.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Group decision record: "
        << name << "</title>\n<style>" << report_style()
        << "td.own { font-weight: 600; }\n"
           ".scroll { overflow-x: auto; max-width: 100%; }\n"
           ".swatch.round { border-radius: 50%; }\n"
           ".swatch.diamond { transform: rotate(45deg) scale(0.8); }\n"
           ".swatch.triangle { clip-path: polygon(50% 0, 100% 100%, 0 100%); }\n"
           "</style>\n</head>\n<body>\n";
    out << "<header>\n<h1>Group decision record</h1>\n<p class=\"file\">" << name << "</p>\n";
    // Without objects there is no first place to read from the order, so the verdict is left out.
    if (g.objects > 0) {
        const int o = f.ranking.order[0];
        const int64_t members = g.members;
        out << "<p class=\"verdict\">Group rank " << group_rank_text(f.ranking, o) << ": " << object_of(g, o)
            << ", group score " << mean_text(f.ranking.score[o], members * members * SCALE_STEP) << ".</p>\n";
    }
    out << "</header>\n<main>\n";
    // Each section opens and closes its own element and takes what it needs from `f`, so the order
    // of these calls decides the order on the page and nothing else.
    ranking_section(out, f);
    rank_chart_section(out, f);
    priority_section(out, f);
    ratings_section(out, f);
    kendall_section(out, f);
    cross_section(out, f);
    stability_section(out, f);
    out << "</main>\n<footer><p class=\"file\">Written by siftsort-tool report.</p></footer>\n</body>\n</html>\n";
}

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

// One colour per member, repeating past ten; each chart's table tells
// the members apart for certain.
constexpr const char* MEMBER_COLOUR[10] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                           "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

// Names and sentences go through here on their way into the page. member_of, object_of and
// criterion_of already do this, so their results are used as they are and not passed in again.
std::string h(const std::string& utf8) { return html_text(utf8); }

std::string member_of(const Group& g, int m) { return h(member_text(g, m)); }
std::string object_of(const Group& g, int o) { return h(group_object_text(g, o)); }
std::string criterion_of(const Group& g, int k) { return h(group_criterion_text(g, k)); }

// Each swatch takes its colour by the same m % 10 as the dots in the charts, so the two must
// change together. Member 10 gets the colour of member 0 again.
void member_legend(std::ostream& out, const Group& g) {
    out << "<ul class=\"legend\">\n";
    for (int m = 0; m < g.members; ++m)
        out << "<li><span class=\"swatch\" style=\"background:" << MEMBER_COLOUR[m % 10] << "\"></span>"
            << member_of(g, m) << "</li>\n";
    out << "</ul>\n";
}

// Gives the same text as group_rank_text, which is local to the other source file. A tie is judged
// on equal score sums; a change to the mark has to be made in both.
std::string rank_of(const Group& g, const GroupRanking& r, int o) {
    for (int q = 0; q < g.objects; ++q)
        if (q != o && r.score_sum[q] == r.score_sum[o]) return std::to_string(r.group_rank[o]) + "=";
    return std::to_string(r.group_rank[o]);
}

// The group's rank can carry the tie mark from rank_of. The members' cells hold the plain rank and
// then the score, as in "1 (30)".
void ranking_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"group-ranking\">\n<h2>Group ranking</h2>\n<p>The group score of an object is the mean of "
           "the members' scores, each member's own priorities times their own ratings; equal scores keep the first "
           "file's order. The mean rank is the mean of each member's rank of it.</p>\n";
    out << "<table id=\"group-ranking-table\">\n<thead><tr><th>Rank</th><th>Object</th><th class=\"n\">Mean "
           "score</th><th class=\"n\">Mean rank</th>";
    // The headers and the cells further down loop over the members in the same order, which keeps
    // each column under its name.
    for (int m = 0; m < g.members; ++m) out << "<th class=\"n\">" << member_of(g, m) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < g.objects; ++p) {
        const int o = f.ranking.order[p];
        out << "<tr><td>" << rank_of(g, f.ranking, o) << "</td><td>" << object_of(g, o) << "</td><td class=\"n\">"
            << mean_text(f.ranking.score_sum[o], g.members) << "</td><td class=\"n\">"
            << mean_text(f.ranking.rank_sum[o], g.members) << "</td>";
        for (int m = 0; m < g.members; ++m)
            out << "<td class=\"n\">" << f.ranking.member_rank[m][o] << " (" << member_score(g, m, o) << ")</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// A dot per member at their rank of each object, and the group's rank as
// a bar behind them.
void rank_chart_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    const int n = g.objects;
    out << "<section id=\"member-ranks\">\n<h2>Each member's rank of each object</h2>\n<figure>\n";
    chart_start(out, "rank-chart", n, 30, "Each member's rank of each object",
                "One row per object in the group's order; along the row, rank 1 on the left to rank " +
                    std::to_string(n) + " on the right, a dot for each member at the rank they give it and a grey "
                    "bar at the group's rank. The table below gives the same figures.");
    // Leaves CHART_LEFT free on both sides and another 10 at each end, so that marks at the first
    // and last rank keep clear of the edge.
    const double area = CHART_WIDTH - 2 * CHART_LEFT - 20;
    // Maps rank 1 to the left end and rank n to the right end, evenly between: of 5 ranks, rank 3
    // lies at 2/4, the middle. A single object is put in the middle, because n - 1 would be a
    // division by zero.
    const auto x_of = [&](int rank) { return CHART_LEFT + 10 + area * (n > 1 ? double(rank - 1) / (n - 1) : 0.5); };
    for (int r = 1; r <= n; ++r)
        out << "<text x=\"" << number(x_of(r)) << "\" y=\"" << n * ROW_HEIGHT + 20
            << "\" font-size=\"11\" text-anchor=\"middle\">" << r << "</text>\n";
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        row_label(out, p, h(rank_of(g, f.ranking, o)) + " " + object_of(g, o));
        const int y = p * ROW_HEIGHT + BAR_TOP;
        // The bar is written before the dots because SVG paints later shapes on top. Moving it 4
        // to the left centres its width of 8 on the rank. data-object holds the place in the
        // ranking, not the object's index.
        out << "<rect class=\"group-rank\" data-object=\"" << p << "\" data-rank=\"" << f.ranking.group_rank[o]
            << "\" x=\"" << number(x_of(f.ranking.group_rank[o]) - 4) << "\" y=\"" << y << "\" width=\"8\" height=\""
            << BAR_HEIGHT << "\" fill=\"#bbb\"><title>Group rank " << f.ranking.group_rank[o] << "</title></rect>\n";
        for (int m = 0; m < g.members; ++m) {
            const int rank = f.ranking.member_rank[m][o];
            // Spreads the dots down the height of the bar, so that members who give the same rank
            // do not land on the same point: 2 members sit at 1/4 and 3/4 of the height.
            const double dy = BAR_HEIGHT * (m + 0.5) / g.members;
            out << "<circle class=\"member-rank\" data-object=\"" << p << "\" data-member=\"" << m << "\" data-rank=\""
                << rank << "\" cx=\"" << number(x_of(rank)) << "\" cy=\"" << number(y + dy) << "\" r=\"4\" fill=\""
                << MEMBER_COLOUR[m % 10] << "\" stroke=\"#333\" stroke-width=\"0.5\"><title>" << member_of(g, m)
                << ": rank " << rank << "</title></circle>\n";
        }
    }
    out << "</svg>\n<figcaption>Each member's rank of each object, the group's rank in grey.</figcaption>\n</figure>\n";
    member_legend(out, g);
    out << "<table id=\"rank-table\">\n<thead><tr><th>Object</th><th class=\"n\">Group</th>";
    for (int m = 0; m < g.members; ++m) out << "<th class=\"n\">" << member_of(g, m) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        out << "<tr><td>" << object_of(g, o) << "</td><td class=\"n\">" << f.ranking.group_rank[o] << "</td>";
        for (int m = 0; m < g.members; ++m) out << "<td class=\"n\">" << f.ranking.member_rank[m][o] << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// Each criterion on a scale from -9 to +9: the members' spread as a line,
// a dot per member.
void priority_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"priorities\">\n<h2>The spread of priorities</h2>\n";
    CriterionSpread spreads[MAX_CRITERIA];
    // The spreads serve the sentences only. The chart and the table below cover all the criteria,
    // whether or not the members differ on them.
    const int count = priority_spreads(g, spreads);
    out << "<ul id=\"priority-sentences\">\n";
    if (count == 0) out << "<li>Every member gives each criterion the same priority.</li>\n";
    for (int i = 0; i < count; ++i) out << "<li>" << h(priority_sentence(g, spreads[i])) << "</li>\n";
    out << "</ul>\n<figure>\n";
    chart_start(out, "priority-chart", g.criteria, 30, "The spread of priorities",
                "One row per criterion, a scale from -9 on the left to +9 on the right with 0 in the middle; a line "
                "from the lowest priority a member gives to the highest, and a dot for each member. The table below "
                "gives the same figures.");
    const double area = CHART_WIDTH - 2 * CHART_LEFT - 20;
    // Puts -9 at the left end, 0 in the middle and +9 at the right end: -3 gives 6/18, a third of
    // the way. A priority beyond 9 either way would be drawn outside the area.
    const auto x_of = [&](int priority) { return CHART_LEFT + 10 + area * double(priority + 9) / 18.0; };
    // Marks the scale at -9, -6, -3, 0, 3, 6 and 9. Zero is a mark here and not a priority, so it
    // is written directly and not through priority_text.
    for (int v = -9; v <= 9; v += 3)
        out << "<text x=\"" << number(x_of(v)) << "\" y=\"" << g.criteria * ROW_HEIGHT + 20
            << "\" font-size=\"11\" text-anchor=\"middle\">" << h(v == 0 ? "0" : priority_text(v)) << "</text>\n";
    // Drawn before the rows, so the spread lines and the dots lie on top of it.
    out << "<line x1=\"" << number(x_of(0)) << "\" y1=\"0\" x2=\"" << number(x_of(0)) << "\" y2=\""
        << g.criteria * ROW_HEIGHT + 5 << "\" stroke=\"#000\" stroke-width=\"1\"/>\n";
    for (int k = 0; k < g.criteria; ++k) {
        row_label(out, k, criterion_of(g, k));
        // Worked out from the priorities again and not from spreads, as every criterion needs a
        // row here. Starting at member 0 needs a group of at least one member. If all give the
        // same value, the line has no length and only the dots show.
        int low = g.priority[0][k], high = low;
        for (int m = 1; m < g.members; ++m) {
            low = std::min(low, g.priority[m][k]);
            high = std::max(high, g.priority[m][k]);
        }
        const int y = k * ROW_HEIGHT + BAR_TOP + BAR_HEIGHT / 2;
        out << "<line class=\"spread\" data-criterion=\"" << k << "\" data-low=\"" << low << "\" data-high=\"" << high
            << "\" x1=\"" << number(x_of(low)) << "\" y1=\"" << y << "\" x2=\"" << number(x_of(high)) << "\" y2=\""
            << y << "\" stroke=\"#888\" stroke-width=\"3\"/>\n";
        for (int m = 0; m < g.members; ++m) {
            // y is the middle of the bar here, not its top as in the rank chart, so a half is
            // taken off. Two members sit a quarter of the bar height above and below the line, and
            // a single member sits on it.
            const double dy = BAR_HEIGHT * ((m + 0.5) / g.members - 0.5);
            out << "<circle class=\"member-priority\" data-criterion=\"" << k << "\" data-member=\"" << m
                << "\" data-priority=\"" << g.priority[m][k] << "\" cx=\"" << number(x_of(g.priority[m][k]))
                << "\" cy=\"" << number(y + dy) << "\" r=\"4\" fill=\"" << MEMBER_COLOUR[m % 10]
                << "\" stroke=\"#333\" stroke-width=\"0.5\"><title>" << member_of(g, m) << ": "
                << priority_text(g.priority[m][k]) << "</title></circle>\n";
        }
    }
    out << "</svg>\n<figcaption>Each member's priority of each criterion.</figcaption>\n</figure>\n";
    member_legend(out, g);
    out << "<table id=\"priority-table\">\n<thead><tr><th>Criterion</th>";
    for (int m = 0; m < g.members; ++m) out << "<th class=\"n\">" << member_of(g, m) << "</th>";
    out << "<th class=\"n\">Lowest</th><th class=\"n\">Highest</th></tr></thead>\n<tbody>\n";
    for (int k = 0; k < g.criteria; ++k) {
        out << "<tr><td>" << criterion_of(g, k) << "</td>";
        // Found while the cells are written, which is early enough because the lowest and highest
        // go into the last two columns.
        int low = g.priority[0][k], high = low;
        for (int m = 0; m < g.members; ++m) {
            out << "<td class=\"n\">" << priority_text(g.priority[m][k]) << "</td>";
            low = std::min(low, g.priority[m][k]);
            high = std::max(high, g.priority[m][k]);
        }
        out << "<td class=\"n\">" << priority_text(low) << "</td><td class=\"n\">" << priority_text(high)
            << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// Lists at most SHOWN pairs and relies on rating_spreads to put the widest first. The limit is a
// constant of its own, so it has to change together with RATINGS_SHOWN if the page and the text
// report are to list the same pairs.
void ratings_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    constexpr int SHOWN = 10;
    // Room for a spread at each pair of object and criterion, cut on the next line to the number
    // found.
    std::vector<RatingSpread> spreads(MAX_OBJECTS * MAX_CRITERIA);
    spreads.resize(size_t(rating_spreads(g, f.ranking, spreads.data())));
    out << "<section id=\"ratings\">\n<h2>The widest rating disagreements</h2>\n";
    // This path closes the section itself before it returns, so the page stays well formed without
    // the table.
    if (spreads.empty()) {
        out << "<p>Every member rates each object the same.</p>\n</section>\n";
        return;
    }
    out << "<table id=\"rating-table\">\n<thead><tr><th>Object</th><th>Criterion</th>";
    for (int m = 0; m < g.members; ++m) out << "<th>" << member_of(g, m) << "</th>";
    out << "<th class=\"n\">Steps apart</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < spreads.size() && i < size_t(SHOWN); ++i) {
        const RatingSpread& s = spreads[i];
        out << "<tr><td>" << object_of(g, s.object) << "</td><td>" << criterion_of(g, s.criterion) << "</td>";
        for (int m = 0; m < g.members; ++m)
            out << "<td>" << h(rating_text(g.rating[m][s.object][s.criterion])) << "</td>";
        out << "<td class=\"n\">" << s.high - s.low << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n";
    // The test also keeps the unsigned subtraction from wrapping round. With 12 spreads the
    // sentence counts 2 more. Its "less or as much" holds because the list runs from the widest
    // down.
    if (spreads.size() > size_t(SHOWN))
        out << "<p>And " << spreads.size() - size_t(SHOWN) << " more pairs of object and criterion whose ratings "
            << "differ by less or as much.</p>\n";
    out << "</section>\n";
}

// The cells give only the number of pairs; the total to set it against is in the sentence above,
// when some member differs from the group.
void kendall_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"kendall\">\n<h2>Each member's ranking against the group's</h2>\n<p>" << h(kendall_sentence(f))
        << "</p>\n<table id=\"kendall-table\">\n<thead><tr><th>Member</th><th class=\"n\">Pairs in the other "
           "order</th><th>Own winner</th></tr></thead>\n<tbody>\n";
    for (int m = 0; m < g.members; ++m)
        out << "<tr><td>" << member_of(g, m) << "</td><td class=\"n\">" << f.ranking.kendall[m] << "</td><td>"
            << object_of(g, f.cross.winner[m][m]) << "</td></tr>\n";
    out << "</tbody>\n</table>\n</section>\n";
}

// The cells name the winning object for a group of any size; there is no numbered form as in the
// text report.
void cross_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    out << "<section id=\"cross\">\n<h2>What matters, or what is true?</h2>\n<p class=\"verdict\" id=\"cross-verdict\">"
        << h(verdict_sentence(f)) << "</p>\n<p>The winner with one member's priorities (rows) and another's ratings "
           "(columns); the diagonal is each member's own winner.</p>\n";
    out << "<table id=\"cross-table\">\n<thead><tr><th>Priorities \\ ratings</th>";
    for (int j = 0; j < g.members; ++j) out << "<th>" << member_of(g, j) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int i = 0; i < g.members; ++i) {
        out << "<tr><th>" << member_of(g, i) << "</th>";
        // The class "own" marks the diagonal, where both members are the same. Its heavier type
        // comes from the rule that report_group_html adds after report_style.
        for (int j = 0; j < g.members; ++j)
            out << "<td" << (i == j ? " class=\"own\"" : "") << ">" << object_of(g, f.cross.winner[i][j]) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

// count is indexed by place and then by rank from 0, so names go through ranking.order while the
// counts use p directly.
void stability_section(std::ostream& out, const GroupFindings& f) {
    const Group& g = f.group;
    const Stability& s = f.stability;
    const int n = s.objects;
    out << "<section id=\"stability\">\n<h2>How sure is the group's winner</h2>\n<p class=\"verdict\">"
        << h(stability_sentence(f)) << "</p>\n";
    out << "<table id=\"span-table\">\n<thead><tr><th>Criterion</th><th>Settings span</th><th class=\"n\">"
           "Values</th></tr></thead>\n<tbody>\n";
    for (int k = 0; k < s.criteria; ++k) {
        // Words the range as span_text does, from two separate conditions: 2 to 2 prints one
        // value, and -2 to 3 prints both ends and then ", not 0".
        const SignedRange r{s.range[k].low, s.range[k].high};
        out << "<tr><td>" << criterion_of(g, k) << "</td><td>" << priority_text(r.low)
            << (r.low == r.high ? "" : " to " + priority_text(r.high)) << (r.low < 0 && r.high > 0 ? ", not 0" : "")
            << "</td><td class=\"n\">" << priorities_in(r) << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n<figure>\n";
    // The last rank that any object takes in some setting, or 0 without objects. If 5 objects only
    // ever take ranks 1 to 3, it is 3. The bars and the end of the chart are given the same
    // number, so they cover the same ranks.
    int ranks = 0;
    for (int p = 0; p < n; ++p)
        for (int r = 0; r < n; ++r)
            if (s.count[p][r] > 0) ranks = std::max(ranks, r + 1);
    chart_start(out, "stability-chart", n, 30, "How often each object takes each rank",
                "One bar per object in the group's order, the whole bar being all " + grouped_number(s.settings) +
                    " settings, split by the share of settings in which the object takes rank 1, 2, 3 and so on. "
                    "The table below gives the same figures.");
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        row_label(out, p, h(rank_of(g, f.ranking, o)) + " " + object_of(g, o));
        share_bar(out, p, s.count[p], ranks, s.settings);
    }
    share_chart_end(out, ranks);
    out << "<table id=\"stability-table\">\n<thead><tr><th>Group</th><th>Object</th>";
    // The table keeps a column for all n ranks, also those that no object takes and the chart
    // leaves out. The rows below loop over the same n.
    for (int r = 0; r < n; ++r) out << "<th class=\"n\">Rank " << r + 1 << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int p = 0; p < n; ++p) {
        const int o = f.ranking.order[p];
        out << "<tr><td>" << rank_of(g, f.ranking, o) << "</td><td>" << object_of(g, o) << "</td>";
        // data-settings carries the plain count, since the visible cell holds only formatted
        // figures.
        for (int r = 0; r < n; ++r)
            out << "<td class=\"n\" data-settings=\"" << s.count[p][r] << "\">"
                << h(share_text(s.count[p][r], s.settings)) << "<br>" << grouped_number(s.count[p][r]) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Writes the page straight into the stream from top to bottom, so the sections appear in the order
// of the calls and each has to close the tags it opens.
void report_group_html(std::ostream& out, const std::string& files, const GroupFindings& f) {
    const Group& g = f.group;
    // Cleaned first and then passed through h once; the title and the heading share the result.
    const std::string name = h(clean_utf8(files));
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Group decision record: "
        << name << "</title>\n<style>" << report_style() << "td.own { font-weight: 600; }\n</style>\n</head>\n<body>\n";
    out << "<header>\n<h1>Group decision record</h1>\n<p class=\"file\">Data files: " << name << "</p>\n";
    // Without objects order[0] names nothing, so the line about the winner is left out.
    if (g.objects > 0)
        out << "<p class=\"verdict\">Group rank 1: " << object_of(g, f.ranking.order[0]) << ", mean score "
            << mean_text(f.ranking.score_sum[f.ranking.order[0]], g.members) << ".</p>\n";
    out << "</header>\n<main>\n";
    ranking_section(out, f);
    rank_chart_section(out, f);
    priority_section(out, f);
    ratings_section(out, f);
    kendall_section(out, f);
    cross_section(out, f);
    stability_section(out, f);
    out << "</main>\n<footer><p class=\"file\">Written by siftsort-tool report.</p></footer>\n</body>\n</html>\n";
}

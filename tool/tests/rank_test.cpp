// The rank command: order, shared ranks, scores, names and formats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/reports/names.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

// Builds small tables in memory, saves them to a data file in a folder made for each test, runs
// the rank command on that file and checks what comes out. JSON serves for exact values and order,
// while text, CSV and Markdown are checked for layout and escaping. The tables are shared by the
// whole program, so a test clears them or builds the worked example before it adds anything, and
// saves before it runs the tool.
struct RankTest : ::testing::Test {
    TempDir dir;
};

// Keeps the order of the array, so that comparing the result checks the ranking itself. Each
// element needs a "name" that is a string: reading a missing key of a const json value is
// undefined, and another type throws.
std::vector<std::string> names_in(const json& list) {
    std::vector<std::string> names;
    for (const auto& o : list) names.push_back(o["name"]);
    return names;
}

TEST_F(RankTest, WorkedExampleAsText) {
    build_worked_example();
    const ToolRun run = run_tool_with({"rank", save_tables(dir, "example.dat")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    expect_snapshot("rank_example.txt", run.out);
}

TEST_F(RankTest, WorkedExampleAsJson) {
    build_worked_example();
    const ToolRun run = run_tool_with({"rank", save_tables(dir, "example.dat"), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    ASSERT_EQ(doc["criteria"].size(), 3u);
    EXPECT_EQ(doc["criteria"][0], json({{"name", "Price"}, {"priority", -3}}));
    EXPECT_EQ(doc["criteria"][1]["priority"], 5);
    EXPECT_EQ(doc["criteria"][2]["name"], "Support");
    // Bravo stays ahead of Delta: it comes first in the file.
    EXPECT_EQ(names_in(doc["objects"]), (std::vector<std::string>{"Charlie", "Bravo", "Delta", "Alpha"}));
    const int scores[] = {20, 16, 16, 7};
    // A rank is one more than the number of higher scores, so the two at 16 share 2 and the score
    // of 7 gets 4, not 3. The position still counts 1 to 4 without gaps.
    const int ranks[] = {1, 2, 2, 4};
    const bool tied[] = {false, true, true, false};
    for (int p = 0; p < 4; ++p) {
        const json& o = doc["objects"][size_t(p)];
        EXPECT_EQ(o["position"], p + 1);
        EXPECT_EQ(o["score"], scores[p]) << p;
        EXPECT_EQ(o["rank"], ranks[p]) << p;
        EXPECT_EQ(o["tied"], tied[p]) << p;
    }
    EXPECT_EQ(doc["objects"][1]["ratings"][2], json({{"criterion", "Support"}, {"rating", 1}, {"label", "Very low"}}));
}

// Rank texts for the scores of one criterion of weight +1, in file order.
struct TieCase {
    // One object for each element; with the weight of +1 its score is the rating itself.
    std::vector<int> ratings;
    std::string ranks;  // the Rank column, top to bottom
};

// GoogleTest finds this by the type's namespace and shows the ranks in a failure message instead
// of the raw bytes.
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.ranks; }

class SharedRanks : public RankTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(SharedRanks, EqualScoresShareARank) {
    clear_tables();
    add_criterion("Only", 1);
    const std::vector<int>& ratings = GetParam().ratings;
    for (size_t i = 0; i < ratings.size(); ++i) add_object(std::string("O") + std::to_string(i), {ratings[i]});
    const ToolRun run = run_tool_with({"rank", save_tables(dir, "ties.dat"), "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string ranks;
    // The search starts past the header row. Each row must end in CR LF, since the loop stops only
    // when the step past the last one reaches the end of the text.
    size_t line = run.out.find("\r\n") + 2;
    while (line < run.out.size()) {
        if (!ranks.empty()) ranks += ' ';
        // The rank is the first field, so the text up to the first comma is enough, and quoting in
        // later fields cannot disturb it. Ratings 5, 3, 3, 1 give "1 2= 2= 4".
        ranks += run.out.substr(line, run.out.find(',', line) - line);
        line = run.out.find("\r\n", line) + 2;
    }
    EXPECT_EQ(ranks, GetParam().ranks);
}

// The cases are named by index because a test name may hold only letters, digits and underscores,
// which rules out the rank texts with their blanks and equals signs.
INSTANTIATE_TEST_SUITE_P(Cases, SharedRanks,
                         ::testing::Values(TieCase{{5, 4, 3}, "1 2 3"}, TieCase{{4, 4, 4}, "1= 1= 1="},
                                           TieCase{{5, 3, 3, 1}, "1 2= 2= 4"}, TieCase{{2, 5, 2, 5}, "1= 1= 3= 3="},
                                           TieCase{{1, 3, 3, 3, 2}, "1= 1= 1= 4 5"}, TieCase{{3}, "1"}),
                         [](const auto& info) { return "ratings_" + std::to_string(info.index); });

TEST_F(RankTest, ZeroSumRanksAsZeroBetweenPositiveAndNegative) {
    clear_tables();
    add_criterion("Gain", 2);
    add_criterion("Pain", -2);
    add_object("Minus", {1, 2});  // -2
    add_object("Even", {3, 3});   // 0
    add_object("Plus", {2, 1});   // +2
    const std::string file = save_tables(dir, "zero.dat");
    const json doc = json::parse(run_tool_with({"rank", file, "--format", "json"}).out);
    EXPECT_EQ(names_in(doc["objects"]), (std::vector<std::string>{"Plus", "Even", "Minus"}));
    EXPECT_EQ(doc["objects"][1]["score"], 0);
    const ToolRun text = run_tool_with({"rank", file});
    // Both scores end in the same column: the minus sign takes up one of the blanks.
    EXPECT_NE(text.out.find("2         0  Even"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3        -2  Minus"), std::string::npos) << text.out;
}

TEST_F(RankTest, OrderIsTheOneTheObjectScreenSorts) {
    // Stored scores are stale marks; the order comes from scoring the file.
    clear_tables();
    add_criterion("A", 3);
    add_criterion("B", -1);
    add_object("First", {1, 5});
    add_object("Second", {4, 1});
    add_object("Third", {4, 1});
    add_object("Fourth", {2, 2});
    // Used as they stand, these marks would put First at the top and Fourth at the bottom. Scoring
    // gives -2, 11, 11 and 4 in file order.
    objects[0].score = 400;
    objects[3].score = -7;
    // Saved before score_and_sort(), so that the tool gets the unsorted objects.
    const std::string file = save_tables(dir, "stale.dat");
    score_and_sort();
    std::vector<std::string> screen_order;
    for (int p = 0; p < 4; ++p) screen_order.push_back(object_display_name(p));
    const json doc = json::parse(run_tool_with({"rank", file, "--format", "json"}).out);
    EXPECT_EQ(names_in(doc["objects"]), (std::vector<std::string>{"Second", "Third", "Fourth", "First"}));
    EXPECT_EQ(names_in(doc["objects"]), screen_order);
}

TEST_F(RankTest, CodePage437NamesAreShownAsTheirGlyphs) {
    clear_tables();
    add_criterion("Qualit\x82", 4);             // é
    add_object("Caf\x82 \x1B[2J\x07", {3});      // ESC, BEL
    add_object(std::string("\xE0\xE1 \x0D\x0A x\xFF\xFF", 9), {2});  // αß, CR LF, trailing FFh blanks
    const std::string file = save_tables(dir, "cp437.dat");
    const ToolRun text = run_tool_with({"rank", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Qualité"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Café ←[2J•  "), std::string::npos) << text.out;
    // The padding counts glyphs, not UTF-8 bytes: the longer name has 10 glyphs and this one 7, so
    // five blanks follow it, two of them the gap between columns. The trailing FFh bytes add no
    // width.
    EXPECT_NE(text.out.find("αß ♪◙ x     Low\n"), std::string::npos) << text.out;
    const json doc = json::parse(run_tool_with({"rank", file, "--format", "json"}).out);
    EXPECT_EQ(doc["criteria"][0]["name"], "Qualité");
    EXPECT_EQ(names_in(doc["objects"]), (std::vector<std::string>{"Café ←[2J•", "αß ♪◙ x"}));
}

TEST_F(RankTest, NamesAreQuotedInCsvAndEscapedInMarkdown) {
    clear_tables();
    add_criterion("Size, \"big\"", 1);
    add_object("a|b *c* <d>", {5});
    const std::string file = save_tables(dir, "quote.dat");
    const ToolRun csv = run_tool_with({"rank", file, "--format", "csv"});
    // The weight is part of the header field, so it stands inside the quotes.
    EXPECT_EQ(csv.out, "Rank,Score,Object,\"Size, \"\"big\"\" (+1)\"\r\n1,5,\"a|b *c* <d>\",Very high\r\n");
    const ToolRun md = run_tool_with({"rank", file, "--format", "markdown"});
    EXPECT_NE(md.out.find("| 1 | 5 | a\\|b \\*c\\* \\<d\\> | Very high |\n"), std::string::npos) << md.out;
}

TEST_F(RankTest, EmptyTablesSaySo) {
    clear_tables();
    const ToolRun run = run_tool_with({"rank", save_tables(dir, "empty.dat")});
    // Empty tables are a valid file, not an error.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No criteria.\n\nNo objects.\n");
}

}  // namespace

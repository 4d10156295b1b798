// The why command: each score as its terms, and what separates neighbours.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_fixture.h"

namespace {

using nlohmann::json;

// The directory is a member, so it outlives the test body and goes away with the fixture.
// example() rebuilds the global tables from nothing, so the tests that use it do not depend on
// what ran before.
struct WhyTest : ::testing::Test {
    TempDir dir;
    std::string example() {
        build_worked_example();
        return save_tables(dir, "example.dat");
    }
};

TEST_F(WhyTest, WorkedExampleAsText) {
    const ToolRun run = run_tool_with({"why", example()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    expect_snapshot("why_example.txt", run.out);
}

// Takes the value as an argument instead of multiplying priority by rating, so a test states the
// product it expects. Comparing whole objects also catches a missing or an extra key.
json term(const char* criterion, int priority, int rating, const char* label, int value) {
    return {{"criterion", criterion}, {"priority", priority}, {"rating", rating}, {"label", label}, {"value", value}};
}

TEST_F(WhyTest, WorkedExampleAsJson) {
    const ToolRun run = run_tool_with({"why", example(), "--format", "json"});
    // ASSERT stops here on failure, because json::parse would throw on output that is not JSON.
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    ASSERT_EQ(doc["objects"].size(), 4u);
    // Charlie: 5 x -3 + 5 x 5 + 5 x 2, largest term first.
    EXPECT_EQ(doc["objects"][0]["name"], "Charlie");
    EXPECT_EQ(doc["objects"][0]["terms"],
              json::array({term("Quality", 5, 5, "Very high", 25), term("Support", 2, 5, "Very high", 10),
                           term("Price", -3, 5, "Very high", -15)}));
    // Alpha: 4 x -3 + 3 x 5 + 2 x 2 = 7.
    EXPECT_EQ(doc["objects"][3]["terms"],
              json::array({term("Quality", 5, 3, "Medium", 15), term("Support", 2, 2, "Low", 4),
                           term("Price", -3, 4, "High", -12)}));
    // The terms shown have to add up to the score shown, for example 25 + 10 - 15 = 20 for
    // Charlie.
    for (const auto& o : doc["objects"]) {
        int sum = 0;
        for (const auto& t : o["terms"]) sum += t["value"].get<int>();
        EXPECT_EQ(sum, o["score"].get<int>()) << o["name"];
    }
    // Four ranked objects make three adjacent pairs; a margin is the upper score less the lower
    // one, here 20 - 16 = 4.
    const json& pairs = doc["neighbours"];
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0]["upper"]["name"], "Charlie");
    EXPECT_EQ(pairs[0]["lower"]["name"], "Bravo");
    EXPECT_EQ(pairs[0]["margin"], 4);
    // Support 10 - 2, Quality 25 - 20, Price -15 - -6.
    const int first[] = {8, 5, -9};
    // Largest difference first; together they give the margin, 8 + 5 - 9 = 4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pairs[0]["differences"][size_t(i)]["value"], first[i]);
    EXPECT_EQ(pairs[0]["differences"][2], json({{"criterion", "Price"}, {"priority", -3}, {"upper_term", -15},
                                               {"lower_term", -6}, {"value", -9}}));
    // Bravo and Delta are level; Delta and Alpha differ only on Price.
    EXPECT_EQ(pairs[1]["margin"], 0);
    // Level scores still have differences that cancel out: Quality 20 - 15, Support 2 - 4 and
    // Price -6 - -3 give 5 - 2 - 3 = 0.
    EXPECT_EQ(pairs[1]["differences"].size(), 3u);
    EXPECT_EQ(pairs[2]["margin"], 9);
    // Equal ratings on Quality and Support leave no entry, so Price alone carries the margin: -3 -
    // -12 = 9.
    ASSERT_EQ(pairs[2]["differences"].size(), 1u);
    EXPECT_EQ(pairs[2]["differences"][0]["criterion"], "Price");
    EXPECT_EQ(pairs[2]["differences"][0]["value"], 9);
}

TEST_F(WhyTest, LevelObjectsWithTheSameRatingsSaySo) {
    clear_tables();
    add_criterion("Only", 2);
    add_object("Twin A", {4});
    add_object("Twin B", {4});
    const ToolRun run = run_tool_with({"why", save_tables(dir, "twins.dat")});
    // The heading would take 81 columns; it breaks at the last blank before.
    EXPECT_NE(run.out.find("1= Twin A (8) is level with 1= Twin B (8) and stands first because it comes\n"
                           "  first in the file\n  They have the same rating on every criterion.\n"),
              std::string::npos)
        << run.out;
}

TEST_F(WhyTest, OneObjectByNameOrPosition) {
    const std::string file = example();
    // The ranking is Charlie, Bravo, Delta, Alpha, so position 3 is Delta although its printed
    // rank is 2=, shared with Bravo.
    for (const char* wanted : {"Delta", "3"}) {
        const json doc = json::parse(run_tool_with({"why", file, wanted, "--format", "json"}).out);
        ASSERT_EQ(doc["objects"].size(), 1u) << wanted;
        EXPECT_EQ(doc["objects"][0]["name"], "Delta");
        // Its neighbours above (Bravo) and below (Alpha).
        ASSERT_EQ(doc["neighbours"].size(), 2u);
        EXPECT_EQ(doc["neighbours"][0]["upper"]["name"], "Bravo");
        EXPECT_EQ(doc["neighbours"][1]["lower"]["name"], "Alpha");
    }
    const ToolRun missing = run_tool_with({"why", file, "Echo"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no object named \"Echo\""), std::string::npos) << missing.err;
    // With four objects, 5 is neither a name nor a position.
    EXPECT_EQ(run_tool_with({"why", file, "5"}).status, 1);
}

TEST_F(WhyTest, CsvHasOneRowPerTermAndDifference) {
    const ToolRun run = run_tool_with({"why", example(), "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One header serves the term, margin and difference rows, which leave the columns that do not
    // apply to them empty.
    EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
              "Section,Rank,Object,Score,Other rank,Other object,Other score,Criterion,Priority,Rating,Value");
    // The line ends on both sides of the text make the search match a whole row, not part of a
    // longer one.
    EXPECT_NE(run.out.find("\r\nterm,1,\"Charlie\",20,,,,\"Quality\",5,Very high,25\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("\r\nmargin,1,\"Charlie\",20,2=,\"Bravo\",16,,,,4\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("\r\ndifference,2=,\"Delta\",16,4,\"Alpha\",7,\"Price\",-3,,9\r\n"), std::string::npos);
}

}  // namespace

// Scoring and ranking of the objects table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model/scoring.h"
#include "support.h"

namespace {

struct Obj {
    const char* name;
    // May be shorter than the table's ten columns, or longer than the list of weights; columns not
    // given stay 0.
    std::vector<int8_t> ratings;
    int16_t score;  // as stored before the call: any in-use mark
};

struct Ranked {
    const char* name;
    // The sum as object_score() reads it, not the raw stored field, which also serves as the
    // in-use mark.
    int score;
};

struct Case {
    const char* title;
    std::vector<int8_t> weights;
    std::vector<Obj> objects;
    std::vector<Ranked> expected;  // slots 0.. after the call
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.title; }

// One value for each criterion column, used for the extreme sums: 10 * 9 * 5 = 450 and its
// negative.
std::vector<int8_t> all(int8_t value) { return std::vector<int8_t>(MAX_CRITERIA, value); }

// In the first case Bravo is -6 + 20 + 2 = 16 and Delta is -3 + 15 + 4 = 16, so Bravo, stored
// first, must stay ahead. In the leftover case only the first two columns have a weight, giving 2
// + 3 = 5; the ratings 5 and 4 further on count for nothing.
const Case cases[] = {
    {"worked example, equal scores keep their order",
     {-3, 5, 2},
     {{"Alpha", {4, 3, 2}, 1}, {"Bravo", {2, 4, 1}, 1}, {"Charlie", {5, 5, 5}, 1}, {"Delta", {1, 3, 2}, 1}},
     {{"Charlie", 20}, {"Bravo", 16}, {"Delta", 16}, {"Alpha", 7}}},
    {"no objects", {4}, {}, {}},
    {"one object is scored and stays", {4, -1}, {{"Solo", {2, 5}, 7}}, {{"Solo", 3}}},
    {"already in order", {1}, {{"A", {5}, 5}, {"B", {4}, 4}, {"C", {1}, 1}}, {{"A", 5}, {"B", 4}, {"C", 1}}},
    {"negative scores after positive, among themselves descending",
     {-3, 2, 1},
     {{"Minus12", {5, 1, 1}, 1}, {"Plus5", {1, 3, 2}, 1}, {"Minus3", {2, 1, 1}, 1}},
     {{"Plus5", 5}, {"Minus3", -3}, {"Minus12", -12}}},
    {"ten criteria of +9 rated 5 give 450", all(9), {{"Top", all(5), 1}}, {{"Top", 450}}},
    {"ten criteria of -9 rated 5 give -450", all(-9), {{"Bottom", all(5), 1}}, {{"Bottom", -450}}},
    {"a rating under an empty criterion slot adds nothing",
     {2, 3},
     {{"Leftover", {1, 1, 5, 0, 0, 0, 0, 0, 0, 4}, 1}},
     {{"Leftover", 5}}},
    {"an object under creation is scored",
     {2},
     {{"Old", {3}, 6}, {"New", {5}, NEW_OBJECT_SCORE}},
     {{"New", 10}, {"Old", 6}}},
    {"a zero sum stays in use between positive and negative scores",
     {2, -2},
     {{"Negative", {1, 3}, 1}, {"Zero", {4, 4}, 1}, {"Positive", {3, 1}, 1}},
     {{"Positive", 4}, {"Zero", 0}, {"Negative", -4}}},
    {"zero sums keep their order among themselves",
     {2, -2},
     {{"ZeroA", {1, 1}, 1}, {"Minus", {1, 2}, 1}, {"ZeroB", {5, 5}, 1}, {"ZeroC", {3, 3}, 1}},
     {{"ZeroA", 0}, {"ZeroB", 0}, {"ZeroC", 0}, {"Minus", -2}}},
};

class Scoring : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        start_fresh();
        const Case& c = GetParam();
        // Fixture ratings pad with 0 to ten columns, as set_object leaves them.
        for (size_t k = 0; k < c.weights.size(); ++k) set_criterion(int(k), "C", c.weights[k]);
        // Each record is first laid down with no ratings, then the given ones are written over it,
        // so the remaining columns keep their 0.
        for (size_t j = 0; j < c.objects.size(); ++j) {
            const Obj& o = c.objects[j];
            set_object(int(j), o.name, {}, o.score);
            for (size_t k = 0; k < o.ratings.size(); ++k) objects[j].rating[k] = o.ratings[k];
        }
    }
};

void expect_ranking(const std::vector<Ranked>& expected) {
    // The count is asserted before any slot is read. A failure here leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(int(expected.size()), count_objects(objects));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].name, trimmed(objects[i].name)) << "rank " << i + 1;
        EXPECT_TRUE(object_in_use(objects[i])) << "rank " << i + 1;
        EXPECT_EQ(expected[i].score, object_score(objects[i])) << "rank " << i + 1;
    }
}

TEST_P(Scoring, ScoresAndRanks) {
    score_and_sort();
    expect_ranking(GetParam().expected);
}

// Sorting a sorted table must be a no-op down to the last byte. The cases with ties matter most: a
// sort that exchanged equal scores would change their order on the second call.
TEST_P(Scoring, SecondCallChangesNothing) {
    score_and_sort();
    Object after_first[MAX_OBJECTS + 1];
    std::memcpy(after_first, objects, sizeof objects);
    score_and_sort();
    EXPECT_EQ(0, std::memcmp(after_first, objects, sizeof objects));
    expect_ranking(GetParam().expected);
}

// GoogleTest allows only letters, digits and underscores in a test name, so other characters
// become underscores. Names must also be unique: the +9 and -9 cases differ only by the extra
// underscore from "-450".
INSTANTIATE_TEST_SUITE_P(Cases, Scoring, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    // The cast is needed because isalnum is undefined for a negative char.
    for (const char* p = info.param.title; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
});

TEST(ScoringRecords, RecordsTravelWholeAndEmptySlotsStayUntouched) {
    start_fresh();
    set_criterion(0, "Only", 1);
    set_object(0, "Low", {1}, 1);
    set_object(1, "High", {5}, 1);
    // A byte the scoring has no use for, set so that the test can see the whole record move with
    // its name and ratings.
    objects[1].reserved = 0xAB;
    // A left-over record after the run: not in use, so never scored or moved.
    set_object(2, "Ghost", {4}, 0);
    // Ghost would score 4 and rank between High and Low if the sort went past the end of the run.
    const Object ghost = objects[2];
    score_and_sort();
    EXPECT_EQ("High", trimmed(objects[0].name));
    EXPECT_EQ(5, objects[0].rating[0]);
    EXPECT_EQ(0xAB, objects[0].reserved);
    EXPECT_EQ("Low", trimmed(objects[1].name));
    EXPECT_EQ(0, objects[1].reserved);
    EXPECT_EQ(0, std::memcmp(&ghost, &objects[2], sizeof ghost));
}

TEST(ScoringRecords, AlreadySortedMakesNoExchange) {
    start_fresh();
    set_criterion(0, "Only", 1);
    set_object(0, "A", {5}, 5);
    set_object(1, "B", {2}, 2);
    // A known pattern, so that an exchange, which copies a record through this buffer, would show.
    std::memset(&scratch, 0x5A, sizeof scratch);
    const Object untouched = scratch;
    score_and_sort();
    // The exchange buffer is written only by an exchange.
    EXPECT_EQ(0, std::memcmp(&untouched, &scratch, sizeof scratch));
}

TEST(ScoringRecords, FullTableOfNegativeScoresLeavesSlotTwentyEmpty) {
    start_fresh();
    set_criterion(0, "Cost", -1);
    // Ratings run 1 to 5 over and over, so the twenty scores are four each of -1 to -5, with many
    // ties and many exchanges.
    for (int j = 0; j < MAX_OBJECTS; ++j) set_object(j, "N", {int8_t(1 + j % 5)}, 1);
    score_and_sort();
    // The empty end slot scores 0, above every negative score: sorting it
    // into the run would break the table.
    const Object empty{};
    EXPECT_EQ(0, std::memcmp(&empty, &objects[MAX_OBJECTS], sizeof empty));
    ASSERT_EQ(MAX_OBJECTS, count_objects(objects));
    for (int j = 0; j + 1 < MAX_OBJECTS; ++j) EXPECT_GE(object_score(objects[j]), object_score(objects[j + 1]));
    EXPECT_EQ(-1, object_score(objects[0]));
    EXPECT_EQ(-5, object_score(objects[MAX_OBJECTS - 1]));
}

TEST(ScoringRecords, ZeroSumIsNeitherEmptyNorNew) {
    start_fresh();
    set_criterion(0, "Plus", 2);
    set_criterion(1, "Minus", -2);
    // Starts with the mark of an object under creation and sums to 6 - 6 = 0. Scoring must replace
    // that mark, yet not with a value that reads as an empty slot.
    set_object(0, "Even", {3, 3}, NEW_OBJECT_SCORE);
    score_and_sort();
    EXPECT_TRUE(object_in_use(objects[0]));
    EXPECT_NE(NEW_OBJECT_SCORE, objects[0].score);
    EXPECT_EQ(0, object_score(objects[0]));
    EXPECT_EQ(1, count_objects(objects));
    // A null result means that no table rule is broken.
    EXPECT_EQ(nullptr, broken_table_rule(criteria, objects));
}

}  // namespace

// The object ranking screen: its card, the object on view, and the keys
// that walk, add, edit and remove objects.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model/scoring.h"
#include "screen/screen.h"
#include "support.h"
#include "ui/ui.h"

namespace {

// Quality +5, Price -3, Support +2. Scores: Alpha 15, Bravo 12, Charlie 0
// (a zero sum), Delta -8; stored out of order with stale marks.
void four_objects() {
    set_criterion(0, "Quality", 5);
    set_criterion(1, "Price", -3);
    set_criterion(2, "Support", 2);
    // Charlie comes out at 2*5 - 4*3 + 1*2 = 0. The zero sum is wanted here, because it lets the
    // tests show that such an object can still be ranked, walked to, edited and deleted.
    set_object(0, "Charlie", {2, 4, 1}, 1);
    set_object(1, "Delta", {1, 5, 1}, 1);
    set_object(2, "Bravo", {3, 3, 3}, 1);
    set_object(3, "Alpha", {4, 3, 2}, 1);
}

std::string shown_name() { return trimmed(cells_text(6, 12, 51).c_str()); }
// The rank is left untrimmed, so expected values carry the padding of the three-cell field: "1  ",
// "20 ", or three blanks when no object is shown.
std::string shown_rank() { return cells_text(7, 13, 3); }
// Criterion k has its row at screen row 10 + k. Nine cells hold the longest label compared here,
// "Very high", so shorter ones are expected with trailing blanks.
std::string label(int k) { return cells_text(10 + k, 57, 9); }
const std::string NO_LABEL(9, ' ');

// Reads the table instead of the screen, in slot order, which is rank order once the objects are
// sorted. The loop has no bound of its own: it relies on the run having no gaps and on an unused
// slot ending it, which a full table has at index MAX_OBJECTS.
std::vector<std::string> names_in_use() {
    std::vector<std::string> names;
    for (int j = 0; object_in_use(objects[j]); ++j) names.push_back(trimmed(objects[j].name));
    return names;
}

class ObjectScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are reset before drawing, so that nothing from an earlier test reaches the
        // main screen the card is later laid over.
        start_fresh();
        draw_main_screen();
    }
    // Runs the screen on the queued keys; true when Esc made it return.
    bool run() {
        // The flag is set only after object_screen() has come back by itself. If the keys run out
        // first it stays false, so a test that expects false from run() also checks that the
        // screen was still open and waiting for a key.
        bool returned = false;
        EXPECT_TRUE(run_until_keys_run_out([&] {
            object_screen();
            returned = true;
        }));
        return returned;
    }
};

TEST_F(ObjectScreen, WithNoObjectsShowsEmptyFieldsAndIgnoresEveryCommandButInsert) {
    set_criterion(0, "Quality", 5);
    set_criterion(1, "Price", -3);
    // If Enter opened an editor with no object present, the 'x' and the second Enter would go to
    // that editor. Here they must leave the table untouched.
    press({K_UP, K_DOWN, K_DELETE, K_ENTER, 'x', K_ENTER});
    EXPECT_FALSE(run());
    EXPECT_EQ("Object :", cells_text(6, 3, 8));
    EXPECT_EQ("Ranking :", cells_text(7, 3, 9));
    EXPECT_EQ("", shown_name());
    EXPECT_EQ("   ", shown_rank());
    EXPECT_EQ("Quality", trimmed(cells_text(10, 13, 40).c_str()));
    EXPECT_EQ("Price", trimmed(cells_text(11, 13, 40).c_str()));
    EXPECT_EQ(std::string(40, ' '), cells_text(12, 13, 40));
    for (int k = 0; k < MAX_CRITERIA; ++k) EXPECT_EQ(NO_LABEL, label(k)) << "criterion row " << k;
    // One slot more than MAX_OBJECTS, to match the size of the objects table, so the comparison
    // covers the end slot too.
    const Object empty[MAX_OBJECTS + 1]{};
    EXPECT_EQ(0, std::memcmp(empty, objects, sizeof objects));
}

// four_objects() stores Charlie, Delta, Bravo, Alpha with the same mark on each, so the order and
// the ranks seen here must come from opening the screen. Alpha's ratings 4, 3, 2 read High,
// Medium, Low.
TEST_F(ObjectScreen, OpensScoredAndSortedAtRankOne) {
    four_objects();
    EXPECT_FALSE(run());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta"}), names_in_use());
    EXPECT_EQ("Alpha", shown_name());
    EXPECT_EQ("1  ", shown_rank());
    EXPECT_EQ("High     ", label(0));
    EXPECT_EQ("Medium   ", label(1));
    EXPECT_EQ("Low      ", label(2));
    for (int k = 3; k < MAX_CRITERIA; ++k) EXPECT_EQ(NO_LABEL, label(k));
}

struct Walk {
    // The title also becomes the test's name without any change, so it may hold only letters,
    // digits and underscores.
    const char* title;
    std::vector<int> keys;
    const char* name;
    const char* rank;
};

// GoogleTest finds this overload through the type's namespace and prints the title in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Walk& w, std::ostream* os) { *os << w.title; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ObjectScreenWalk : public ObjectScreen, public ::testing::WithParamInterface<Walk> {};

TEST_P(ObjectScreenWalk, ShowsTheObjectAtTheSelectedRank) {
    four_objects();
    for (int k : GetParam().keys) press({k});
    EXPECT_FALSE(run());
    EXPECT_EQ(GetParam().name, shown_name());
    EXPECT_EQ(GetParam().rank, shown_rank());
}

// With four objects the selection must stay within ranks 1 to 4: five Downs end on Delta at rank
// 4, and an Up at rank 1 stays on Alpha.
INSTANTIATE_TEST_SUITE_P(
    Keys, ObjectScreenWalk,
    ::testing::Values(Walk{"down_once", {K_DOWN}, "Bravo", "2  "},
                      Walk{"down_onto_the_zero_sum", {K_DOWN, K_DOWN}, "Charlie", "3  "},
                      Walk{"down_to_the_last", {K_DOWN, K_DOWN, K_DOWN}, "Delta", "4  "},
                      Walk{"down_never_onto_an_empty_slot", {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN}, "Delta", "4  "},
                      Walk{"up_at_rank_one", {K_UP}, "Alpha", "1  "},
                      Walk{"down_and_back_up", {K_DOWN, K_DOWN, K_UP}, "Bravo", "2  "},
                      Walk{"keys_that_mean_nothing",
                           {K_F10, 'a', 'Q', ' ', K_HOME, K_END, K_LEFT, K_RIGHT, K_F1, K_BACKSPACE},
                           "Alpha",
                           "1  "}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(ObjectScreen, IgnoredKeysChangeNeitherScreenNorTables) {
    four_objects();
    // This run has no keys. It sorts the table and draws the card, so that the state saved next is
    // the settled one; without it the second run's sorting would show up as a change.
    run();
    const std::string before = screen_snapshot();
    Object tables_before[MAX_OBJECTS + 1];
    std::memcpy(tables_before, objects, sizeof objects);
    press({K_F10, 'a', 'Z', '1', K_HOME, K_END, K_LEFT, K_RIGHT, K_F1, K_BACKSPACE, 0x00, 0x3C});
    EXPECT_FALSE(run());
    EXPECT_EQ(before, screen_snapshot());
    EXPECT_EQ(0, std::memcmp(tables_before, objects, sizeof objects));
}

TEST_F(ObjectScreen, EscReturnsAndLeavesTheCardOnTheDisplay) {
    four_objects();
    press({K_DOWN, K_ESC});
    EXPECT_TRUE(run());
    EXPECT_EQ("Bravo", shown_name());
    EXPECT_EQ("\xBA   List   \xBA\xB1", cells_text(3, 16, 13));
}

TEST_F(ObjectScreen, InsertPreparesTheFirstSlotWhileTheEditorRuns) {
    set_criterion(0, "Quality", 5);
    set_criterion(1, "Price", -3);
    set_criterion(2, "Support", 2);
    // Running out of keys in the middle of the edit leaves the half-made object in its slot, where
    // its mark, default ratings and labels can be looked at.
    press({K_INSERT});  // the keys run out in the name field
    EXPECT_FALSE(run());
    EXPECT_EQ(NEW_OBJECT_SCORE, objects[0].score);
    EXPECT_EQ("1  ", shown_rank());
    EXPECT_EQ("", shown_name());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(DEFAULT_RATING, objects[0].rating[k]);
        EXPECT_EQ("Medium   ", label(k));
    }
    // Columns without a criterion get no default rating: they stay 0 and show no label.
    for (int k = 3; k < MAX_CRITERIA; ++k) {
        EXPECT_EQ(0, objects[0].rating[k]);
        EXPECT_EQ(NO_LABEL, label(k));
    }
}

TEST_F(ObjectScreen, InsertOnAnEmptyListGivesRankOne) {
    set_criterion(0, "Quality", 5);
    set_criterion(1, "Price", -3);
    press({K_INSERT});
    type("Alpha");
    // The first Enter accepts the name, Right raises Quality from Medium to High, and the last two
    // Enters accept Quality and then Price, which stays Medium. The score is 4*5 - 3*3 = 11.
    press({K_ENTER, K_RIGHT, K_ENTER, K_ENTER});
    EXPECT_FALSE(run());
    ASSERT_EQ(1, count_objects(objects));
    EXPECT_EQ("Alpha", trimmed(objects[0].name));
    EXPECT_EQ(4 * 5 + 3 * -3, object_score(objects[0]));
    EXPECT_EQ("Alpha", shown_name());
    EXPECT_EQ("1  ", shown_rank());
    EXPECT_EQ("High     ", label(0));
    EXPECT_EQ("Medium   ", label(1));
}

TEST_F(ObjectScreen, TwentiethObjectIsAddedAndTheTwentyFirstRefused) {
    set_criterion(0, "Quality", 5);
    // One slot is left free. Each object scores 3*5 = 15, and so does the new one with its default
    // rating, so as the last of equals it stays in the last slot.
    for (int j = 0; j < MAX_OBJECTS - 1; ++j) set_object(j, "Old", {3}, 1);
    press({K_INSERT});
    type("Twenty");
    press({K_ENTER, K_ENTER});
    // Refused silently: Esc then reaches the screen, not an editor.
    press({K_INSERT, K_ESC});
    // Had the second Insert opened an editor, Esc would have ended that editor and the screen
    // would still be waiting, making run() false.
    EXPECT_TRUE(run());
    ASSERT_EQ(MAX_OBJECTS, count_objects(objects));
    EXPECT_EQ("Twenty", trimmed(objects[MAX_OBJECTS - 1].name));
    const Object empty{};
    EXPECT_EQ(0, std::memcmp(&empty, &objects[MAX_OBJECTS], sizeof empty));

    // From rank 1 the last rank is 19 steps away, so 25 Downs also press against the end of a full
    // table, where the empty end slot must not be selected.
    for (int i = 0; i < 25; ++i) press({K_DOWN});
    EXPECT_FALSE(run());
    EXPECT_EQ("Twenty", shown_name());
    EXPECT_EQ("20 ", shown_rank());
}

struct Cancel {
    const char* title;
    // These keys follow the typed name, so the first of them still acts in the name field.
    std::vector<int> keys;
};

void PrintTo(const Cancel& c, std::ostream* os) { *os << c.title; }

class ObjectScreenCancel : public ObjectScreen, public ::testing::WithParamInterface<Cancel> {};

TEST_P(ObjectScreenCancel, LeavesListAndScreenAsBefore) {
    four_objects();
    press({K_DOWN});
    // Leaves Bravo on display for the snapshot. The next run opens at rank 1 again, so it needs
    // its own Down to have Bravo selected before the Insert.
    run();
    const std::string before = screen_snapshot();
    Object tables_before[MAX_OBJECTS + 1];
    std::memcpy(tables_before, objects, sizeof objects);

    press({K_DOWN, K_INSERT});
    type("Temp");
    for (int k : GetParam().keys) press({k});
    EXPECT_FALSE(run());
    EXPECT_EQ(before, screen_snapshot());
    // The four stored objects must match byte for byte. The slot the cancelled object used is
    // checked below by its score and the first byte of its name, not by its whole record.
    EXPECT_EQ(0, std::memcmp(tables_before, objects, 4 * sizeof(Object)));
    EXPECT_EQ(4, count_objects(objects));
    EXPECT_EQ(0, objects[4].score);
    EXPECT_EQ(0, objects[4].name[0]);
}

// With three criteria the editor has four steps, the name and three ratings. The cases leave it at
// the name, at the first rating and at the last, after ratings have already been changed or
// accepted.
INSTANTIATE_TEST_SUITE_P(Keys, ObjectScreenCancel,
                         ::testing::Values(Cancel{"esc_in_the_name", {K_ESC}},
                                           Cancel{"esc_in_the_first_rating", {K_ENTER, K_RIGHT, K_ESC}},
                                           Cancel{"esc_in_the_last_rating", {K_ENTER, K_LEFT, K_ENTER, K_ENTER, K_ESC}}),
                         [](const auto& info) { return std::string(info.param.title); });

struct Removal {
    const char* title;
    std::vector<int> keys;
    // Names expected in the table afterwards, in rank order. Their count also tells the test at
    // which slot the empty part begins.
    std::vector<std::string> left;
    const char* name;
    const char* rank;
};

void PrintTo(const Removal& r, std::ostream* os) { *os << r.title; }

class ObjectScreenDelete : public ObjectScreen, public ::testing::WithParamInterface<Removal> {};

TEST_P(ObjectScreenDelete, ClosesTheRunAndShowsTheFollower) {
    four_objects();
    for (int k : GetParam().keys) press({k});
    EXPECT_FALSE(run());
    EXPECT_EQ(GetParam().left, names_in_use());
    EXPECT_EQ(GetParam().name, shown_name());
    EXPECT_EQ(GetParam().rank, shown_rank());
    const Object empty{};
    // Checks from the first slot after the run up to and including the end slot. After one removal
    // from four objects, slot 3 must be all zero again, so closing the gap may not leave a second
    // copy of the last record behind.
    for (int j = int(GetParam().left.size()); j <= MAX_OBJECTS; ++j)
        EXPECT_EQ(0, std::memcmp(&empty, &objects[j], sizeof empty)) << "slot " << j;
}

// The selection keeps its rank number, so the follower appears there. Removing the last rank has
// no follower: deleting Delta at rank 4 shows Charlie at rank 3, and a second Delete then shows
// Bravo at rank 2. In the last case the fifth Delete meets an empty list and must do nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ObjectScreenDelete,
    ::testing::Values(
        Removal{"first", {K_DELETE}, {"Bravo", "Charlie", "Delta"}, "Bravo", "1  "},
        Removal{"middle", {K_DOWN, K_DELETE}, {"Alpha", "Charlie", "Delta"}, "Charlie", "2  "},
        Removal{"the_zero_sum", {K_DOWN, K_DOWN, K_DELETE}, {"Alpha", "Bravo", "Delta"}, "Delta", "3  "},
        Removal{"last_rank_moves_the_selection_up", {K_DOWN, K_DOWN, K_DOWN, K_DELETE}, {"Alpha", "Bravo", "Charlie"},
                "Charlie", "3  "},
        Removal{"down_to_the_end_twice",
                {K_DOWN, K_DOWN, K_DOWN, K_DELETE, K_DELETE},
                {"Alpha", "Bravo"},
                "Bravo",
                "2  "},
        Removal{"all_four", {K_DELETE, K_DELETE, K_DELETE, K_DELETE, K_DELETE}, {}, "", "   "}),
    [](const auto& info) { return std::string(info.param.title); });

// The criterion names belong to the other table and must stay on the card when the last object
// goes.
TEST_F(ObjectScreen, DeletingTheOnlyObjectBlanksNameRankAndRatings) {
    set_criterion(0, "Quality", 5);
    set_criterion(1, "Price", -3);
    set_object(0, "Single", {5, 1}, 1);
    press({K_DELETE});
    EXPECT_FALSE(run());
    EXPECT_EQ(0, count_objects(objects));
    EXPECT_EQ("", shown_name());
    EXPECT_EQ("   ", shown_rank());
    for (int k = 0; k < MAX_CRITERIA; ++k) EXPECT_EQ(NO_LABEL, label(k)) << "criterion row " << k;
    EXPECT_EQ("Quality", trimmed(cells_text(10, 13, 40).c_str()));
}

// Bravo (rank 2) becomes Quality "Very high", Price "Very low ": 25 - 3 + 6.
void raise_bravo() { press({K_DOWN, K_ENTER, K_ENTER, K_RIGHT, K_RIGHT, K_ENTER, K_LEFT, K_LEFT, K_ENTER, K_ENTER}); }

// Bravo rises to 28, above Alpha's 15, and the two change places. The selection is a rank and not
// an object, so rank 2 now shows Alpha.
TEST_F(ObjectScreen, EditedObjectTakesItsNewRankAndTheSelectionStays) {
    four_objects();
    raise_bravo();
    EXPECT_FALSE(run());
    EXPECT_EQ((std::vector<std::string>{"Bravo", "Alpha", "Charlie", "Delta"}), names_in_use());
    EXPECT_EQ(28, object_score(objects[0]));
    EXPECT_EQ("Alpha", shown_name());
    EXPECT_EQ("2  ", shown_rank());
    EXPECT_EQ("High     ", label(0));
}

TEST_F(ObjectScreen, UpAfterTheEditShowsTheEditedObjectAtRankOne) {
    four_objects();
    raise_bravo();
    press({K_UP});
    EXPECT_FALSE(run());
    EXPECT_EQ("Bravo", shown_name());
    EXPECT_EQ("1  ", shown_rank());
    EXPECT_EQ("Very high", label(0));
    EXPECT_EQ("Very low ", label(1));
    EXPECT_EQ("Medium   ", label(2));
}

// Charlie reaches 15 from below, passes Bravo's 12 and stops under Alpha, because equal scores are
// not exchanged. The selection stays at rank 3, where Bravo now stands.
TEST_F(ObjectScreen, ZeroSumObjectCanBeEditedAndKeepsItsSideOfAnEqualScore) {
    four_objects();
    // Charlie's Quality from Low to Very high: 25 - 12 + 2 = 15, Alpha's score.
    press({K_DOWN, K_DOWN, K_ENTER, K_ENTER, K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER, K_ENTER, K_ENTER});
    EXPECT_FALSE(run());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Charlie", "Bravo", "Delta"}), names_in_use());
    EXPECT_EQ("Bravo", shown_name());
    EXPECT_EQ("3  ", shown_rank());
}

// Echo enters after Delta and scores 15 - 9 + 6 = 12. It passes Delta and Charlie but halts below
// Bravo, which has the same score.
TEST_F(ObjectScreen, NewObjectRanksAfterEqualScores) {
    four_objects();
    press({K_INSERT});
    type("Echo");
    press({K_ENTER, K_ENTER, K_ENTER, K_ENTER});  // all Medium: 12, Bravo's score
    EXPECT_FALSE(run());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "Echo", "Charlie", "Delta"}), names_in_use());
    EXPECT_EQ("Alpha", shown_name());  // the selection does not follow the new object
}

TEST_F(ObjectScreen, NewObjectWithAZeroSumStaysInUse) {
    four_objects();
    press({K_INSERT});
    type("Even");
    // Low, High, Very low: 10 - 12 + 2.
    press({K_ENTER, K_LEFT, K_ENTER, K_RIGHT, K_ENTER, K_LEFT, K_LEFT, K_ENTER});
    // Even ties with Charlie at zero and ranks after it, so three Downs from rank 1 reach it at
    // rank 4.
    for (int i = 0; i < 3; ++i) press({K_DOWN});
    EXPECT_FALSE(run());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Even", "Delta"}), names_in_use());
    EXPECT_EQ(0, object_score(objects[3]));
    EXPECT_EQ("Even", shown_name());
    EXPECT_EQ("4  ", shown_rank());
    EXPECT_EQ("Low      ", label(0));
    EXPECT_EQ("High     ", label(1));
    EXPECT_EQ("Very low ", label(2));
}

TEST_F(ObjectScreen, MonochromeCardIsPlain) {
    mono = 1;
    four_objects();
    // SetUp drew the main screen before mono was set, so it has to be drawn again or its colours
    // would still be there.
    draw_main_screen();
    EXPECT_FALSE(run());
    // Stops at the first cell with another attribute, since a coloured card could otherwise report
    // over a thousand failures.
    for (int r = 4; r <= 23; ++r)
        for (int c = 1; c <= 78; ++c) ASSERT_EQ(0x07, attr_at(r, c)) << "row " << r << " col " << c;
}

TEST_F(ObjectScreen, SnapshotOverTheMainScreen) {
    four_objects();
    EXPECT_FALSE(run());
    expect_snapshot("object_screen");
}

}  // namespace

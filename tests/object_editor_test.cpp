// The object editor: the name, then one rating step per criterion in use.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "support.h"
#include "ui/ui.h"

namespace {

// Draws an object's card, runs edit_object on queued keys and compares the record, edit_ok and the
// label colours with their state before the edit. The first Enter ends the name and each later one
// ends a rating step; Esc gives the whole edit up, which restores an existing object but empties
// the slot of a new one. When the keys run out instead, the edit stays half done and the test sees
// the step in progress. Slots and keys must be set up before edit() is called.
std::string label(int k) { return cells_text(10 + k, 57, 9); }

class ObjectEditor : public ::testing::Test {
protected:
    void SetUp() override {
        start_fresh();
        set_criterion(0, "Quality", 5);
        set_criterion(1, "Price", -3);
        set_criterion(2, "Support", 2);
        set_criterion(3, "Looks", 1);
        set_object(0, "Alpha", {4, 3, 2, 3}, 15);
        set_object(1, "Bravo", {1, 5, 3, 3}, -7);
    }
    // The editor's precondition: the card is drawn and the slot shown.
    void edit(uint8_t slot) {
        draw_main_screen();
        draw_object_screen();
        show_object(slot);
        // Both copies are taken after drawing and before the first key; taken later they would
        // already hold the highlight or the new name.
        card_attrs = attrs_of_label_column();
        entry = objects[slot];
        // True is expected whether the keys run out or the editor returns with some left, so tests
        // that care check the keys left as well.
        EXPECT_TRUE(run_until_keys_run_out([slot] { edit_object(slot); }));
    }
    // Covers one column more on both sides than the labels in 57 to 65, so a highlight that is too
    // wide shows up.
    static std::vector<uint8_t> attrs_of_label_column() {
        std::vector<uint8_t> a;
        for (int r = 10; r <= 19; ++r)
            for (int c = 56; c <= 66; ++c) a.push_back(attr_at(r, c));
        return a;
    }
    // Compares every byte, so the score and whatever follows the name's end count too.
    bool unchanged(uint8_t slot) const { return std::memcmp(&entry, &objects[slot], sizeof entry) == 0; }
    Object entry{};
    std::vector<uint8_t> card_attrs;
};

TEST_F(ObjectEditor, EscInTheNameKeepsTheRecordAndRunsNoRatingStep) {
    type("Zed");
    press({K_ESC, K_RIGHT, K_ENTER});
    edit(1);
    EXPECT_EQ(0, edit_ok);
    EXPECT_TRUE(unchanged(1));
    // Two keys are left but the count is three, because an arrow key counts twice.
    EXPECT_EQ(3, memory_keys_left());  // Right and Enter were never read
    EXPECT_EQ(card_attrs, attrs_of_label_column());
}

TEST_F(ObjectEditor, EscInTheNameKeepsAShortNameByteForByte) {
    // A name loaded from a file need not be blank-padded.
    std::memset(objects[0].name, 0, sizeof objects[0].name);
    // The rest of the name stays zero. Putting the name back from the edit field would fill it
    // with blanks and fail the comparison.
    std::memcpy(objects[0].name, "Kilo", 4);
    press({K_ESC});
    edit(0);
    EXPECT_EQ(0, edit_ok);
    EXPECT_TRUE(unchanged(0));
}

TEST_F(ObjectEditor, EscAtTheThirdCriterionPutsTheWholeRecordBack) {
    type("New ");
    // The first rating goes from 4 to 5 and the second from 3 to 1, both confirmed with Enter; the
    // third goes from 2 to 3 before Esc. All of them must be undone, not just the step in
    // progress.
    press({K_ENTER, K_RIGHT, K_ENTER, K_LEFT, K_LEFT, K_ENTER, K_RIGHT, K_ESC, K_ENTER});
    edit(0);
    EXPECT_EQ(0, edit_ok);
    EXPECT_TRUE(unchanged(0));
    EXPECT_EQ("Alpha", trimmed(objects[0].name));
    EXPECT_EQ(1, memory_keys_left());  // the fourth step never ran
    EXPECT_EQ(card_attrs, attrs_of_label_column());
}

TEST_F(ObjectEditor, UndoCopyIsTakenBeforeAnythingChanges) {
    type("Q");
    // The first rating drops from 4 to 3 and is confirmed, the second rises from 3 to 4 and stays
    // open. The record has changed by then, while the undo copy must not have.
    press({K_ENTER, K_LEFT, K_ENTER, K_RIGHT});
    edit(0);  // the keys run out in the second step
    EXPECT_EQ(0, std::memcmp(&entry, &object_before_edit, sizeof entry));
    EXPECT_EQ("QAlpha", trimmed(objects[0].name));
    EXPECT_EQ(3, objects[0].rating[0]);
    EXPECT_EQ(4, objects[0].rating[1]);
}

TEST_F(ObjectEditor, EnterAtEveryStepKeepsRatingsAndScore) {
    // One Enter for the name and four for the criteria; the x would be consumed if a fifth rating
    // step ran.
    press({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER, 'x'});
    edit(0);
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(1, memory_keys_left());
    const int8_t ratings[MAX_CRITERIA] = {4, 3, 2, 3};
    EXPECT_EQ(0, std::memcmp(ratings, objects[0].rating, sizeof ratings));
    EXPECT_EQ(15, objects[0].score);
    // The name is the field's 50 characters, blank-padded.
    EXPECT_EQ("Alpha" + std::string(45, ' '), std::string(objects[0].name));
    EXPECT_EQ(card_attrs, attrs_of_label_column());
}

TEST_F(ObjectEditor, AcceptedEditKeepsTheOldScoreForTheCaller) {
    // Backspace does nothing at position 0 and Delete removes the A, so Omega goes in front of
    // "lpha".
    press({K_BACKSPACE, K_DELETE});
    type("Omega");
    press({K_ENTER, K_LEFT, K_ENTER, K_ENTER, K_RIGHT, K_RIGHT, K_ENTER, K_ENTER});
    edit(0);
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ("Omegalpha", trimmed(objects[0].name));
    const int8_t ratings[MAX_CRITERIA] = {3, 3, 4, 3};
    EXPECT_EQ(0, std::memcmp(ratings, objects[0].rating, sizeof ratings));
    // The new ratings do not touch the score; rescoring is left to the caller.
    EXPECT_EQ(15, objects[0].score);
    EXPECT_EQ("Medium   ", label(0));
    EXPECT_EQ("High     ", label(2));
}

struct Step {
    // Also serves as the test's name, so it may hold only letters, digits and underscores.
    const char* title;
    int8_t start;
    std::vector<int> keys;
    int8_t rating;
    const char* label;
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.title; }

// ObjectEditor is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RatingStep : public ObjectEditor, public ::testing::WithParamInterface<Step> {};

TEST_P(RatingStep, StoresAtOnceAndStaysWithinTheScale) {
    // Set before edit(), so that the card is drawn with this rating and the copy in entry includes
    // it.
    objects[1].rating[0] = GetParam().start;
    press({K_ENTER});
    for (int k : GetParam().keys) press({k});
    edit(1);  // the keys run out inside the first rating step
    EXPECT_EQ(GetParam().rating, objects[1].rating[0]);
    EXPECT_EQ(GetParam().label, label(0));
    EXPECT_EQ(0, std::memcmp(entry.rating + 1, objects[1].rating + 1, MAX_CRITERIA - 1));
}

// The scale runs from 1 to 5 and does not wrap: from 4, three Lefts reach 1 and the other two
// change nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, RatingStep,
    ::testing::Values(Step{"left_at_very_low", 1, {K_LEFT}, 1, "Very low "},
                      Step{"right_at_very_high", 5, {K_RIGHT}, 5, "Very high"},
                      Step{"right_twice_from_medium", 3, {K_RIGHT, K_RIGHT}, 5, "Very high"},
                      Step{"third_right_from_medium", 3, {K_RIGHT, K_RIGHT, K_RIGHT}, 5, "Very high"},
                      Step{"left_from_medium", 3, {K_LEFT}, 2, "Low      "},
                      Step{"left_down_to_the_floor", 4, {K_LEFT, K_LEFT, K_LEFT, K_LEFT, K_LEFT}, 1, "Very low "},
                      Step{"down_and_up_again", 2, {K_LEFT, K_RIGHT, K_RIGHT}, 3, "Medium   "},
                      Step{"keys_that_mean_nothing",
                           4,
                           {K_UP, K_DOWN, K_INSERT, K_DELETE, K_F10, K_HOME, K_END, 'a', 'Z', ' ', K_BACKSPACE},
                           4,
                           "High     "}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(ObjectEditor, IgnoredKeysLeaveTheStepOpen) {
    press({K_ENTER, K_UP, K_DOWN, K_INSERT, K_DELETE, K_F10, 'q', K_ENTER, K_RIGHT});
    edit(0);
    // The Enter after the ignored keys ended the first step; Right then
    // raised the second rating, Medium to High.
    EXPECT_EQ(4, objects[0].rating[0]);
    EXPECT_EQ(4, objects[0].rating[1]);
    EXPECT_EQ("High     ", label(1));
}

TEST_F(ObjectEditor, OnlyTheRowBeingRatedIsHighlighted) {
    press({K_ENTER, K_ENTER, K_ENTER});
    edit(0);  // the keys run out in the third step
    for (int r = 10; r <= 19; ++r) {
        for (int c = 56; c <= 66; ++c) {
            // Two ratings were confirmed, so the third criterion, on row 12, is lit and the rows
            // above it are plain again.
            const bool lit = r == 12 && c >= 57 && c <= 65;
            EXPECT_EQ(lit ? 0x30 : 0x20, attr_at(r, c)) << "row " << r << " col " << c;
        }
    }
}

TEST_F(ObjectEditor, MonochromeHighlightUsesItsOwnMask) {
    mono = 1;
    press({K_ENTER, K_ENTER});
    edit(0);
    // Grey on black, 0x07, becomes reverse video, 0x70, which takes the mask 0x77 instead of the
    // 0x10 used in colour.
    EXPECT_EQ(0x70, attr_at(11, 57));
    EXPECT_EQ(0x70, attr_at(11, 65));
    EXPECT_EQ(0x07, attr_at(10, 57));
    EXPECT_EQ(0x07, attr_at(11, 66));
}

TEST_F(ObjectEditor, TenCriteriaWalkRowsTenToNineteen) {
    for (int k = 0; k < MAX_CRITERIA; ++k) set_criterion(k, "C", int8_t(k + 1));
    set_object(0, "Full", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 1);
    press({K_ENTER});
    for (int k = 0; k < MAX_CRITERIA; ++k) {
        // Step k presses Right k times; the scale stops at Very high.
        for (int i = 0; i < k; ++i) press({K_RIGHT});
        press({K_ENTER});
    }
    press({K_ENTER});
    edit(0);
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(1, memory_keys_left());  // no eleventh step
    // Rating k is 3 + k, capped at 5: step 1 gives 4, step 2 gives 5 and the later ones stay
    // there.
    const int8_t expected[MAX_CRITERIA] = {3, 4, 5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(0, std::memcmp(expected, objects[0].rating, sizeof expected));
    EXPECT_EQ("Medium   ", label(0));
    EXPECT_EQ("High     ", label(1));
    for (int k = 2; k < MAX_CRITERIA; ++k) EXPECT_EQ("Very high", label(k)) << "row " << 10 + k;
    EXPECT_EQ(0, objects[0].reserved);
    EXPECT_EQ(card_attrs, attrs_of_label_column());
}

TEST_F(ObjectEditor, TheTenthStepIsTheLastAndIsLit) {
    for (int k = 0; k < MAX_CRITERIA; ++k) set_criterion(k, "C", 1);
    set_object(0, "Full", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 1);
    press({K_ENTER});
    // With the name confirmed, nine more Enters end nine rating steps and leave the tenth open on
    // row 19.
    for (int k = 0; k < MAX_CRITERIA - 1; ++k) press({K_ENTER});
    edit(0);
    EXPECT_EQ(0x30, attr_at(19, 57));
    EXPECT_EQ(0x20, attr_at(18, 57));
}

struct NewCancel {
    const char* title;
    std::vector<int> keys;
};

void PrintTo(const NewCancel& c, std::ostream* os) { *os << c.title; }

class CancelledNewObject : public ObjectEditor, public ::testing::WithParamInterface<NewCancel> {};

// NEW_OBJECT_SCORE marks the slot as being filled for the first time. Restoring the record on Esc
// would leave Ghost in the list as an object, so the score and the first byte of the name must
// both end as 0.
TEST_P(CancelledNewObject, EmptiesTheSlot) {
    // A left-over name, as a loaded file may hold in an empty slot.
    set_object(2, "Ghost", {3, 3, 3, 3}, NEW_OBJECT_SCORE);
    type("Fresh");
    for (int k : GetParam().keys) press({k});
    edit(2);
    EXPECT_EQ(0, edit_ok);
    EXPECT_EQ(0, objects[2].score);
    EXPECT_EQ(0, objects[2].name[0]);
    EXPECT_FALSE(object_in_use(objects[2]));
    EXPECT_EQ(2, count_objects(objects));
}

// The last case confirms the name and three ratings, then changes the fourth before giving up.
INSTANTIATE_TEST_SUITE_P(Keys, CancelledNewObject,
                         ::testing::Values(NewCancel{"esc_in_the_name", {K_ESC}},
                                           NewCancel{"esc_in_the_first_rating", {K_ENTER, K_RIGHT, K_ESC}},
                                           NewCancel{"esc_in_the_last_rating",
                                                     {K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_LEFT, K_ESC}}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ObjectEditor, AcceptedNewObjectKeepsItsProvisionalScore) {
    set_object(2, "", {3, 3, 3, 3}, NEW_OBJECT_SCORE);
    objects[2].name[0] = 0;
    type("Fresh");
    press({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    edit(2);
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(NEW_OBJECT_SCORE, objects[2].score);
    EXPECT_EQ("Fresh", trimmed(objects[2].name));
}

TEST_F(ObjectEditor, ZeroSumObjectIsEditedLikeAnyOther) {
    set_criterion(0, "Plus", 2);
    set_criterion(1, "Minus", -2);
    set_criterion(2, "", 0);
    set_criterion(3, "", 0);
    // With weights 2 and -2, two ratings of 3 add up to 6 - 6 = 0. The score holds a mark instead,
    // so that the object still counts as in use.
    set_object(0, "Even", {3, 3}, ZERO_SUM_MARK);
    press({K_ENTER, K_RIGHT, K_ENTER, K_ESC});
    edit(0);
    EXPECT_EQ(0, edit_ok);
    EXPECT_TRUE(unchanged(0));  // restored, and not mistaken for a new object
    EXPECT_TRUE(object_in_use(objects[0]));
}

}  // namespace

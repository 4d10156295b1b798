// The criterion editor on its row of the main screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "support.h"
#include "ui/ui.h"

namespace {

constexpr int SLOT = 2;
constexpr int ROW = 9 + SLOT;

// Rows of the list around the edited one, so that the editor is seen to
// keep to its own row.
void draw_list(const char* name, int8_t weight) {
    start_fresh();
    draw_main_screen();
    set_criterion(0, "Price", 4);
    set_criterion(1, "Comfort", -2);
    if (weight == NEW_CRITERION_WEIGHT && name == nullptr)
        criteria[SLOT].weight = weight;  // a fresh slot: its name is empty
    else
        set_criterion(SLOT, name, weight);
    set_criterion(SLOT + 1, "Noise", -9);
    draw_criteria();
}

void push(const std::vector<int>& keys) {
    for (int k : keys) press({k});
}

int marker_col(int row) {
    int found = -1;
    for (int c = 55; c <= 65; ++c)
        if (attr_at(row, c) != attr_at(row, 55)) {
            if (found >= 0) return -2;
            found = c;
        }
    return found;
}

struct Case {
    const char* what;
    const char* name;  // nullptr: a slot just created
    int8_t weight;
    std::vector<int> keys;
    const char* name_after;
    int8_t weight_after;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

class CriterionEditor : public ::testing::TestWithParam<Case> {};

TEST_P(CriterionEditor, StoresNameAndWeight) {
    const Case& c = GetParam();
    draw_list(c.name, c.weight);
    push(c.keys);
    edit_criterion(SLOT);

    EXPECT_EQ(0, memory_keys_left()) << "the phases ended early";
    EXPECT_EQ(c.weight_after, criteria[SLOT].weight);
    std::string want(c.name_after);
    want.resize(CRITERION_NAME_WIDTH, ' ');
    EXPECT_EQ(want, std::string(criteria[SLOT].name, CRITERION_NAME_WIDTH));
    EXPECT_EQ(0, criteria[SLOT].name[CRITERION_NAME_WIDTH]);

    // The other rows and slots are left alone.
    EXPECT_EQ(4, criteria[0].weight);
    EXPECT_EQ(-2, criteria[1].weight);
    EXPECT_EQ(-9, criteria[SLOT + 1].weight);
    EXPECT_EQ(0, criteria[SLOT + 2].weight);

    // The row is drawn again from the table.
    EXPECT_EQ(want, cells_text(ROW, 10, 40));
    const bool negative = c.weight_after < 0;
    EXPECT_EQ(negative ? '-' : '+', char_at(ROW, 52));
    EXPECT_EQ(negative ? 0x1C : 0x12, attr_at(ROW, 52));
    EXPECT_EQ(55 + (negative ? -c.weight_after : c.weight_after), marker_col(ROW));
    EXPECT_EQ(0x0F, attr_at(ROW, marker_col(ROW)));
    EXPECT_EQ(std::string("\xC3\xC4\xC4\xC4\xC4\x04\xC4\xC4\xC4\xC4\xB4"), cells_text(ROW, 55, 11));
}

const int E = K_ENTER, L = K_LEFT, R = K_RIGHT;

INSTANTIATE_TEST_SUITE_P(
    Cases, CriterionEditor,
    ::testing::Values(
        Case{"a new criterion accepted as offered", nullptr, 5, {E, E, E}, "", 5},
        Case{"a new criterion named", nullptr, 5, {'S', 'p', 'e', 'e', 'd', E, E, E}, "Speed", 5},
        Case{"-3 turned to +5", "Size", -3, {E, '+', E, R, R, E}, "Size", 5},
        Case{"sign change keeps the magnitude", "Size", 7, {E, '-', E, E}, "Size", -7},
        Case{"plus on a negative sign", "Size", -3, {E, '+', E, E}, "Size", 3},
        Case{"the last sign typed counts", "Size", 4, {E, '-', '+', '-', E, E}, "Size", -4},
        Case{"Left at the left end", "Size", -1, {E, E, L, L, E}, "Size", -1},
        Case{"Right at the right end", "Size", 9, {E, E, R, R, E}, "Size", 9},
        Case{"the slider from one end to the other", "Size", 1, {E, E, R, R, R, R, R, R, R, R, R, R, E}, "Size", 9},
        Case{"and back", "Size", -9, {E, E, L, L, L, L, L, L, L, L, L, E}, "Size", -1},
        Case{"Esc in the name keeps the old name, not the sign and priority", "Price", 5,
             {'x', 'y', K_ESC, '-', E, L, E}, "Price", -4},
        Case{"Esc in the name of a new one: the phases still follow", nullptr, 5, {'a', K_ESC, E, R, E}, "", 6},
        Case{"Esc does nothing in the sign and priority phases", "Size", 2,
             {E, K_ESC, '-', K_ESC, E, K_ESC, R, K_ESC, E}, "Size", -3},
        Case{"+ and - do nothing in the priority phase", "Size", 3, {E, E, '-', '+', R, '-', E}, "Size", 4},
        Case{"other keys do nothing in the sign phase", "Size", 3, {E, 'x', K_BACKSPACE, ' ', E, E}, "Size", 3},
        // The sign phase reads single bytes: 0 is ignored and a scan code
        // of 2Dh or 2Bh is taken as the sign.
        Case{"an extended key with scan code 2Dh gives -", "Size", 3, {E, 0, 0x2D, E, E}, "Size", -3},
        Case{"an extended key with scan code 2Bh gives +", "Size", -3, {E, 0, 0x2B, E, E}, "Size", 3},
        Case{"other extended keys in the sign phase", "Size", 3, {E, K_LEFT, K_UP, K_F10, E, E}, "Size", 3},
        // The priority phase reads an extended key whole: a scan code of
        // 0Dh is not an Enter.
        Case{"an extended key's scan code does not end the priority phase", "Size", 3, {E, E, 0, 0x0D, R, E},
             "Size", 4},
        Case{"other extended keys in the priority phase", "Size", 3, {E, E, K_UP, K_DOWN, K_HOME, K_INSERT, E},
             "Size", 3}));

// Runs the editor on a row until the keys run out, mid-phase.
void edit_until_keys_run_out(const std::vector<int>& keys) {
    push(keys);
    ASSERT_TRUE(run_until_keys_run_out([] { edit_criterion(SLOT); }));
}

TEST(CriterionEditorPhases, ColourOfTheSignCell) {
    // A sign left as drawn keeps its list colour on black while highlighted.
    draw_list("Size", 3);
    edit_until_keys_run_out({E});
    EXPECT_EQ(0x02, attr_at(ROW, 52));
    draw_list("Size", -3);
    edit_until_keys_run_out({E});
    EXPECT_EQ(0x0C, attr_at(ROW, 52));

    // A typed sign shows green or red on black.
    draw_list("Size", -3);
    edit_until_keys_run_out({E, '+'});
    EXPECT_EQ('+', char_at(ROW, 52));
    EXPECT_EQ(0x02, attr_at(ROW, 52));
    draw_list("Size", 3);
    edit_until_keys_run_out({E, '-'});
    EXPECT_EQ('-', char_at(ROW, 52));
    EXPECT_EQ(0x04, attr_at(ROW, 52));

    // After the phase it is back on the card's blue until the final redraw.
    draw_list("Size", 3);
    edit_until_keys_run_out({E, '-', E});
    EXPECT_EQ(0x14, attr_at(ROW, 52));
    EXPECT_EQ(3, criteria[SLOT].weight) << "the weight is stored only at the end";
}

TEST(CriterionEditorPhases, SliderDuringThePriorityPhase) {
    draw_list("Size", -3);
    edit_until_keys_run_out({E, E, R});
    // The marker moved from position 2 to 3: column 59 in the card's
    // attribute, the rest of the slider highlighted.
    for (int c = 55; c <= 65; ++c) EXPECT_EQ(c == 59 ? 0x1F : 0x0F, attr_at(ROW, c)) << "column " << c;
    // Nothing outside the slider and sign.
    EXPECT_EQ(0x1F, attr_at(ROW, 54));
    EXPECT_EQ(0x1F, attr_at(ROW, 66));
    EXPECT_EQ(0x0F, attr_at(ROW - 1, 55 + 2)) << "the row above keeps its marker";
}

TEST(CriterionEditorPhases, NameFieldDuringThePhaseAndTheOtherRows) {
    draw_list("Size", 3);
    const std::string above = cells_text(ROW - 1);
    edit_until_keys_run_out({'a'});
    EXPECT_EQ("aSize", cells_text(ROW, 10, 5));
    EXPECT_EQ(0x0F, attr_at(ROW, 10));
    EXPECT_EQ(0x1F, attr_at(ROW, 11)) << "the cursor cell";
    EXPECT_EQ(above, cells_text(ROW - 1));
    EXPECT_EQ(0x1F, attr_at(ROW, 9));
    EXPECT_EQ(0x1F, attr_at(ROW, 50));
}

void draw_mono_list() {
    start_fresh();
    mono = 1;
    draw_main_screen();
    set_criterion(0, "Size", -3);
    draw_criteria();
}

TEST(CriterionEditorPhases, Mono) {
    draw_mono_list();
    ASSERT_EQ(0x07, attr_at(9, 52));
    ASSERT_EQ(0x70, attr_at(9, 58));

    // The sign cell only shows reverse video; a typed sign changes no colour.
    push({E});
    ASSERT_TRUE(run_until_keys_run_out([] { edit_criterion(0); }));
    EXPECT_EQ(0x70, attr_at(9, 52));
    draw_mono_list();
    push({E, '+'});
    ASSERT_TRUE(run_until_keys_run_out([] { edit_criterion(0); }));
    EXPECT_EQ('+', char_at(9, 52));
    EXPECT_EQ(0x70, attr_at(9, 52));

    // The slider in reverse video with the marker in normal video.
    draw_mono_list();
    push({E, '+', E, R});
    ASSERT_TRUE(run_until_keys_run_out([] { edit_criterion(0); }));
    EXPECT_EQ(0x07, attr_at(9, 52));
    for (int c = 55; c <= 65; ++c) EXPECT_EQ(c == 59 ? 0x07 : 0x70, attr_at(9, c)) << "column " << c;

    draw_mono_list();
    push({E, '+', E, R, E});
    edit_criterion(0);
    EXPECT_EQ(4, criteria[0].weight);
    EXPECT_EQ(0x07, attr_at(9, 52));
    for (int c = 55; c <= 65; ++c) EXPECT_EQ(c == 59 ? 0x70 : 0x07, attr_at(9, c)) << "column " << c;
}

}  // namespace

// The line each screen says about itself and the cell it names as the
// focus, after a list of keys from the start of the program.
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

namespace {

// Alpha 20, Beta 12, Delta 7, Gamma -3 once scored.
void three_criteria_four_objects() {
    set_criterion(0, "Price", -3);
    set_criterion(1, "Quality", 5);
    set_criterion(2, "Speed", 2);
    // Each score is passed as 1, which is no weighted sum, and the slots are out of rank order.
    // Alpha comes to 2*-3 + 4*5 + 3*2 = 20, so a line saying "ranking 1 of 4, score 20" shows that
    // the program scored and sorted the objects itself.
    set_object(0, "Gamma", {5, 2, 1}, 1);
    set_object(1, "Delta", {4, 3, 2}, 1);
    set_object(2, "Alpha", {2, 4, 3}, 1);
    set_object(3, "Beta", {3, 3, 3}, 1);
}

// The lists do not own their keys: the arrays behind them live as long as the table that is
// initialised with them, so build cases in the table's braces and do not assign lists to them
// later.
struct Case {
    const char* name;
    std::initializer_list<int> keys;  // after the about page is dismissed
    const char* line;
    int row;
    int col;
    const char* at;  // the text that starts at the focused cell, or nullptr
};

// Rows and columns count from 0, while the spoken positions count from 1. In "object name
// overwrite" the field starts at column 12 and two moves right put the cursor on column 14, said
// as "at 3"; the text from there is "pha". On the object screen the focus stays on row 6 and the
// ranking changes instead, so two moves down give ranking 3. Cases with keys to spare, such as
// three moves left from priority 3, check that the value stops at its limit.
const Case cases[] = {
    {"list", {}, "Criteria: Price, 1 of 3, minus, priority 3", 9, 10, "Price"},
    {"list down", {K_DOWN}, "Criteria: Quality, 2 of 3, plus, priority 5", 10, 10, "Quality"},
    {"list past the end", {K_DOWN, K_DOWN, K_DOWN}, "Criteria: Speed, 3 of 3, plus, priority 2", 11, 10, "Speed"},
    {"list emptied", {K_DELETE, K_DELETE, K_DELETE}, "Criteria: none", 9, 10, nullptr},
    {"menu", {K_F10}, "Menu: List, 1 of 6", 0, 2, "lIst"},
    {"menu right", {K_F10, K_RIGHT, K_RIGHT}, "Menu: Save, 3 of 6", 0, 14, "Save"},
    {"menu letter", {K_F10, 'w'}, "Menu: Wipe, 6 of 6", 0, 32, "Wipe"},
    {"objects", {K_F10, K_ENTER}, "List: Alpha, ranking 1 of 4, score 20", 6, 12, "Alpha"},
    {"objects down", {K_F10, K_ENTER, K_DOWN, K_DOWN}, "List: Delta, ranking 3 of 4, score 7", 6, 12, "Delta"},
    {"objects last", {K_F10, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN},
     "List: Gamma, ranking 4 of 4, score -3", 6, 12, "Gamma"},
    {"object name", {K_F10, K_ENTER, K_ENTER}, "Object name: Alpha, at 1, insert", 6, 12, "Alpha"},
    {"object name overwrite", {K_F10, K_ENTER, K_ENTER, K_RIGHT, K_RIGHT, K_INSERT},
     "Object name: Alpha, at 3, overwrite", 6, 14, "pha"},
    {"object name typed", {K_F10, K_ENTER, K_ENTER, 'X', K_DELETE}, "Object name: Xlpha, at 2, insert", 6, 13,
     "lpha"},
    {"rating", {K_F10, K_ENTER, K_ENTER, K_ENTER}, "Rating: Price, Low, 1 of 3", 10, 57, "Low"},
    {"rating changed", {K_F10, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_RIGHT},
     "Rating: Quality, Very high, 2 of 3", 11, 57, "Very high"},
    {"new object", {K_F10, K_ENTER, K_INSERT}, "Object name: blank, at 1, insert", 6, 12, nullptr},
    {"criterion name", {K_ENTER}, "Criterion name: Price, at 1, insert", 9, 10, "Price"},
    {"criterion name end", {K_ENTER, K_LEFT, K_RIGHT, K_RIGHT, K_BACKSPACE},
     "Criterion name: Pice, at 2, insert", 9, 11, "ice"},
    {"sign", {K_ENTER, K_ENTER}, "Sign: Price, minus", 9, 52, "-"},
    {"sign changed", {K_ENTER, K_ENTER, '+'}, "Sign: Price, plus", 9, 52, "+"},
    {"priority", {K_ENTER, K_ENTER, K_ENTER}, "Priority: Price, minus, priority 3", 9, 58, nullptr},
    {"priority lowest", {K_ENTER, K_ENTER, K_ENTER, K_LEFT, K_LEFT, K_LEFT},
     "Priority: Price, minus, priority 1", 9, 56, nullptr},
    {"new criterion", {K_INSERT}, "Criterion name: blank, at 1, insert", 12, 10, nullptr},
    {"help", {K_F10, 'h', K_ENTER},
     "Help: To ADD criteria/objects: Press the INSERT key. To EDIT existing criteria/objects: Use the ARROW "
     "keys to find the one you want to edit then press the ENTER key. To REMOVE criteria/objects: Use the "
     "ARROW keys to find the one you want to remove then press the DELETE key. <Press any key>",
     5, 20, "To ADD"},
    {"file prompt", {K_F10, 's', K_ENTER}, "Enter file name: blank, at 1, insert", 12, 9, nullptr},
    {"file prompt typed", {K_F10, 's', K_ENTER, 'a', 'b', '.', 's'}, "Enter file name: ab.s, at 5, insert", 12, 13,
     nullptr},
    {"wipe question", {K_F10, 'w', K_ENTER}, "Notice: About to erase data! Proceed? (y/N)", 11, 30, "About"},
    {"no criteria", {K_DELETE, K_DELETE, K_DELETE, K_F10, K_ENTER}, "Notice: No criteria defined ! <Press any key>",
     11, 30, "No criteria"},
    {"back from the menu", {K_DOWN, K_F10, K_ESC}, "Criteria: Price, 1 of 3, minus, priority 3", 9, 10, "Price"},
    {"back from the objects", {K_F10, K_ENTER, K_DOWN, K_ESC}, "Criteria: Price, 1 of 3, minus, priority 3", 9, 10,
     "Price"},
};

TEST(SpokenLine, EachScreenSaysItsStateAndNamesTheFocusedCell) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_fresh();
        three_criteria_four_objects();
        press({' '});
        press(c.keys);
        // -1 means the keys ran out while the program was waiting for another, so the memory
        // backend still holds the focus of the last screen reached.
        ASSERT_EQ(-1, run_program());
        EXPECT_EQ(c.line, memory_focus_line());
        EXPECT_EQ(c.row, memory_focus_row());
        EXPECT_EQ(c.col, memory_focus_col());
        if (c.at) {
            // Only as many cells as the expected text has are read; whatever follows it in the row
            // is not checked.
            EXPECT_EQ(c.at, cells_text(c.row, c.col, int(std::strlen(c.at))));
        }
    }
}

TEST(SpokenLine, TheAboutPageIsSaidAtStartWithItsLinesInOne) {
    // No key is queued, so the program stops at its first wait, with the about page still up.
    start_fresh();
    ASSERT_EQ(-1, run_program());
    EXPECT_EQ(
        "About: Sift & Sort Version 1.a (c) Sift & Sort Team 2026 \"Before you choose, weigh well what you value "
        "most: all the rest is simple adding.\" -- Notes on weighing up <Press any key>",
        memory_focus_line());
    EXPECT_EQ("Sift & Sort", cells_text(memory_focus_row(), 33, 11));
    // One report for the whole page: saying it line by line would raise the count.
    EXPECT_EQ(1, memory_focus_reports());
}

// Each case is played twice from a fresh start, once with its keys and once with the idle keys
// added; both runs must hand over the same number of lines.
TEST(SpokenLine, IsHandedOverOncePerChangeOnly) {
    struct Repeat {
        const char* name;
        std::initializer_list<int> keys;
        std::initializer_list<int> more;  // keys that change nothing after them
    };
    const Repeat repeats[] = {
        {"list at its end", {K_DOWN, K_DOWN}, {K_DOWN, K_DOWN}},
        {"list at its top", {}, {K_UP, 'x', 'y'}},
        {"menu at its end", {K_F10, 'w'}, {K_RIGHT, 'w'}},
        {"objects at the top", {K_F10, K_ENTER}, {K_UP, 'q'}},
        {"rating at its top", {K_F10, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_RIGHT}, {K_RIGHT, K_RIGHT}},
        {"field at its start", {K_ENTER}, {K_LEFT, K_BACKSPACE}},
    };
    for (const Repeat& r : repeats) {
        SCOPED_TRACE(r.name);
        start_fresh();
        three_criteria_four_objects();
        press({' '});
        press(r.keys);
        ASSERT_EQ(-1, run_program());
        // Kept before the next start_fresh resets the backend.
        const int reports = memory_focus_reports();
        const std::string line = memory_focus_line();

        start_fresh();
        three_criteria_four_objects();
        press({' '});
        press(r.keys);
        press(r.more);
        ASSERT_EQ(-1, run_program());
        // The count is what shows a repeat: the same line handed over twice would leave the text
        // equal.
        EXPECT_EQ(reports, memory_focus_reports());
        EXPECT_EQ(line, memory_focus_line());
    }
}

}  // namespace

// The fixed-width line editor, driven by key lists on the memory backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/line_editor.h"
#include "screen/screen.h"
#include "support.h"

namespace {

// Feeds a table of edits to edit_field twice: once cut short when the queued keys run out, to
// check the screen in mid-edit, and once with the key that ends the edit, to check the buffer.
// Before either run the screen gets a pattern that varies by position and the buffer is filled
// with sentinel bytes, so that a stray write shows. Keys must be queued before the call that reads
// them. The tests after the table cover monochrome, the mode at the start of a call and the
// blanking of the field.
constexpr int ROW = 12;
constexpr int COL = 20;
constexpr uint8_t SENTINEL = 0xEE;

// Distinct attributes per cell, so that a cell whose highlight was applied
// twice or not removed cannot pass for a restored one.
uint8_t base_attr(int i) { return uint8_t(0x1F + 0x21 * i); }

// The fields cells and position describe the moment before end_key is read; buffer and
// edit_ok_after describe the state once the call has returned. They differ after Esc: typing x, y
// and Delete into "abc" shows "xybc ", yet the buffer ends as "abc  ".
struct Case {
    const char* what;
    const char* text;  // the buffer's text on entry
    int width;
    std::vector<int> keys;  // everything before the key that ends the edit
    int end_key;
    std::string cells;  // the field while the next key is awaited
    int position;
    std::string buffer;  // bytes 0..width-1 afterwards
    uint8_t edit_ok_before;
    uint8_t edit_ok_after;
    int bells;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

class LineEditor : public ::testing::TestWithParam<Case> {
protected:
    char buffer[80];

    void prepare(const Case& c) {
        start_fresh();
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                // Character and attribute both depend on row plus column, at most 24 + 79 = 103,
                // so a cell overwritten by its neighbour is noticed too.
                cell_char(r, col) = uint8_t('A' + (r + col) % 26);
                cell_attr(r, col) = uint8_t(r + col);
            }
        for (int i = 0; i < c.width; ++i) cell_attr(ROW, COL + i) = base_attr(i);
        std::memset(buffer, SENTINEL, sizeof buffer);
        const size_t len = std::strlen(c.text);
        // The copy includes the NUL. A text of full width puts it at byte `width`, while "abc" in
        // a field of 5 has it at byte 3, inside the part that is padded with blanks on leaving.
        std::memcpy(buffer, c.text, len + 1);
        // The caller's NUL at byte `width`; a shorter text already ends earlier.
        if (len < size_t(c.width)) buffer[c.width] = 'Z';
        edit_ok = c.edit_ok_before;
    }

    void push(const std::vector<int>& keys) {
        for (int k : keys) press({k});
    }

    // Reports the failure itself, so callers may ignore the result. It stops at the first changed
    // cell, or one bad scroll could report nearly 2000 of them.
    bool outside_untouched(const Case& c) {
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                if (r == ROW && col >= COL && col < COL + c.width) continue;
                if (char_at(r, col) != uint8_t('A' + (r + col) % 26) || attr_at(r, col) != uint8_t(r + col)) {
                    ADD_FAILURE() << "cell " << r << "," << col << " changed";
                    return false;
                }
            }
        return true;
    }
};

TEST_P(LineEditor, WhileEditing) {
    const Case& c = GetParam();
    prepare(c);
    push(c.keys);
    ASSERT_TRUE(run_until_keys_run_out([&] { edit_field(ROW, COL, buffer, uint8_t(c.width)); }));

    EXPECT_EQ(c.cells, cells_text(ROW, COL, c.width));
    // The cursor is the one cell shown in its own attribute; the rest of the
    // field is highlighted.
    for (int i = 0; i < c.width; ++i) {
        // The highlight flips bit 0x10: cell 1 has base attribute 0x1F + 0x21 = 0x40 and must show
        // 0x50 unless the cursor is on it.
        const uint8_t want = i == c.position ? base_attr(i) : uint8_t(base_attr(i) ^ 0x10);
        EXPECT_EQ(want, attr_at(ROW, COL + i)) << "cell " << i;
    }
    // The text lives only on the screen until the edit ends.
    EXPECT_EQ(0, std::memcmp(buffer, c.text, std::strlen(c.text) + 1));
    EXPECT_EQ(std::string(size_t(c.bells), '\a'), memory_stdout());
    outside_untouched(c);
}

TEST_P(LineEditor, AfterLeaving) {
    const Case& c = GetParam();
    prepare(c);
    push(c.keys);
    press({c.end_key});
    // Either the NUL of a full-width text or the 'Z' set by prepare(); edit_field has to leave
    // both alone.
    const char byte_at_width = buffer[c.width];
    edit_field(ROW, COL, buffer, uint8_t(c.width));

    EXPECT_EQ(c.buffer, std::string(buffer, size_t(c.width)));
    EXPECT_EQ(byte_at_width, buffer[c.width]) << "byte at width written";
    // The cast matters where plain char is signed: 0xEE read from the buffer is then -18 and would
    // not equal the unsigned 238.
    for (int i = c.width + 1; i < 80; ++i) ASSERT_EQ(char(SENTINEL), buffer[i]) << "byte " << i << " written";
    // On leaving, screen and buffer must agree, so after Esc the field has to be redrawn with the
    // text of entry.
    EXPECT_EQ(c.buffer, cells_text(ROW, COL, c.width));
    for (int i = 0; i < c.width; ++i) EXPECT_EQ(base_attr(i), attr_at(ROW, COL + i)) << "cell " << i;
    EXPECT_EQ(c.edit_ok_after, edit_ok);
    EXPECT_EQ(std::string(size_t(c.bells), '\a'), memory_stdout());
    EXPECT_EQ(0, memory_keys_left());
    outside_untouched(c);
}

const int R = K_RIGHT, L = K_LEFT;

// In insert mode a character is refused with a bell while the last cell is occupied, wherever the
// cursor stands; in overwrite mode it replaces the cell under the cursor. Typing followed by Enter
// sets edit_ok, even if the character was refused, but moving and deleting leave it as it was. In
// the 40-wide case Right moves to position 1, Delete removes the "1" and frees the last cell, and
// so the x fits and the field is full again.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditor,
    ::testing::Values(
        Case{"typing into an empty field", "", 5, {'a', 'b', 'c'}, K_ENTER, "abc  ", 3, "abc  ", 0, 1, 0},
        Case{"occupied last cell refuses with the bell", "abcde", 5, {'x', 'y'}, K_ENTER, "abcde", 0, "abcde", 0, 1,
             2},
        Case{"bell with the cursor away from the last cell", "abcd!", 5, {R, R, 'x'}, K_ENTER, "abcd!", 2, "abcd!",
             0, 1, 1},
        Case{"cursor stops on the last cell", "abcd", 5, {R, R, R, R, R}, K_ENTER, "abcd ", 4, "abcd ", 1, 1, 0},
        Case{"typed on the last cell, then refused", "abcd", 5, {R, R, R, R, R, 'x', 'y'}, K_ENTER, "abcdx", 4,
             "abcdx", 0, 1, 1},
        Case{"overwrite mode", "abcde", 5, {K_INSERT, 'x', 'y'}, K_ENTER, "xycde", 2, "xycde", 0, 1, 0},
        Case{"overwrite keeps writing into the last cell", "abcd", 5, {K_INSERT, R, R, R, R, 'x', 'y'}, K_ENTER,
             "abcdy", 4, "abcdy", 0, 1, 0},
        Case{"Insert twice is insert mode again", "abcde", 5, {K_INSERT, K_INSERT, 'x'}, K_ENTER, "abcde", 0,
             "abcde", 0, 1, 1},
        Case{"insert in the middle", "abc", 5, {R, 'x'}, K_ENTER, "axbc ", 2, "axbc ", 0, 1, 0},
        Case{"insert pushes the text up to the last cell", "abc", 5, {'x', 'y'}, K_ENTER, "xyabc", 2, "xyabc", 0,
             1, 0},
        Case{"Backspace at position 0", "abc", 5, {K_BACKSPACE}, K_ENTER, "abc  ", 0, "abc  ", 0, 0, 0},
        Case{"Backspace in the middle", "abcde", 5, {R, R, K_BACKSPACE}, K_ENTER, "acde ", 1, "acde ", 1, 1, 0},
        Case{"Delete on the last cell", "abcde", 5, {R, R, R, R, K_DELETE}, K_ENTER, "abcd ", 4, "abcd ", 1, 1, 0},
        Case{"Delete closes a gap", "ab cd", 5, {R, R, K_DELETE}, K_ENTER, "abcd ", 2, "abcd ", 1, 1, 0},
        Case{"Delete at the start", "abcde", 5, {K_DELETE, K_DELETE}, K_ENTER, "cde  ", 0, "cde  ", 0, 0, 0},
        Case{"Left at 0 and other extended keys do nothing", "abc", 5,
             {L, K_HOME, K_END, K_UP, K_DOWN, K_F1, K_F10, R, L, L}, K_ENTER, "abc  ", 0, "abc  ", 0, 0, 0},
        Case{"Esc after typing puts back the text of entry", "abc", 5, {'x', 'y', K_DELETE}, K_ESC, "xybc ", 2,
             "abc  ", 1, 0, 0},
        Case{"Esc on an empty field", "", 5, {'q'}, K_ESC, "q    ", 1, "     ", 1, 0, 0},
        Case{"Esc with a full-width text gives it back as it was", "abcde", 5, {K_DELETE, 'z'}, K_ESC, "zbcde", 1,
             "abcde", 1, 0, 0},
        Case{"Enter with nothing typed keeps edit_ok at 0", "hi", 5, {}, K_ENTER, "hi   ", 0, "hi   ", 0, 0, 0},
        Case{"Enter with nothing typed keeps edit_ok at 1", "hi", 5, {R}, K_ENTER, "hi   ", 1, "hi   ", 1, 1, 0},
        Case{"refused character still sets edit_ok", "abcde", 5, {'x'}, K_ENTER, "abcde", 0, "abcde", 0, 1, 1},
        Case{"Tab and 82h stored as bytes", "", 5, {'\t', 0x82, 0xFF, 0x01}, K_ENTER, "\t\x82\xFF\x01 ", 4,
             "\t\x82\xFF\x01 ", 0, 1, 0},
        Case{"a one-cell field", "", 1, {'a', 'b'}, K_ENTER, "a", 0, "a", 0, 1, 1},
        Case{"a full-width name of 40", "0123456789012345678901234567890123456789", 40, {R, K_DELETE, 'x'},
             K_ENTER, "0x23456789012345678901234567890123456789", 2,
             "0x23456789012345678901234567890123456789", 0, 1, 0}));

}  // namespace

namespace {

TEST(LineEditorMono, ReverseVideoWithTheCursorInNormalVideo) {
    start_fresh();
    mono = 1;
    for (int i = 0; i < 8; ++i) cell_attr(3, 30 + i) = 0x07;
    char text[9] = "ab";
    type("xy");
    ASSERT_TRUE(run_until_keys_run_out([&] { edit_field(3, 30, text, 8); }));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(i == 2 ? 0x07 : 0x70, attr_at(3, 30 + i)) << "cell " << i;

    // The interrupted call never left; start again over plain cells.
    for (int i = 0; i < 8; ++i) cell_attr(3, 30 + i) = 0x07;
    // The interrupted edit wrote nothing back, so text is still "ab" and the new z gives "zab",
    // not "zxyab".
    press({'z', K_ENTER});
    edit_field(3, 30, text, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(0x07, attr_at(3, 30 + i)) << "cell " << i;
    EXPECT_EQ("zab     ", std::string(text, 8));
}

TEST(LineEditorCalls, EveryCallStartsInInsertMode) {
    start_fresh();
    for (int i = 0; i < 5; ++i) cell_attr(0, i) = 0x1F;
    char text[6] = "abc";
    press({K_INSERT, K_ENTER});
    edit_field(0, 0, text, 5);
    // The first call was left in overwrite mode. Had that carried over, x would replace the a and
    // give "xbc  ".
    press({'x', K_ENTER});
    edit_field(0, 0, text, 5);
    EXPECT_EQ("xabc ", std::string(text, 5));
}

TEST(LineEditorCalls, EntryBlanksWhateverTheCallerDrewInTheField) {
    start_fresh();
    for (int i = 0; i < 7; ++i) {
        cell_char(1, i) = 'Q';
        cell_attr(1, i) = 0x1F;
    }
    char text[7] = "ab";
    ASSERT_TRUE(run_until_keys_run_out([&] { edit_field(1, 0, text, 6); }));
    EXPECT_EQ("ab    ", cells_text(1, 0, 6));
    // The field covers columns 0 to 5, so the Q in column 6 shows that blanking stops at the
    // width.
    EXPECT_EQ('Q', char_at(1, 6));
}

}  // namespace

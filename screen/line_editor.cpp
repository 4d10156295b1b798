/*
 * Runs a one-line editor whose working buffer is the screen itself: the helpers shift character
 * cells about, and the caller's text is written only once the key loop has ended. Each pass marks
 * the cursor cell, speaks the field, waits for a key, applies it and unmarks the cell. Enter and
 * Esc both leave through the same copy back and removal of the bar.
 */
#include "screen/line_editor.h"

#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"

uint8_t edit_ok;

namespace {

struct Field {
    uint8_t row;
    uint8_t col;
    uint8_t width;
};

uint8_t& at(const Field& f, int i) { return cell_char(f.row, f.col + i); }

void blank_field(const Field& f) {
    for (int i = 0; i < f.width; ++i) at(f, i) = 0x20;
}

void show_entry_text(const Field& f, const char* text) {
    if (text[0] != 0) put_text(f.row, f.col, text);
}

void delete_at(const Field& f, int pos) {
    // Goes left to right so that each cell is copied before it is overwritten: in a field of width
    // 5, deleting at 1 turns ABCDE into ACDE and a space.
    for (int i = pos; i + 1 < f.width; ++i) at(f, i) = at(f, i + 1);
    at(f, f.width - 1) = 0x20;
}

void ring_bell() { dos_write_stdout("\a", 1); }

// "Criterion name: Quality, at 8, insert": the field's text as it stands,
// the cursor's place in it and what a typed character does.
void say_field(const Field& f, const char* label, int pos, bool insert) {
    say(label);
    say_more(": ");
    say_cells(f.row, f.col, f.width);
    say_more(", at ");
    say_number(pos + 1);
    say_more(insert ? ", insert" : ", overwrite");
    say_it(f.row, uint8_t(f.col + pos));
}

// Returns the new position.
int type_character(const Field& f, int pos, bool insert, uint8_t ch) {
    if (insert) {
        // A space in the last cell counts as room; anything else would be lost in the shift, so
        // the character is refused.
        if (at(f, f.width - 1) != 0x20) {
            ring_bell();
            return pos;
        }
        for (int i = f.width - 1; i > pos; --i) at(f, i) = at(f, i - 1);
    }
    at(f, pos) = ch;
    ++pos;
    // At width 8, typing in cell 7 leaves the cursor on 7.
    return pos == f.width ? f.width - 1 : pos;
}

}  // namespace

void edit_field(uint8_t row, uint8_t col, char* text, uint8_t width, const char* label) {
    const Field f{row, col, width};
    const uint8_t mask = highlight_mask();

    for (int i = 0; i < width; ++i) cell_attr(row, col + i) ^= mask;
    blank_field(f);
    show_entry_text(f, text);

    int pos = 0;
    bool insert = true;
    bool editing = true;
    while (editing) {
        // Kept because the key may move pos before the mark is undone. The second flip cancels the
        // bar's: with mask 10h, 1Fh is 0Fh under the bar and 1Fh again at the cursor.
        const int cursor = pos;
        cell_attr(row, col + cursor) ^= mask;
        say_field(f, label, pos, insert);
        const uint8_t key = read_key();
        if (key == EXTENDED_KEY) {
            switch (read_key()) {
                case SCAN_LEFT:
                    if (pos > 0) --pos;
                    break;
                case SCAN_RIGHT:
                    if (pos < width - 1) ++pos;
                    break;
                case SCAN_INSERT:
                    insert = !insert;
                    break;
                case SCAN_DELETE:
                    delete_at(f, pos);
                    break;
                default:
                    break;
            }
        } else if (key == BACKSPACE_KEY) {
            if (pos > 0) delete_at(f, --pos);
        } else if (key == ENTER_KEY) {
            editing = false;
        } else if (key == ESC_KEY) {
            blank_field(f);
            show_entry_text(f, text);
            pos = 0;
            edit_ok = 0;
            editing = false;
        } else {
            pos = type_character(f, pos, insert, key);
            edit_ok = 1;
        }
        cell_attr(row, col + cursor) ^= mask;
    }

    for (int i = 0; i < width; ++i) text[i] = char(at(f, i));
    for (int i = 0; i < width; ++i) cell_attr(row, col + i) ^= mask;
}

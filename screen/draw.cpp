/*
 * Draws by writing character and attribute bytes straight into the cell memory. The drawing
 * routines reach it through one bounds-checked lookup, so coordinates off the screen do no harm to
 * memory. Looks are resolved to the colour or monochrome attribute at the time of drawing, so the
 * mode must be settled first.
 */
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// Callers get a reference and need somewhere to write, so writes off the screen land here.
uint8_t stray_cell[2];

uint8_t* cell(int row, int col) {
    if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) {
        note_stray_cell_write();
        return stray_cell;
    }
    // Two bytes a cell, character first: row 1, column 2 is at offset 160 + 4 = 164.
    return screen + row * SCREEN_COLS * 2 + col * 2;
}

// Top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
const uint8_t frame_chars[2][6] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
};

}  // namespace

uint8_t& cell_char(int row, int col) { return cell(row, col)[0]; }
uint8_t& cell_attr(int row, int col) { return cell(row, col)[1]; }

uint8_t look_attr(Look look) { return mono ? look.mono : look.colour; }

uint8_t highlight_mask() { return look_attr(HIGHLIGHT_BITS); }

void ink_sign(uint8_t& attr, uint8_t ink) {
    // Ink must fit in the low four bits, or the sum would carry into the background: 0x1F with ink
    // 0x02 becomes 0x12.
    if (!mono) attr = uint8_t((attr & BACKGROUND_BITS) + ink);
}

uint8_t read_key() { return dos_read_key(); }

void fill_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t ch, Look look) {
    const uint8_t attr = look_attr(look);
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (ch != 0) cell_char(r, c) = ch;
            if (attr != 0) cell_attr(r, c) = attr;
        }
    }
}

void toggle_bar(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    const uint8_t mask = highlight_mask();
    // XOR undoes itself, so a second call on the same rectangle removes the bar, provided the mode
    // is unchanged.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cell_attr(r, c) ^= mask;
}

void put_text(uint8_t row, uint8_t col, const char* text) {
    for (int c = col; *text; ++c, ++text) cell_char(row, c) = uint8_t(*text);
}

// The right column and bottom row belong to the shadow, so the frame itself ends one cell earlier.
// Style picks the row of frame_chars, 0 single or 1 double.
void draw_frame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style) {
    const uint8_t* f = frame_chars[style];
    cell_char(top, left) = f[0];
    cell_char(top, right - 1) = f[1];
    cell_char(bottom - 1, left) = f[2];
    cell_char(bottom - 1, right - 1) = f[3];
    for (int c = left + 1; c <= right - 2; ++c) {
        cell_char(top, c) = f[4];
        cell_char(bottom - 1, c) = f[4];
    }
    for (int r = top + 1; r <= bottom - 2; ++r) {
        cell_char(r, left) = f[5];
        cell_char(r, right - 1) = f[5];
    }
    // The shadow starts one row down and one column in, and changes characters only; the
    // attributes underneath stay.
    for (int r = top + 1; r <= bottom; ++r) cell_char(r, right) = SHADOW_CHAR;
    for (int c = left + 1; c <= right; ++c) cell_char(bottom, c) = SHADOW_CHAR;
}

// The buffer needs one word per cell, corners included: rows 10 to 14 by columns 28 to 53 take 5 *
// 26 = 130.
void save_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint16_t* buffer) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) *buffer++ = uint16_t(cell_char(r, c) << 8 | cell_attr(r, c));
}

void restore_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, const uint16_t* buffer) {
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            cell_char(r, c) = uint8_t(*buffer >> 8);
            cell_attr(r, c) = uint8_t(*buffer & 0xFF);
            ++buffer;
        }
    }
}

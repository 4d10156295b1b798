#include "platform/cell_style.h"

#include <initializer_list>

namespace {

// PC colour numbers run blue, green, cyan, red, magenta, brown, grey;
// terminal colours run red, green, yellow, blue, magenta, cyan, white.
constexpr uint8_t TERMINAL_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t LIGHT_GREY_ON_BLACK = 7;  // the pair of 07h in every colour palette

constexpr int CUBE_LEVEL[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

int squared_distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// The colour a terminal should show for a PC colour.
int32_t terminal_colour(Palette palette, int pc) {
    switch (palette) {
        case Palette::COLOURS_256: return nearest_palette_entry(PC_RGB[pc]);
        // Numbers below 8 are the terminal's (themed) colours 0 to 7 even
        // in direct colour: black is sent as the nearest black above them.
        case Palette::DIRECT: return PC_RGB[pc] == 0 ? 0x010101 : int32_t(PC_RGB[pc]);
        default: return TERMINAL_COLOUR[pc & 7] + (pc & 8);
    }
}

CellStyle mono_style(uint8_t fg, uint8_t bg, bool bright) {
    uint8_t flags = bright ? STYLE_BOLD : 0;
    if (bg != 0) return {0, uint8_t(flags | STYLE_REVERSE)};
    if (fg == 0) return {0, STYLE_HIDDEN};
    if (fg == 1) flags |= STYLE_UNDERLINE;
    return {0, flags};
}

}  // namespace

const uint32_t PC_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint32_t palette_entry_rgb(int entry) {
    if (entry >= 232) {
        const uint32_t grey = uint32_t(8 + 10 * (entry - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = entry - 16;
    return uint32_t(CUBE_LEVEL[cube / 36]) << 16 | uint32_t(CUBE_LEVEL[cube / 6 % 6]) << 8 |
           uint32_t(CUBE_LEVEL[cube % 6]);
}

int nearest_palette_entry(uint32_t rgb) {
    int best = 16;
    for (int entry = 17; entry < 256; ++entry)
        if (squared_distance(palette_entry_rgb(entry), rgb) < squared_distance(palette_entry_rgb(best), rgb))
            best = entry;
    return best;
}

CellStyle cell_style(uint8_t attribute, Palette palette) {
    const uint8_t fg = attribute & 0x07;
    const uint8_t bg = (attribute >> 4) & 0x07;
    const bool bright = (attribute & 0x08) != 0;
    const uint8_t blink = (attribute & 0x80) ? STYLE_BLINK : 0;

    CellStyle style;
    if (palette == Palette::MONO) {
        style = mono_style(fg, bg, bright);
    } else if (fg == 0 && bg == 0 && !(bright && palette != Palette::COLOURS_8)) {
        // Pair 0 is the terminal's own colours, so black on black has no
        // pair: its text cannot be seen anyway. Dark grey on black, with
        // only 8 colours, comes nearest as light grey.
        style = {LIGHT_GREY_ON_BLACK, bright ? uint8_t(0) : uint8_t(STYLE_HIDDEN)};
    } else if (palette != Palette::COLOURS_8) {
        style = {uint8_t(bg * 16 + (attribute & 0x0F)), 0};
    } else {
        style = {uint8_t(bg * 8 + fg), bright ? uint8_t(STYLE_BOLD) : uint8_t(0)};
    }
    style.flags |= blink;
    return style;
}

int palette_pairs(Palette palette) {
    switch (palette) {
        case Palette::MONO: return 1;
        case Palette::COLOURS_8: return 8 * 8;
        default: return 16 * 8;
    }
}

PairColours pair_colours(Palette palette, int pair) {
    if (palette == Palette::COLOURS_8)
        return {TERMINAL_COLOUR[pair % 8], TERMINAL_COLOUR[(pair / 8) & 7]};
    return {terminal_colour(palette, pair % 16), terminal_colour(palette, (pair / 16) & 7)};
}

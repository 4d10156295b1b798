#include "platform/cell_style.h"

namespace {

// PC colour numbers run blue, green, cyan, red, magenta, brown, grey;
// terminal colours run red, green, yellow, blue, magenta, cyan, white.
constexpr uint8_t TERMINAL_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t LIGHT_GREY_ON_BLACK = 7;  // the pair of 07h in either colour palette

CellStyle mono_style(uint8_t fg, uint8_t bg, bool bright) {
    uint8_t flags = bright ? STYLE_BOLD : 0;
    if (bg != 0) return {0, uint8_t(flags | STYLE_REVERSE)};
    if (fg == 0) return {0, STYLE_HIDDEN};
    if (fg == 1) flags |= STYLE_UNDERLINE;
    return {0, flags};
}

}  // namespace

CellStyle cell_style(uint8_t attribute, Palette palette) {
    const uint8_t fg = attribute & 0x07;
    const uint8_t bg = (attribute >> 4) & 0x07;
    const bool bright = (attribute & 0x08) != 0;
    const uint8_t blink = (attribute & 0x80) ? STYLE_BLINK : 0;

    CellStyle style;
    if (palette == Palette::MONO) {
        style = mono_style(fg, bg, bright);
    } else if (fg == 0 && bg == 0 && !(bright && palette == Palette::COLOURS_16)) {
        // Pair 0 is the terminal's own colours, so black on black has no
        // pair: its text cannot be seen anyway. Dark grey on black, with
        // only 8 colours, comes nearest as light grey.
        style = {LIGHT_GREY_ON_BLACK, bright ? uint8_t(0) : uint8_t(STYLE_HIDDEN)};
    } else if (palette == Palette::COLOURS_16) {
        style = {uint8_t(bg * 16 + (attribute & 0x0F)), 0};
    } else {
        style = {uint8_t(bg * 8 + fg), bright ? uint8_t(STYLE_BOLD) : uint8_t(0)};
    }
    style.flags |= blink;
    return style;
}

int palette_pairs(Palette palette) {
    switch (palette) {
        case Palette::COLOURS_16: return 16 * 8;
        case Palette::COLOURS_8: return 8 * 8;
        default: return 1;
    }
}

PairColours pair_colours(Palette palette, int pair) {
    if (palette == Palette::COLOURS_16) {
        const int fg = pair % 16;
        return {uint8_t(TERMINAL_COLOUR[fg & 7] + (fg & 8)), TERMINAL_COLOUR[(pair / 16) & 7]};
    }
    return {TERMINAL_COLOUR[pair % 8], TERMINAL_COLOUR[(pair / 8) & 7]};
}

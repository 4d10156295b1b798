// How a PC attribute byte shows on a terminal: a colour pair and a few
// text attributes. Pure, so the one table the terminal builds at start-up
// can be checked without a terminal.
#pragma once

#include <cstdint>

// What the terminal can show.
enum class Palette : uint8_t {
    MONO,        // no colours: as on a monochrome display
    COLOURS_8,   // bright foregrounds become bold
    COLOURS_16,  // colours 8 to 15 for bright foregrounds
    // The PC's own colours, which terminal themes cannot change:
    COLOURS_256,  // the nearest of the xterm palette's entries 16 to 255
    DIRECT,       // exact: colour numbers are 0xRRGGBB
};

enum : uint8_t {
    STYLE_BOLD = 1,
    STYLE_BLINK = 2,
    STYLE_UNDERLINE = 4,
    STYLE_REVERSE = 8,
    STYLE_HIDDEN = 16,  // show a blank whatever the character
};

struct CellStyle {
    uint8_t pair;   // 0: the terminal's own colours
    uint8_t flags;  // STYLE_*
};

// Terminal colour numbers. With 8 or 16 colours as curses numbers them:
// 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white;
// 8 to 15 bright. With 256, palette entries; with DIRECT, 0xRRGGBB.
struct PairColours {
    int32_t fg;
    int32_t bg;
};

// The PC's sixteen colours as 0xRRGGBB, by PC colour number.
extern const uint32_t PC_RGB[16];

// The xterm palette's entry (16 to 255: the 6 x 6 x 6 cube, then 24
// greys) nearest to rgb, by squared distance.
int nearest_palette_entry(uint32_t rgb);
// The colour of palette entry 16 to 255 as 0xRRGGBB.
uint32_t palette_entry_rgb(int entry);

CellStyle cell_style(uint8_t attribute, Palette palette);

// The pairs a palette uses are 1 to palette_pairs() - 1.
int palette_pairs(Palette palette);
PairColours pair_colours(Palette palette, int pair);

// The looks the screens draw with, one entry per look by what it is for:
// the PC attribute byte it has in colour and the one it has in monochrome
// (foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7).
#pragma once

#include <cstdint>

constexpr uint8_t BLANK = 0x20;  // the character every fill uses

struct Look {
    uint8_t colour;
    uint8_t mono;
};

constexpr Look NORMAL_LOOK = {0x07, 0x07};       // light grey on black: margins, shadows
constexpr Look CARD_LOOK = {0x1F, 0x07};         // white on blue: the main card, the criteria
constexpr Look MENU_LOOK = {0x3F, 0x07};         // white on cyan: the menu row
constexpr Look MENU_HOT_LOOK = {0x31, 0x0F};     // blue on cyan, bright in mono: a menu item's capital letter
constexpr Look LIST_TAB_LOOK = {0x20, 0x07};     // black on green: the List tab
constexpr Look OBJECT_CARD_LOOK = {0x20, 0x07};  // black on green: the object card
constexpr Look PROMPT_LOOK = {0x30, 0x07};       // black on cyan: the file-name prompt
constexpr Look NOTICE_LOOK = {0x74, 0x07};       // red on light grey: the notice box
constexpr Look PAGE_LOOK = {0x70, 0x07};         // black on light grey: the about and help pages

// The bar is not a look of its own: it flips these bits of what is under it.
constexpr Look HIGHLIGHT_BITS = {0x10, 0x77};

// A criterion's sign takes one of these foregrounds on its cell's
// background in colour; in monochrome its cell keeps the attribute it has.
constexpr uint8_t BACKGROUND_BITS = 0xF0;
constexpr uint8_t PLUS_INK = 0x02;        // green
constexpr uint8_t MINUS_INK = 0x0C;       // light red, as the list draws it
constexpr uint8_t MINUS_EDIT_INK = 0x04;  // red, as the sign step sets it

constexpr uint8_t SHADOW_CHAR = 0xB1;

// The PC attribute bytes the screens draw with: foreground in bits 0 to 3,
// background in bits 4 to 6, blink in bit 7. One name per look, so that
// a reader knows what a fill is for.
#pragma once

#include <cstdint>

constexpr uint8_t BLANK = 0x20;  // the character every fill uses

constexpr uint8_t NORMAL_ATTR = 0x07;       // light grey on black: margins, shadows
constexpr uint8_t CARD_ATTR = 0x1F;         // white on blue: the main card, the criteria
constexpr uint8_t MENU_ATTR = 0x3F;         // white on cyan: the menu row
constexpr uint8_t MENU_HOT_ATTR = 0x31;     // blue on cyan: a menu item's capital letter
constexpr uint8_t MONO_HOT_ATTR = 0x0F;     // bright: the same letter in monochrome
constexpr uint8_t LIST_TAB_ATTR = 0x20;     // black on green: the List tab
constexpr uint8_t OBJECT_CARD_ATTR = 0x20;  // black on green: the object card
constexpr uint8_t PROMPT_ATTR = 0x30;       // black on cyan: the file-name prompt
constexpr uint8_t NOTICE_ATTR = 0x74;       // red on light grey: the notice box
constexpr uint8_t PAGE_ATTR = 0x70;         // black on light grey: the about and help pages

// The foreground of a criterion's sign, kept on the cell's background.
constexpr uint8_t BACKGROUND_BITS = 0xF0;
constexpr uint8_t PLUS_FOREGROUND = 0x02;       // green
constexpr uint8_t MINUS_FOREGROUND = 0x0C;      // light red, as the list draws it
constexpr uint8_t MINUS_EDIT_FOREGROUND = 0x04; // red, as the sign step sets it

constexpr uint8_t SHADOW_CHAR = 0xB1;

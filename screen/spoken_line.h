// The one line a screen says about itself to a reader that cannot see the
// cells: which screen, the item that has the focus, its place and value.
// A key loop builds it before each key read and hands it over with the
// cell where the focused item stands; the platform passes it on only when
// it differs from the line it was last given.
#pragma once

#include <cstdint>

// Starts the line afresh with the text.
void say(const char* text);
// Adds text to the line.
void say_more(const char* text);
// Adds a name of up to `width` bytes (it may end sooner at a NUL) without
// its trailing blanks; a blank name says "blank".
void say_name(const char* name, int width);
// Adds the text of `width` cells of a row, without trailing blanks; blank
// cells say "blank".
void say_cells(uint8_t row, uint8_t col, int width);
void say_number(int number);
// Adds ", N of M".
void say_place(int number, int count);
// Hands the line and the focused cell to the platform, when either
// differs from what it was last handed.
void say_it(uint8_t row, uint8_t col);
// Forgets the last line handed over, as the program starts, so that the
// first one is always said.
void forget_spoken_line();

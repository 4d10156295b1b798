// The text screen: video set-up and the ways out, drawing straight into
// the cell memory, the notice box. Rows 0..24, columns 0..79; rectangles
// are (top,left)-(bottom,right) with both corners included.
#pragma once

#include <cstdint>

#include "screen/attributes.h"
// The keys as the machine delivers them; the screens take them from here.
#include "platform/keys.h"

extern uint8_t* screen;    // row 0, column 0 of the cell memory
extern uint8_t saved_mode;  // the video mode found at start-up
extern uint8_t mono;        // 1 when the screens draw without colour

// Called for a cell write that would have landed outside the screen; the
// write is dropped. The program ignores it; the tests' build counts them.
void note_stray_cell_write();


void video_init();
// Writes text to standard output or standard error as it stands, for
// what the program says before it takes the screen.
void write_out(const char* text);
void write_err(const char* text);
void video_reset();
void video_restore();
[[noreturn]] void on_break();
// Restores the start-up video mode and cursor and ends with the status.
[[noreturn]] void end_program(int status);
// Ends before the screen was ever taken.
[[noreturn]] void end_program_early(int status);
// What to run when the terminal goes away under the program; it runs after
// the terminal is handed back, and the process then ends.
void on_hangup(void (*rescue)());
// Runs `report` as the program ends by its own exit or Ctrl-C, once the
// screen is given back, so that what it writes on standard error stays.
void on_program_end(void (*report)());
[[noreturn]] void fatal(uint8_t number);

// The character byte and the attribute byte of one cell.
uint8_t& cell_char(int row, int col);
uint8_t& cell_attr(int row, int col);

// The attribute of a look in the mode the screens draw in.
uint8_t look_attr(Look look);
// The bits the bar flips: 10h, or 77h in monochrome.
uint8_t highlight_mask();
// Puts a sign's ink on the cell's background; monochrome keeps the cell.
void ink_sign(uint8_t& attr, uint8_t ink);

// Fills with a character and a look; a zero character or attribute leaves
// that byte of each cell as it is.
void fill_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t ch, Look look);
void toggle_bar(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void put_text(uint8_t row, uint8_t col, const char* text);
void draw_frame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t style);
void save_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint16_t* buffer);
void restore_rect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, const uint16_t* buffer);

// Shows the two-line notice box, waits for one key, removes the box and
// returns the key byte; an extended key is taken whole and returns 0.
uint8_t show_notice(const char* line1, uint8_t col1, const char* line2, uint8_t col2);

// One key byte without echo; an extended key is 0, then its scan code.
uint8_t read_key();

// True when the key byte, upper-cased, is Y.
inline bool answered_yes(uint8_t key) { return key == 'Y' || key == 'y'; }

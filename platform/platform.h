// The services the program expects of the PC's BIOS and DOS, provided by
// one of two backends: the terminal (ncursesw) for the real program and
// the memory backend for tests. Nothing outside platform/ knows which.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keys.h"

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;

constexpr uint8_t MODE_COLOUR = 3;
constexpr uint8_t MODE_MONO = 7;

constexpr uint16_t CURSOR_HIDDEN = 0x2000;
constexpr uint16_t CURSOR_MONO_UNDERLINE = 0x0C0D;
constexpr uint16_t CURSOR_COLOUR_UNDERLINE = 0x0607;

using BreakHandler = void (*)();
using HangupHandler = void (*)();

// The 80 x 25 display memory: row by row, each cell its code page 437
// character byte followed by its attribute byte.
uint8_t* display_memory();

// 3 when the display shows colours, 7 when it does not.
uint8_t bios_read_mode();
// Sets a video mode: the display memory becomes blanks with attribute 07h.
void bios_set_mode(uint8_t mode);
// CURSOR_HIDDEN hides the terminal's cursor. Any other shape shows it, and
// since the program shows the cursor only on its way out, that also hands
// the terminal back.
void bios_set_cursor(uint16_t shape);

// Installs the interrupt-key (Ctrl-C) handler, taking over the terminal.
// Fails when the terminal cannot be taken over.
bool dos_set_break_handler(BreakHandler handler);
// Installs what runs when the terminal goes away under the program: it
// hangs up or closes, input ends, or SIGTERM arrives. The backend hands
// the terminal back first, then calls the handler (in the normal flow of
// the program, never inside a signal handler), then ends the process with
// 128 plus the signal; end of input counts as a hang-up (129).
void dos_set_hangup_handler(HangupHandler handler);
// Why dos_set_break_handler failed, for the one line on standard error.
const char* dos_failure_reason();

// Shows the display memory, then waits for one key byte without echo. An
// extended key gives 0 and then its scan code on the next read. The
// interrupt key runs the break handler instead of giving a byte.
uint8_t dos_read_key();

void dos_write_stdout(const char* bytes, size_t count);
void dos_write_stderr(const char* bytes, size_t count);

// What the screen says now to a reader that cannot see the cells: one
// short line of code page 437 text on the state of the screen and the
// item that has the focus, and the cell where that item stands. Handed
// over once per change; the backend passes it on just before the next key
// read waits, each in its own way (a live region, the hidden cursor).
void report_focus(const char* line, uint8_t row, uint8_t col);

// Ends the process, handing the terminal back first if it is still held.
[[noreturn]] void dos_exit(int status);

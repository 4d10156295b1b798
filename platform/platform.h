// The services the program expects of the PC's BIOS and DOS, provided by
// one of two backends: the terminal (ncursesw) for the real program and
// the memory backend for tests. Nothing outside platform/ knows which.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;

constexpr uint8_t MODE_COLOUR = 3;
constexpr uint8_t MODE_MONO = 7;

constexpr uint16_t CURSOR_HIDDEN = 0x2000;
constexpr uint16_t CURSOR_MONO_UNDERLINE = 0x0C0D;
constexpr uint16_t CURSOR_COLOUR_UNDERLINE = 0x0607;

using BreakHandler = void (*)();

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
// Why dos_set_break_handler failed, for the one line on standard error.
const char* dos_failure_reason();

// Shows the display memory, then waits for one key byte without echo. An
// extended key gives 0 and then its scan code on the next read. The
// interrupt key runs the break handler instead of giving a byte.
uint8_t dos_read_key();

void dos_write_stdout(const char* bytes, size_t count);
void dos_write_stderr(const char* bytes, size_t count);

// Ends the process, handing the terminal back first if it is still held.
[[noreturn]] void dos_exit(int status);

// Key bytes and scan codes the program acts on.
constexpr uint8_t EXTENDED_KEY = 0x00;
constexpr uint8_t BACKSPACE_KEY = 0x08;
constexpr uint8_t ENTER_KEY = 0x0D;
constexpr uint8_t ESC_KEY = 0x1B;

constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INSERT = 0x52;
constexpr uint8_t SCAN_DELETE = 0x53;
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;

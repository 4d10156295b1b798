// Helpers for tests that run screens and flows on the memory backend.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "datafile/datafile.h"
#include "model/scoring.h"
#include "model/tables.h"
#include "platform/memory_platform.h"
#include "platform/platform.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/file_commands.h"

// Cell writes that fell outside the screen since the last reset.
extern unsigned stray_cell_writes;

// Everything as at process start: empty tables and flags, a fresh memory
// backend reporting the given video mode, and `screen` pointing at it.
void start_fresh(uint8_t mode = MODE_COLOUR);

// Key lists. Extended keys are two bytes, as the platform delivers them.
enum Key : int {
    K_UP = 0x1000 | SCAN_UP,
    K_DOWN = 0x1000 | SCAN_DOWN,
    K_LEFT = 0x1000 | SCAN_LEFT,
    K_RIGHT = 0x1000 | SCAN_RIGHT,
    K_INSERT = 0x1000 | SCAN_INSERT,
    K_DELETE = 0x1000 | SCAN_DELETE,
    K_HOME = 0x1000 | SCAN_HOME,
    K_END = 0x1000 | SCAN_END,
    K_F1 = 0x1000 | SCAN_F1,
    K_F10 = 0x1000 | SCAN_F10,
    K_ENTER = ENTER_KEY,
    K_ESC = ESC_KEY,
    K_BACKSPACE = BACKSPACE_KEY,
    K_BREAK = BREAK_KEY,
};
// Queues keys: Key values, or plain bytes 0..255.
void press(std::initializer_list<int> keys);
// Queues each byte of the text as a typed character.
void type(const std::string& text);

// Runs program_main with the given arguments until it exits (returns the
// status) or the queued keys run out (returns -1).
int run_program(std::initializer_list<const char*> args = {});
// Runs any flow until the keys run out; false if it exited instead.
template <typename F>
bool run_until_keys_run_out(F flow) {
    try {
        flow();
    } catch (const KeysExhausted&) {
        return true;
    } catch (const ProcessExit&) {
        return false;
    }
    return true;
}

// The character bytes of a run of cells, as they stand.
std::string cells_text(int row, int col = 0, int width = 80);
// The same as UTF-8, every byte shown as its code page 437 glyph.
std::string cells_utf8(int row, int col = 0, int width = 80);
uint8_t attr_at(int row, int col);
uint8_t char_at(int row, int col);

// The whole screen as text: 25 rows of UTF-8, then 25 rows of attributes
// in hex.
std::string screen_snapshot();
// Compares the screen with tests/snapshots/NAME.txt. With the environment
// variable UPDATE_SNAPSHOTS=1 it writes the file instead.
void expect_snapshot(const std::string& name);

// Sets a table slot directly; the name is blank-padded as the line editor
// leaves it.
void set_criterion(int slot, const char* name, int8_t weight);
void set_object(int slot, const char* name, std::initializer_list<int8_t> ratings, int16_t score);

// A name field's text without its trailing blanks.
std::string trimmed(const char* name);

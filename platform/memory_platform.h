// The memory backend's controls, for tests: the cell memory, a queue of
// key bytes, captured output, and exits that throw instead of ending the
// process, so that whole flows, main included, can run inside a test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Thrown by dos_exit.
struct ProcessExit {
    int status;
};

// Thrown by dos_read_key when the test's keys have run out.
struct KeysExhausted {};

// A queue entry that presses Ctrl-C instead of giving a byte.
constexpr int BREAK_KEY = 0x100;
// A queue entry where the terminal goes away (hang-up, end of input): the
// hang-up handler runs, then the process ends with status 129.
constexpr int HANGUP_KEY = 0x101;

// Starts afresh: display memory all zero, no keys, no output, terminal
// not taken, the given mode reported by bios_read_mode.
void memory_platform_reset(uint8_t mode = 3);
// Makes the next dos_set_break_handler fail, as without a terminal.
void memory_refuse_terminal(bool refuse);

void memory_push_key(int key);                  // a byte, or BREAK_KEY
void memory_push_keys(std::initializer_list<int> keys);
void memory_push_text(const std::string& bytes);  // each byte as typed
void memory_push_extended(uint8_t scan);          // 0, then scan
int memory_keys_left();
// When the queue is empty, keys come from this source instead; it returns
// a key (or -1 for none left) and may queue the bytes that follow it.
void memory_set_key_source(int (*source)());
// Called at every key read, before the key is taken.
void memory_set_read_hook(void (*hook)());

const std::string& memory_stdout();
const std::string& memory_stderr();
bool memory_terminal_held();
uint16_t memory_cursor_shape();
int memory_key_reads();  // how many key bytes have been read
// What the screen last said through report_focus, the cell it named, and
// how many times it has said anything since the reset.
const std::string& memory_focus_line();
int memory_focus_row();
int memory_focus_col();
int memory_focus_reports();
// The BIOS video calls made so far, as "0F", "00:03", "01:2000", ...
const std::string& memory_video_calls();

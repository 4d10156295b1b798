/*
 * Simulates the display, keyboard and output streams in file-level variables, so a program run
 * needs no real terminal. The memory_ functions prepare and inspect that state, while the
 * functions declared in platform.h are what the program itself calls. Control meets in
 * dos_read_key, which takes queue entries in order and turns the two special ones into handler
 * calls and exceptions. State survives a thrown exception, so results can be read after it and
 * memory_platform_reset must come before the next independent run.
 */
#include "platform/memory_platform.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/display.h"
#include "platform/platform.h"

namespace {

uint8_t cells[SCREEN_BYTES];
uint8_t reported_mode = MODE_COLOUR;
bool refuse = false;
bool held = false;
uint16_t cursor = CURSOR_COLOUR_UNDERLINE;
BreakHandler break_handler = nullptr;
HangupHandler hangup_handler = nullptr;
// Entries are int rather than uint8_t because BREAK_KEY and HANGUP_KEY lie above the byte range.
std::deque<int> keys;
std::string out;
std::string err;
std::string video_calls;
int reads = 0;
std::string focus_line;
int focus_row = -1;
int focus_col = -1;
int focus_reports = 0;
int (*key_source)() = nullptr;
void (*read_hook)() = nullptr;

void log_call(const char* text) {
    if (!video_calls.empty()) video_calls += ' ';
    video_calls += text;
}

}  // namespace

// Every variable above needs its line here, or one test's state leaks into the next.
void memory_platform_reset(uint8_t mode) {
    std::memset(cells, 0, sizeof cells);
    reported_mode = mode;
    refuse = false;
    held = false;
    cursor = CURSOR_COLOUR_UNDERLINE;
    break_handler = nullptr;
    hangup_handler = nullptr;
    keys.clear();
    out.clear();
    err.clear();
    video_calls.clear();
    reads = 0;
    focus_line.clear();
    focus_row = focus_col = -1;
    focus_reports = 0;
    key_source = nullptr;
    read_hook = nullptr;
}

void memory_set_key_source(int (*source)()) { key_source = source; }
void memory_set_read_hook(void (*hook)()) { read_hook = hook; }

void memory_refuse_terminal(bool r) { refuse = r; }
void memory_push_key(int key) { keys.push_back(key); }
void memory_push_keys(std::initializer_list<int> list) {
    for (int k : list) keys.push_back(k);
}
void memory_push_text(const std::string& bytes) {
    // The cast keeps entries within 0 to 255 where char is signed: byte 0x82 is queued as 130, not
    // -126.
    for (char c : bytes) keys.push_back(uint8_t(c));
}
void memory_push_extended(uint8_t scan) {
    keys.push_back(0);
    keys.push_back(scan);
}
int memory_keys_left() { return int(keys.size()); }
const std::string& memory_stdout() { return out; }
const std::string& memory_stderr() { return err; }
bool memory_terminal_held() { return held; }
uint16_t memory_cursor_shape() { return cursor; }
int memory_key_reads() { return reads; }
const std::string& memory_video_calls() { return video_calls; }
const std::string& memory_focus_line() { return focus_line; }
int memory_focus_row() { return focus_row; }
int memory_focus_col() { return focus_col; }
int memory_focus_reports() { return focus_reports; }

uint8_t* display_memory() { return cells; }

uint8_t bios_read_mode() {
    log_call("0F");
    return reported_mode;
}

// The mode is only logged; bios_read_mode goes on reporting the one given at reset.
void bios_set_mode(uint8_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "00:%02X", mode);
    log_call(text);
    blank_display(cells);
}

void bios_set_cursor(uint16_t shape) {
    char text[10];
    std::snprintf(text, sizeof text, "01:%04X", shape);
    log_call(text);
    cursor = shape;
    if (shape != CURSOR_HIDDEN) held = false;
}

void report_focus(const char* line, uint8_t row, uint8_t col) {
    focus_line = line;
    focus_row = row;
    focus_col = col;
    ++focus_reports;
}

bool dos_set_break_handler(BreakHandler handler) {
    // A refusal leaves the earlier handler and held untouched, and lasts until it is switched off
    // or reset.
    if (refuse) return false;
    break_handler = handler;
    held = true;
    return true;
}

void dos_set_hangup_handler(HangupHandler handler) { hangup_handler = handler; }

const char* dos_failure_reason() { return "siftsort: standard input is not a terminal"; }

uint8_t dos_read_key() {
    // Runs before the queue is checked, so the hook may itself push the key about to be read.
    if (read_hook) read_hook();
    if (keys.empty() && key_source) {
        // The source may queue more bytes (an extended key's scan code),
        // which follow the one it returns.
        const int k = key_source();
        // For an up arrow the source queues 0x48 and returns 0; putting 0 in front gives 0, 0x48.
        if (k >= 0) keys.push_front(k);
    }
    if (keys.empty()) throw KeysExhausted{};
    const int key = keys.front();
    keys.pop_front();
    if (key == BREAK_KEY) {
        if (break_handler) break_handler();
        throw KeysExhausted{};  // a handler always ends the process
    }
    if (key == HANGUP_KEY) {
        // Cleared first, so the handler already finds the terminal handed back.
        held = false;
        if (hangup_handler) hangup_handler();
        throw ProcessExit{129};
    }
    // Counts bytes, so an extended key adds two, and break or hang-up entries add none.
    ++reads;
    return uint8_t(key);
}

void dos_write_stdout(const char* bytes, size_t count) { out.append(bytes, count); }
void dos_write_stderr(const char* bytes, size_t count) { err.append(bytes, count); }

void dos_exit(int status) {
    held = false;
    throw ProcessExit{status};
}

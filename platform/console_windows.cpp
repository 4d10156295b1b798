// The Windows console backend: the PC's display memory, keyboard and exits
// on a Windows console. A console cell is a character and a WORD of
// attributes with the PC's own colour bits, and its key events carry PC
// scan codes, so this is the terminal backend's twin with almost nothing
// to translate. The program draws only into the cell array; just before
// each key read blocks, the cells that changed go to a screen buffer of
// our own, which hides the one the program was started from until the
// way out.
//
// Ways out, each of which hands the console back first:
//   Ctrl-C, Ctrl-Break: the program's interrupt-key handler, status 0.
//   The console closing or going away, input ending: the hang-up
//     handler, status 129.
// The console sends no event for every change of its window's size (wine
// sends none at all), so the size is read again before each wait and at
// least a few times a second while waiting.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"

static_assert(FOREGROUND_BLUE == 0x01 && FOREGROUND_INTENSITY == 0x08 && BACKGROUND_BLUE == 0x10 &&
                  BACKGROUND_RED == 0x40,
              "the console's colour bits are the PC's");

namespace {

constexpr int SHOWN_ROWS = SCREEN_ROWS - 1;  // the least shown: row 24 holds shadow cells only
constexpr int HANGUP_STATUS = 129;           // as a shell reports SIGHUP
constexpr DWORD SIZE_POLL_MS = 250;
constexpr WORD MESSAGE_LOOK = 0x07;

uint8_t cells[SCREEN_BYTES];

// --- The console's state --------------------------------------------------

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE original_output = INVALID_HANDLE_VALUE;  // the buffer that was active
HANDLE output = INVALID_HANDLE_VALUE;           // ours
HANDLE wake = nullptr;  // set by the control handler to end a wait
DWORD original_input_mode = 0;
bool held = false;  // taken over and not yet handed back
bool colour_mode = true;
BreakHandler break_handler = nullptr;
HangupHandler hangup_handler = nullptr;
char failure[160] = "siftsort: the console was not taken over";

// The control handler runs on a thread of its own; it only records what
// happened and wakes the key read, which acts on it.
volatile LONG interrupted = 0;
volatile LONG closing = 0;

// What the console shows: the cells as of the last update, when valid.
uint8_t shown[SCREEN_BYTES];
bool shown_valid = false;
bool too_small = false;
bool message_shown = false;
SHORT window_left = 0, window_top = 0;
SHORT window_cols = 0, window_rows = 0;
SHORT margin_cols = 0, margin_rows = 0;  // a larger window shows the screen in its middle
bool bell_pending = false;
// The cell that has the focus, where the hidden cursor is put for a
// screen reader that follows it.
int focus_row = 0, focus_col = 0;

// One console attribute per attribute byte and one glyph per character
// byte, built at start-up.
WORD looks[256];
bool hidden[256];
wchar_t glyphs[256];
CHAR_INFO row_out[SCREEN_COLS];

// --- Keys ---------------------------------------------------------------------

uint8_t queued[64];  // key bytes decoded from console events, not yet taken
uint8_t pending_scan = 0;  // the second byte of an extended key
int queued_head = 0;
int queued_count = 0;
wchar_t high_surrogate = 0;

void queue_byte(uint8_t b) {
    if (queued_count == int(sizeof queued)) return;  // typed far ahead: drop
    queued[(queued_head + queued_count) % int(sizeof queued)] = b;
    ++queued_count;
}

uint8_t take_byte() {
    const uint8_t b = queued[queued_head];
    queued_head = (queued_head + 1) % int(sizeof queued);
    --queued_count;
    return b;
}

void queue_extended(uint8_t scan) {
    if (queued_count + 2 > int(sizeof queued)) return;
    queue_byte(EXTENDED_KEY);
    queue_byte(scan);
}

// --- Start-up ---------------------------------------------------------------

// Blink is not drawn: bit 7 is dropped, so the background stays as the
// PC shows it with blinking on (the console would take it for a bright
// background instead).
WORD colour_look(uint8_t attribute) { return WORD(attribute & 0x7F); }

// The monochrome display's looks in the three greys a console has: black,
// light grey and white.
WORD mono_look(uint8_t attribute) {
    const CellStyle style = cell_style(attribute, Palette::MONO);
    const bool bright = style.flags & STYLE_BOLD;
    if (style.flags & STYLE_HIDDEN) return 0x00;
    if (style.flags & STYLE_REVERSE) return bright ? WORD(0xF0) : WORD(0x70);
    WORD look = bright ? 0x0F : 0x07;
    if (style.flags & STYLE_UNDERLINE) look |= COMMON_LVB_UNDERSCORE;
    return look;
}

void build_tables() {
    for (int a = 0; a < 256; ++a) {
        looks[a] = colour_mode ? colour_look(uint8_t(a)) : mono_look(uint8_t(a));
        hidden[a] = !colour_mode && (cell_style(uint8_t(a), Palette::MONO).flags & STYLE_HIDDEN);
    }
    for (int b = 0; b < 256; ++b) glyphs[b] = wchar_t(cp437_glyph[b]);
}

void blank_cells() { blank_display(cells); }

bool fail(const char* reason) {
    std::snprintf(failure, sizeof failure, "siftsort: %s", reason);
    return false;
}

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            InterlockedExchange(&interrupted, 1);
            SetEvent(wake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            InterlockedExchange(&closing, 1);
            SetEvent(wake);
            // The process ends once this returns: leave the key read the
            // time to hand the console back and run the hang-up handler,
            // which ends the process itself.
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

void read_size();

bool take_over() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &original_input_mode))
        return fail("standard input is not a console");
    // The active buffer, whatever standard output was redirected to.
    original_output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD output_mode = 0;
    if (original_output == INVALID_HANDLE_VALUE || !GetConsoleMode(original_output, &output_mode))
        return fail("there is no console to draw on");
    output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (output == INVALID_HANDLE_VALUE || wake == nullptr) return fail("the console gave no screen buffer");
    if (!SetConsoleCtrlHandler(on_control, TRUE)) return fail("the console's Ctrl-C cannot be caught");

    // Ctrl-C arrives as a key, not as an event, when the console does not
    // process input; some consoles send the event anyway, so both count.
    // No line editing, no echo, no mouse, but window size events.
    SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleMode(output, 0);
    if (!SetConsoleActiveScreenBuffer(output)) {
        SetConsoleMode(input, original_input_mode);
        return fail("the console's screen buffer cannot be shown");
    }
    colour_mode = !colours_refused();
    build_tables();
    read_size();
    blank_cells();
    held = true;
    return true;
}

// --- Drawing ------------------------------------------------------------------

void read_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    const SHORT cols = SHORT(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT rows = SHORT(info.srWindow.Bottom - info.srWindow.Top + 1);
    if (cols == window_cols && rows == window_rows && info.srWindow.Left == window_left &&
        info.srWindow.Top == window_top)
        return;
    window_cols = cols;
    window_rows = rows;
    window_left = info.srWindow.Left;
    window_top = info.srWindow.Top;
    too_small = cols < SCREEN_COLS || rows < SHOWN_ROWS;
    margin_cols = cols > SCREEN_COLS ? SHORT((cols - SCREEN_COLS) / 2) : SHORT(0);
    margin_rows = rows > SCREEN_ROWS ? SHORT((rows - SCREEN_ROWS) / 2) : SHORT(0);
    shown_valid = false;  // redraw everything at the new size
    message_shown = false;
}

// Writes row_out to the window, `row` and `first` counted from its top
// left corner.
void write_row(SHORT row, SHORT first, SHORT count) {
    const COORD size = {count, 1};
    const COORD from = {0, 0};
    SMALL_RECT where = {SHORT(window_left + first), SHORT(window_top + row), SHORT(window_left + first + count - 1),
                        SHORT(window_top + row)};
    WriteConsoleOutputW(output, row_out, size, from, &where);
}

void blank_window(WORD look) {
    DWORD written = 0;
    const COORD origin = {window_left, window_top};
    const DWORD area = DWORD(window_cols) * DWORD(window_rows);
    FillConsoleOutputCharacterW(output, L' ', area, origin, &written);
    FillConsoleOutputAttribute(output, look, area, origin, &written);
}

void draw_row_span(int row, int first, int last) {
    for (int col = first; col <= last; ++col) {
        const int i = 2 * (row * SCREEN_COLS + col);
        const uint8_t attribute = cells[i + 1];
        CHAR_INFO& out = row_out[col - first];
        out.Char.UnicodeChar = hidden[attribute] ? L' ' : glyphs[cells[i]];
        out.Attributes = looks[attribute];
    }
    write_row(SHORT(margin_rows + row), SHORT(margin_cols + first), SHORT(last - first + 1));
}

// One line of the size message, blank-padded to the window's width.
void message_line(SHORT row, const char* text) {
    const int width = window_cols < SCREEN_COLS ? window_cols : SCREEN_COLS;
    if (row >= window_rows || width <= 0) return;
    const size_t length = std::strlen(text);
    for (int c = 0; c < width; ++c) {
        row_out[c].Char.UnicodeChar = size_t(c) < length ? wchar_t(uint8_t(text[c])) : L' ';
        row_out[c].Attributes = MESSAGE_LOOK;
    }
    write_row(row, 0, SHORT(width));
}

void show_size_message() {
    // The whole window goes blank first, then the three short lines.
    blank_window(MESSAGE_LOOK);
    char line[64];
    std::snprintf(line, sizeof line, "Needs a window of %d x %d.", SCREEN_COLS, SHOWN_ROWS);
    message_line(0, line);
    std::snprintf(line, sizeof line, "This one is %d x %d.", int(window_cols), int(window_rows));
    message_line(1, line);
    message_line(2, "Ctrl-C ends the program.");
}

// Brings the console up to date with the cells: each row's changed span.
void present() {
    if (!held) return;
    if (bell_pending) {
        bell_pending = false;
        MessageBeep(MB_OK);
    }
    if (too_small) {
        if (!message_shown) show_size_message();
        message_shown = true;
        return;
    }
    // Around a centred screen the window is blank.
    if (!shown_valid && (margin_cols > 0 || margin_rows > 0)) blank_window(MESSAGE_LOOK);
    // At 80 x 24 the shadow row 24 is left out.
    const int rows = window_rows < SCREEN_ROWS ? window_rows : SCREEN_ROWS;
    for (int row = 0; row < rows; ++row) {
        int first = SCREEN_COLS, last = -1;
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const int i = 2 * (row * SCREEN_COLS + col);
            if (shown_valid && cells[i] == shown[i] && cells[i + 1] == shown[i + 1]) continue;
            if (first == SCREEN_COLS) first = col;
            last = col;
        }
        if (last >= 0) draw_row_span(row, first, last);
    }
    std::memcpy(shown, cells, sizeof shown);
    shown_valid = true;
    const COORD focus = {SHORT(window_left + margin_cols + focus_col), SHORT(window_top + margin_rows + focus_row)};
    SetConsoleCursorPosition(output, focus);
}

void hand_back() {
    if (!held) return;
    held = false;
    SetConsoleActiveScreenBuffer(original_output);
    SetConsoleMode(input, original_input_mode);
    CloseHandle(output);
    output = INVALID_HANDLE_VALUE;
}

[[noreturn]] void interrupt_key() {
    if (break_handler) break_handler();
    hand_back();
    std::exit(0);
}

// The console went away under us: the user did not choose to drop the
// work, so the hang-up handler may keep it.
[[noreturn]] void hang_up() {
    hand_back();
    if (hangup_handler) hangup_handler();
    std::exit(HANGUP_STATUS);
}

void act_on_events() {
    if (closing) hang_up();
    if (interrupted) interrupt_key();
}

// --- Reading keys -----------------------------------------------------------

// Keys that need no character: the PC's extended keys and the few plain
// ones the console gives no character for.
struct VirtualKey {
    WORD vk;
    uint8_t scan;  // 0: a plain byte instead
    uint8_t byte;
};
constexpr VirtualKey VIRTUAL_KEYS[] = {
    {VK_UP, SCAN_UP, 0},          {VK_DOWN, SCAN_DOWN, 0},   {VK_LEFT, SCAN_LEFT, 0},
    {VK_RIGHT, SCAN_RIGHT, 0},    {VK_HOME, SCAN_HOME, 0},   {VK_END, SCAN_END, 0},
    {VK_PRIOR, SCAN_PGUP, 0},     {VK_NEXT, SCAN_PGDN, 0},   {VK_INSERT, SCAN_INSERT, 0},
    {VK_DELETE, SCAN_DELETE, 0},  {VK_F1, SCAN_F1, 0},       {VK_F2, 0x3C, 0},
    {VK_F3, 0x3D, 0},             {VK_F4, 0x3E, 0},          {VK_F5, 0x3F, 0},
    {VK_F6, 0x40, 0},             {VK_F7, 0x41, 0},          {VK_F8, 0x42, 0},
    {VK_F9, 0x43, 0},             {VK_F10, SCAN_F10, 0},     {VK_F11, SCAN_F11, 0},
    {VK_F12, SCAN_F12, 0},        {VK_ESCAPE, 0, ESC_KEY},   {VK_RETURN, 0, ENTER_KEY},
    {VK_BACK, 0, BACKSPACE_KEY},  {VK_TAB, 0, '\t'},
};

// F1 to F10 and the cursor block, whose scan codes the PC passes on as
// they are.
bool is_pc_extended_scan(WORD scan) {
    return (scan >= SCAN_F1 && scan <= SCAN_F10) || (scan >= SCAN_HOME && scan <= SCAN_DELETE && scan != 0x4A &&
                                                     scan != 0x4C && scan != 0x4E);
}

bool is_modifier(WORD vk) {
    switch (vk) {
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
        case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_CAPITAL:
        case VK_NUMLOCK: case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_APPS:
            return true;
        default:
            return false;
    }
}

// A character typed: its code page 437 byte, if it has one.
void queue_character(wchar_t unit) {
    char32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!high_surrogate) return;
        code = 0x10000 + ((char32_t(high_surrogate) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
    }
    high_surrogate = 0;
    if (const uint8_t scan = code < 0x20 ? stand_in_scan(uint8_t(code)) : 0) return queue_extended(scan);
    if (code == 0x1A) return;                               // Ctrl-Z: no job control here
    if (code == 0x7F) return queue_byte(BACKSPACE_KEY);
    // The other control keys stay their bytes, as DOS delivered them.
    if (code < 0x20) return queue_byte(uint8_t(code));
    const int byte = cp437_from_unicode(code);
    if (byte > 0) queue_byte(uint8_t(byte));
}

void take_key_event(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) return;
    const DWORD state = key.dwControlKeyState;
    const bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    const bool alt = state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    const wchar_t unit = key.uChar.UnicodeChar;
    if (unit == 0x03 || (ctrl && !alt && key.wVirtualKeyCode == 'C')) interrupt_key();
    // An Alt chord is one key that means nothing; Ctrl with right Alt is
    // AltGr, which types characters on many keyboards.
    if (alt && !(ctrl && unit != 0)) return;
    const WORD repeat = key.wRepeatCount ? key.wRepeatCount : 1;
    for (WORD n = 0; n < repeat; ++n) {
        bool known = false;
        for (const VirtualKey& v : VIRTUAL_KEYS) {
            if (v.vk != key.wVirtualKeyCode) continue;
            known = true;
            if (v.scan)
                queue_extended(v.scan);
            else
                queue_byte(v.byte);
            break;
        }
        if (known) continue;
        const WORD vk = key.wVirtualKeyCode;
        const uint8_t stand_in = ctrl && vk >= 'A' && vk <= 'Z' ? stand_in_scan(uint8_t(vk - 'A' + 1)) : 0;
        if (stand_in) {
            queue_extended(stand_in);
        } else if (unit != 0) {
            queue_character(unit);
        } else if (is_pc_extended_scan(key.wVirtualScanCode)) {
            queue_extended(uint8_t(key.wVirtualScanCode));  // a console that gave no virtual key
        }
    }
}

// Waits for console events and turns them into key bytes; returns when
// some arrived, the size may have changed, or the control handler woke us.
void wait_for_keys() {
    HANDLE waits[2] = {input, wake};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, SIZE_POLL_MS);
    // A closed console window arrives as CTRL_CLOSE_EVENT (see on_control).
    // A console that has gone some other way (its host ended) answers no
    // question about itself. Wine's console on a terminal that hung up is
    // neither: it keeps answering and sends nothing, so there the program
    // cannot tell, and waits as on a quiet console.
    DWORD mode = 0;
    if (woke == WAIT_TIMEOUT && !GetConsoleMode(input, &mode)) hang_up();
    if (woke == WAIT_TIMEOUT || woke == WAIT_OBJECT_0 + 1) return;
    if (woke != WAIT_OBJECT_0) hang_up();
    INPUT_RECORD records[16];
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input, &count)) hang_up();
    if (count == 0) return;
    if (!ReadConsoleInputW(input, records, 16, &count) || count == 0) hang_up();
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == KEY_EVENT) take_key_event(records[i].Event.KeyEvent);
        // A size event needs nothing here: the size is read before each wait.
    }
}

}  // namespace

// --- The platform interface ---------------------------------------------------

uint8_t* display_memory() { return cells; }

uint8_t bios_read_mode() {
    if (!held) return colours_refused() ? MODE_MONO : MODE_COLOUR;
    return colour_mode ? MODE_COLOUR : MODE_MONO;
}

void bios_set_mode(uint8_t) { blank_cells(); }

void bios_set_cursor(uint16_t shape) {
    if (!held) return;
    if (shape == CURSOR_HIDDEN) {
        CONSOLE_CURSOR_INFO cursor = {25, FALSE};
        SetConsoleCursorInfo(output, &cursor);
        return;
    }
    hand_back();
}

void report_focus(const char*, uint8_t row, uint8_t col) {
    focus_row = row;
    focus_col = col;
}

bool dos_set_break_handler(BreakHandler handler) {
    if (!held && !take_over()) return false;
    break_handler = handler;
    return true;
}

void dos_set_hangup_handler(HangupHandler handler) { hangup_handler = handler; }

const char* dos_failure_reason() { return failure; }

uint8_t dos_read_key() {
    if (pending_scan) {
        const uint8_t scan = pending_scan;
        pending_scan = 0;
        return scan;
    }
    if (!held) interrupt_key();
    for (;;) {
        act_on_events();
        read_size();
        if (queued_count > 0) {
            const uint8_t b = take_byte();
            // An extended key is queued whole, so its scan code is here too.
            const uint8_t scan = b == EXTENDED_KEY ? take_byte() : 0;
            if (too_small) continue;  // keys typed while the window is too small are dropped
            pending_scan = scan;
            return b;
        }
        present();
        wait_for_keys();
    }
}

namespace {
void write_handle(DWORD which, const char* bytes, size_t count) {
    const HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return;
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 65536 ? 65536 : DWORD(count);
        if (!WriteFile(h, bytes, chunk, &written, nullptr) || written == 0) return;
        bytes += written;
        count -= written;
    }
}
}  // namespace

void dos_write_stdout(const char* bytes, size_t count) {
    if (!held) {
        write_handle(STD_OUTPUT_HANDLE, bytes, count);
        return;
    }
    // While the console is ours only the bell reaches it, once per key read.
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] == '\a') bell_pending = true;
}

void dos_write_stderr(const char* bytes, size_t count) { write_handle(STD_ERROR_HANDLE, bytes, count); }

void dos_exit(int status) {
    hand_back();
    std::exit(status);
}

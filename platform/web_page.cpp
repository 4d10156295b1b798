// The browser backend: the program in a page, built with emscripten. The
// page's own code (web/page.js) draws the cells as 25 rows of text, a span
// for each run of one attribute, turns key and text events into the PC's
// key bytes and keeps the files;
// this side hands it the cells just before each key read waits, as the
// terminal backend does, and waits for the next key without blocking the
// page: with asyncify the program's key loops stay as they are.
//
// Ways out:
//   Exit from the menu: dos_exit, after which the page offers to start the
//     program again.
//   The page going away (closed, reloaded, dropped by a phone): the page
//     calls web_page_rescue, which runs the hang-up handler while the
//     program waits for a key, and keeps what it wrote.
// Ctrl-C is the browser's copy here and never reaches the program.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"

namespace {

uint8_t cells[SCREEN_BYTES];
bool held = false;
bool colour_mode = true;
bool bell_pending = false;
uint8_t pending_scan = 0;
HangupHandler hangup_handler = nullptr;
// What the screen says, held until the page is next brought up to date:
// keys typed ahead then make one announcement, of where they ended.
char focus_line[1024];
bool focus_pending = false;
uint8_t focus_row = 0;
uint8_t focus_col = 0;

// How each attribute byte looks, for the page's style sheet: foreground
// and background as 0xRRGGBB, then the STYLE_* flags that remain (blink,
// underline; hidden is drawn as the background colour).
struct Look {
    uint32_t fg;
    uint32_t bg;
    uint32_t flags;
};
Look looks[256];

// The monochrome display's looks, in its three greys as the Windows
// console shows them: black, light grey and white.
Look mono_look(uint8_t attribute) {
    const CellStyle style = cell_style(attribute, Palette::MONO);
    const uint32_t blink = style.flags & STYLE_BLINK;
    const uint32_t grey = PC_RGB[7], white = PC_RGB[15], black = PC_RGB[0];
    const bool bright = style.flags & STYLE_BOLD;
    if (style.flags & STYLE_HIDDEN) return {black, black, 0};
    if (style.flags & STYLE_REVERSE) return {black, bright ? white : grey, blink};
    return {bright ? white : grey, black, blink | (style.flags & STYLE_UNDERLINE)};
}

// The PC's own colours; bit 7 blinks, as on a PC with blinking on.
Look colour_look(uint8_t attribute) {
    return {PC_RGB[attribute & 0x0F], PC_RGB[(attribute >> 4) & 0x07], (attribute & 0x80) ? uint32_t(STYLE_BLINK) : 0};
}

void build_looks() {
    for (int a = 0; a < 256; ++a) looks[a] = colour_mode ? colour_look(uint8_t(a)) : mono_look(uint8_t(a));
}

}  // namespace

// --- The page's side ------------------------------------------------------------

// The glyphs and looks once, when the program takes the page over.
EM_JS(void, page_start, (const char16_t* glyphs, const uint32_t* look_words, int colour), {
    Module.page.start(HEAPU16.subarray(glyphs >> 1, (glyphs >> 1) + 256),
                      HEAPU32.subarray(look_words >> 2, (look_words >> 2) + 3 * 256), colour);
});
// Brings the page's cells up to date; the bell flashes the screen.
EM_JS(void, page_show, (const uint8_t* memory, int bell), {
    Module.page.show(HEAPU8.subarray(memory, memory + 4000), bell);
});
// The screen's line for the page's live region, as code page 437 bytes,
// and the cell it is about.
EM_JS(void, page_say, (const char* line, size_t length, int row, int col), {
    Module.page.say(HEAPU8.slice(line, line + length), row, col);
});
// A key typed ahead, or -1: 0 to 255 a key byte, 256 + scan an extended key.
EM_JS(int, page_take_key, (), { return Module.page.takeKey(); });
// Waits for the next key, in the same numbers: the page wakes the program
// from its key event itself, with no promise between (an asyncify import,
// see cmake/web.cmake).
EM_JS(int, page_wait_for_key, (), {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.waitForKey(wakeUp); });
});
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });
EM_JS(void, page_write, (int stream, const char* bytes, size_t count), {
    Module.page.write(stream, HEAPU8.slice(bytes, bytes + count));
});

// Runs the hang-up handler while the program waits for a key, so that the
// page can keep unsaved work when it goes away; the program goes on.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_rescue() {
    if (held && hangup_handler) hangup_handler();
}

// For typed text: the code page 437 byte of a character, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int web_page_cp437(int code_point) {
    return cp437_from_unicode(char32_t(code_point));
}

// The extended key a control byte stands for (Ctrl-O: Insert), or 0.
extern "C" EMSCRIPTEN_KEEPALIVE int web_page_stand_in(int control_byte) {
    return control_byte > 0 && control_byte < 0x20 ? stand_in_scan(uint8_t(control_byte)) : 0;
}

// --- The platform interface ---------------------------------------------------

uint8_t* display_memory() { return cells; }

uint8_t bios_read_mode() {
    if (!held) return colours_refused() ? MODE_MONO : MODE_COLOUR;
    return colour_mode ? MODE_COLOUR : MODE_MONO;
}

void bios_set_mode(uint8_t) { blank_display(cells); }

// The page has no cursor to show; showing it means the program is on its
// way out.
void bios_set_cursor(uint16_t) {}

void report_focus(const char* line, uint8_t row, uint8_t col) {
    std::snprintf(focus_line, sizeof focus_line, "%s", line);
    focus_row = row;
    focus_col = col;
    focus_pending = true;
}

bool dos_set_break_handler(BreakHandler) {
    if (held) return true;
    colour_mode = !colours_refused();
    build_looks();
    blank_display(cells);
    page_start(cp437_glyph, &looks[0].fg, colour_mode);
    held = true;
    return true;
}

void dos_set_hangup_handler(HangupHandler handler) { hangup_handler = handler; }

const char* dos_failure_reason() { return "siftsort: the page could not be taken over"; }

uint8_t dos_read_key() {
    if (pending_scan) {
        const uint8_t scan = pending_scan;
        pending_scan = 0;
        return scan;
    }
    int key = page_take_key();
    if (key < 0) {
        page_show(cells, bell_pending);
        bell_pending = false;
        if (focus_pending) page_say(focus_line, std::strlen(focus_line), focus_row, focus_col);
        focus_pending = false;
        key = page_wait_for_key();
    }
    if (key >= 256) {
        pending_scan = uint8_t(key - 256);
        return EXTENDED_KEY;
    }
    return uint8_t(key);
}

void dos_write_stdout(const char* bytes, size_t count) {
    if (!held) return page_write(1, bytes, count);
    // While the page is the program's only the bell reaches it.
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] == '\a') bell_pending = true;
}

void dos_write_stderr(const char* bytes, size_t count) { page_write(2, bytes, count); }

void dos_exit(int status) {
    held = false;
    page_ended(status);
    emscripten_force_exit(status);
    std::abort();  // not reached: the runtime ends above
}

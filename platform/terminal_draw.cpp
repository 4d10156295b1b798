// The terminal backend's display: taking the terminal (locale, ncurses,
// colours, the look and glyph tables), the cell memory, and bringing the
// terminal up to date with it. The program draws only into the cells;
// just before each key read blocks, the cells that changed are handed to
// ncurses, which sends the terminal only what changed.
#include <curses.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/terminal_internal.h"

static_assert(COLOR_RED == 1 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 && COLOR_WHITE == 7,
              "cell_style numbers colours as curses does");

namespace term {

uint8_t cells[SCREEN_BYTES];
bool held = false;
bool too_small = false;

namespace {

// Row 24 only ever holds shadow cells, and 80 x 24 is the size most
// terminals start at: there the rows above it show.
constexpr int NEEDED_ROWS = SCREEN_ROWS - 1;

SCREEN* screen_handle = nullptr;
bool utf8 = true;         // the locale's character set is UTF-8
bool has_smcup = false;   // the terminal keeps the shell's screen aside
Palette palette = Palette::MONO;
bool colour_mode = true;  // what bios_read_mode reports
char failure[160] = "siftsort: the terminal was not taken over";

// What the terminal shows: the cells as of the last update, when valid.
uint8_t shown[SCREEN_BYTES];
bool shown_valid = false;
bool message_shown = false;
bool repaint = false;  // the terminal's contents are unknown: clear and draw all
// Where the cells show: the rows that fit, centred in a larger terminal.
int shown_rows = SCREEN_ROWS;
int origin_row = 0;
int origin_col = 0;
// The terminal cannot hide its cursor (vt100): it waits at the top left
// cell, which every screen leaves blank, not wherever drawing ended.
bool cursor_parked = false;
// A bell asked for since the last update. A paste into a full field asks
// for one with every character; one bell per update says the same.
bool bell_pending = false;
// The cell that has the focus. The hidden cursor stands there after each
// update, for a screen reader that follows the cursor.
int focus_row = 0;
int focus_col = 0;

// One look per attribute byte and one glyph per character byte, built at
// start-up so that drawing a cell is two table reads.
struct Look {
    attr_t attrs;
    short pair;
    bool hidden;
};
Look looks[256];
wchar_t glyphs[256];        // UTF-8 locale
chtype plain_glyphs[256];   // otherwise: ASCII and the line-drawing set

// --- Start-up ---------------------------------------------------------------

bool codeset_is_utf8() {
    const char* set = nl_langinfo(CODESET);
    return strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0;
}

// The user's locale when it is UTF-8. Otherwise C.UTF-8 only for a
// terminal seen to show UTF-8; any other gets the line-drawing set and
// ASCII stand-ins.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (codeset_is_utf8()) return;
    if (terminal_shows_utf8() && std::setlocale(LC_CTYPE, "C.UTF-8") && codeset_is_utf8()) return;
    std::setlocale(LC_CTYPE, "");
    utf8 = false;
}

// Where the locale cannot show a glyph: the line-drawing set, the
// locale's own character, an ASCII stand-in, or a question mark.
chtype plain_glyph(uint8_t byte) {
    const Cp437StandIn stand_in = cp437_stand_ins[byte];
    if (stand_in.line_drawing) return NCURSES_ACS(stand_in.line_drawing);
    const wchar_t g = wchar_t(cp437_glyph[byte]);
    if (g < 0x80) return chtype(g);
    const int single = wctob(wint_t(g));
    if (single >= 0xA0) return chtype(single);
    return stand_in.ascii ? chtype(stand_in.ascii) : chtype('?');
}

void build_tables() {
    for (int a = 0; a < 256; ++a) {
        const CellStyle style = cell_style(uint8_t(a), palette);
        attr_t attrs = A_NORMAL;
        if (style.flags & STYLE_BOLD) attrs |= A_BOLD;
        if (style.flags & STYLE_BLINK) attrs |= A_BLINK;
        if (style.flags & STYLE_UNDERLINE) attrs |= A_UNDERLINE;
        if (style.flags & STYLE_REVERSE) attrs |= A_REVERSE;
        looks[a] = {attrs, short(style.pair), (style.flags & STYLE_HIDDEN) != 0};
    }
    for (int b = 0; b < 256; ++b) {
        const wchar_t g = wchar_t(cp437_glyph[b]);
        glyphs[b] = wcwidth(g) == 1 ? g : L'?';
        plain_glyphs[b] = plain_glyph(uint8_t(b));
    }
}

// Direct colour: terminfo says the colour numbers are RGB values.
bool offers_direct_colour() {
    if (COLORS < 0x1000000) return false;
    if (tigetflag("RGB") > 0) return true;
    const char* type = std::getenv("TERM");
    const size_t length = type ? std::strlen(type) : 0;
    return length > 7 && std::strcmp(type + length - 7, "-direct") == 0;
}

Palette best_palette() {
    const bool all_pairs = COLOR_PAIRS >= palette_pairs(Palette::COLOURS_16);
    if (all_pairs && offers_direct_colour()) return Palette::DIRECT;
    if (all_pairs && COLORS >= 256) return Palette::COLOURS_256;
    if (all_pairs && COLORS >= 16) return Palette::COLOURS_16;
    return Palette::COLOURS_8;
}

void choose_palette() {
    if (colours_refused() || !has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) {
        palette = Palette::MONO;
        colour_mode = false;
        return;
    }
    // Pair 0 is then the terminal's own colours, for the cells around the
    // screen in a larger terminal; the cells themselves never use it.
    use_default_colors();
    palette = best_palette();
    for (int p = 1; p < palette_pairs(palette); ++p) {
        const PairColours c = pair_colours(palette, p);
        init_extended_pair(p, c.fg, c.bg);
    }
}

void read_size() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    too_small = LINES < NEEDED_ROWS || COLS < SCREEN_COLS;
    shown_rows = LINES < SCREEN_ROWS ? NEEDED_ROWS : SCREEN_ROWS;
    origin_row = too_small ? 0 : (LINES - shown_rows) / 2;
    origin_col = too_small ? 0 : (COLS - SCREEN_COLS) / 2;
}

void blank_cells() { blank_display(cells); }

bool fail(const char* reason) {
    std::snprintf(failure, sizeof failure, "siftsort: %s", reason);
    return false;
}

// --- Drawing ------------------------------------------------------------------

void draw_cell(int index) {
    const int row = index / SCREEN_COLS;
    const int col = index % SCREEN_COLS;
    const uint8_t ch = cells[2 * index];
    const Look& look = looks[cells[2 * index + 1]];
    if (utf8) {
        const wchar_t text[2] = {look.hidden ? L' ' : glyphs[ch], 0};
        cchar_t cell;
        setcchar(&cell, text, look.attrs, look.pair, nullptr);
        mvwadd_wch(stdscr, origin_row + row, origin_col + col, &cell);
    } else {
        const chtype glyph = look.hidden ? chtype(' ') : plain_glyphs[ch];
        mvwaddch(stdscr, origin_row + row, origin_col + col, glyph | look.attrs | COLOR_PAIR(look.pair));
    }
}

void draw_cells() {
    if (!shown_valid) werase(stdscr);
    for (int i = 0; i < shown_rows * SCREEN_COLS; ++i) {
        if (!shown_valid || cells[2 * i] != shown[2 * i] || cells[2 * i + 1] != shown[2 * i + 1])
            draw_cell(i);
    }
}

// The size needed, the size now and the way out, wrapped at spaces to
// the terminal's width.
void draw_size_message() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Please make the terminal at least %d x %d (it is %d x %d now). Ctrl-C ends the program.",
                  SCREEN_COLS, NEEDED_ROWS, COLS, LINES);
    werase(stdscr);
    const int width = COLS > 0 ? COLS : 1;
    const char* line = text;
    for (int row = 0; *line && row < LINES; ++row) {
        int length = int(std::strlen(line));
        if (length > width) {
            int cut = width;
            while (cut > 0 && line[cut] != ' ') --cut;
            length = cut > 0 ? cut : width;
        }
        mvwaddnstr(stdscr, row, 0, line, length);
        line += length;
        while (*line == ' ') ++line;
    }
}

}  // namespace

bool take_over() {
    if (!isatty(STDIN_FILENO)) return fail("standard input is not a terminal");
    if (!isatty(STDOUT_FILENO)) return fail("standard output is not a terminal");
    const char* type = std::getenv("TERM");
    if (!type || !type[0]) return fail("TERM is not set");

    // Signals first: a Ctrl-C during the probe is then noted, not fatal.
    install_signal_handlers();
    choose_locale();
    use_tioctl(TRUE);
    screen_handle = newterm(nullptr, stdout, stdin);
    if (!screen_handle) {
        std::snprintf(failure, sizeof failure, "siftsort: unknown terminal type '%.100s'", type);
        return false;
    }
    const char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(screen_handle);
        screen_handle = nullptr;
        std::snprintf(failure, sizeof failure, "siftsort: terminal type '%.100s' cannot place the cursor", type);
        return false;
    }
    switch_off_reports();
    ask_meta_sends_escape();
    const char* smcup = tigetstr("smcup");
    has_smcup = smcup != nullptr && smcup != reinterpret_cast<char*>(-1);

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the key decoder reads the bytes itself
    // No meta(): it would switch xterm to eight-bit input, and Alt-a would
    // then arrive as the UTF-8 of "á".
    typeahead(-1);          // always finish an update, keys waiting or not
    leaveok(stdscr, FALSE);  // the hidden cursor goes to the focus after each update
    set_escdelay(ESCAPE_WAIT_MS);

    choose_palette();
    build_tables();
    keys_reset(utf8);
    read_size();
    // The terminal is cleared before the first frame, so the display starts
    // out blank, as a monochrome start (which sets no mode) then shows it.
    blank_cells();
    held = true;
    return true;
}

void present() {
    if (!held) return;
    if (bell_pending) {
        bell_pending = false;
        beep();
    }
    if (too_small) {
        if (message_shown && !repaint) return;
        draw_size_message();
    } else {
        draw_cells();
    }
    if (repaint) clearok(curscr, TRUE);
    if (cursor_parked) wmove(stdscr, origin_row, origin_col);
    else if (!too_small && focus_row < shown_rows) wmove(stdscr, origin_row + focus_row, origin_col + focus_col);
    wnoutrefresh(stdscr);
    doupdate();
    repaint = false;
    message_shown = too_small;
    shown_valid = !too_small;
    if (shown_valid) std::memcpy(shown, cells, sizeof shown);
}

void redraw_all() {
    read_size();
    repaint = true;
    shown_valid = false;
}

void leave_screen() {
    endwin();
    give_back_meta_setting();
}

void restore_screen() {
    if (!isendwin()) reset_prog_mode();
    ask_meta_sends_escape();
}

void hand_back() {
    if (!held) return;
    held = false;
    if (!has_smcup) {
        // Nothing keeps the shell's screen aside: leave a clear one.
        werase(stdscr);
        clearok(curscr, TRUE);
        wrefresh(stdscr);
    }
    curs_set(1);
    endwin();
    give_back_meta_setting();
}

}  // namespace term

// --- The platform interface ---------------------------------------------------

uint8_t* display_memory() { return term::cells; }

uint8_t bios_read_mode() {
    if (!term::held) {
        return colours_refused() ? MODE_MONO : MODE_COLOUR;
    }
    return term::colour_mode ? MODE_COLOUR : MODE_MONO;
}

void bios_set_mode(uint8_t) { term::blank_cells(); }

void bios_set_cursor(uint16_t shape) {
    if (!term::held) return;
    if (shape == CURSOR_HIDDEN) {
        if (curs_set(0) == ERR) term::cursor_parked = true;
        return;
    }
    term::hand_back();
}

void report_focus(const char*, uint8_t row, uint8_t col) {
    term::focus_row = row;
    term::focus_col = col;
}

bool dos_set_break_handler(BreakHandler handler) {
    if (!term::held && !term::take_over()) return false;
    term::break_handler = handler;
    return true;
}

const char* dos_failure_reason() { return term::failure; }

bool term::write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

void dos_write_stdout(const char* bytes, size_t count) {
    if (!term::held) {
        term::write_all(STDOUT_FILENO, bytes, count);
        return;
    }
    // While ncurses owns the terminal only the bell may reach it, at the
    // next update.
    if (std::memchr(bytes, '\a', count)) term::bell_pending = true;
}

void dos_write_stderr(const char* bytes, size_t count) { term::write_all(STDERR_FILENO, bytes, count); }

// The terminal backend: the PC's display memory, keyboard and exits on a
// terminal, through ncursesw. The program draws only into the cell array;
// just before each key read blocks, the cells are handed to ncurses, which
// sends the terminal only what changed.
//
// Ways out, each of which hands the terminal back first:
//   Ctrl-C, SIGINT, input ending (end of file, hang-up, read error): the
//     program's interrupt-key handler, status 0.
//   SIGTERM, SIGHUP, SIGQUIT: status 128 + the signal's number, as a shell
//     reports a process ended by that signal.
// Ctrl-Z (a byte in raw mode) and SIGTSTP hand the terminal back and stop
// the job; after fg the whole screen is drawn again. Signal handlers only
// record the signal; the key read acts on it. A signal that was ignored
// when the program started stays ignored (nohup).
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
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
#include "platform/key_decoder.h"
#include "platform/platform.h"

static_assert(COLOR_RED == 1 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 && COLOR_WHITE == 7,
              "cell_style numbers colours as curses does");

namespace {

const char SIZE_MESSAGE[] = "Please make the terminal at least 80 x 25.";

uint8_t cells[SCREEN_BYTES];

// --- The terminal's state -------------------------------------------------

SCREEN* terminal = nullptr;
bool held = false;        // taken over and not yet handed back
bool utf8 = true;         // the locale's character set is UTF-8
bool has_smcup = false;   // the terminal keeps the shell's screen aside
Palette palette = Palette::MONO;
bool colour_mode = true;  // what bios_read_mode reports
bool can_suspend = true;  // SIGTSTP was not ignored at start
BreakHandler break_handler = nullptr;
HangupHandler hangup_handler = nullptr;
char failure[160] = "siftsort: the terminal was not taken over";

// What the terminal shows: the cells as of the last update, when valid.
uint8_t shown[SCREEN_BYTES];
bool shown_valid = false;
bool too_small = false;      // smaller than 80 x 25: the message instead
bool message_shown = false;
bool repaint = false;        // the terminal's contents are unknown: clear and draw all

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

// --- Keys ---------------------------------------------------------------------

KeyDecoder decoder;
uint8_t pending_scan = 0;  // the second byte of an extended key
uint8_t input[256];        // bytes read, not yet decoded
int input_pos = 0;
int input_len = 0;
DecodedKey decoded[2];     // keys decoded from one byte, not yet taken
int decoded_pos = 0;
int decoded_len = 0;

// --- Signals --------------------------------------------------------------

volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

const int CAUGHT_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGWINCH, SIGCONT};
sigset_t caught_set;
sigset_t waiting_mask;  // the mask while blocked in a key read: ours let through

void note_signal(int sig) {
    switch (sig) {
        case SIGINT: interrupted = 1; break;
        case SIGTSTP: stop_asked = 1; break;
        case SIGWINCH: resized = 1; break;
        case SIGCONT: continued = 1; break;
        default: ending_signal = sig; break;
    }
}

// Our signals stay blocked except while a key read waits, so a signal can
// never slip in between checking the flags and going to sleep.
void install_signal_handlers() {
    sigemptyset(&caught_set);
    for (int sig : CAUGHT_SIGNALS) sigaddset(&caught_set, sig);
    sigprocmask(SIG_BLOCK, &caught_set, &waiting_mask);
    for (int sig : CAUGHT_SIGNALS) sigdelset(&waiting_mask, sig);

    for (int sig : CAUGHT_SIGNALS) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        const bool may_be_ignored = sig != SIGWINCH && sig != SIGCONT;
        if (may_be_ignored && before.sa_handler == SIG_IGN) {
            if (sig == SIGTSTP) can_suspend = false;
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = note_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: a signal must wake the key read
        sigaction(sig, &sa, nullptr);
    }
}

// --- Start-up ---------------------------------------------------------------

bool codeset_is_utf8() {
    const char* set = nl_langinfo(CODESET);
    return strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0;
}

// Without a UTF-8 locale ncursesw draws no box characters at all.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (codeset_is_utf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && codeset_is_utf8()) return;
    std::setlocale(LC_CTYPE, "");
    utf8 = false;
}

// What stands in for a glyph where the locale cannot show it.
chtype stand_in(uint8_t byte) {
    switch (byte) {
        case 0xB3: case 0xBA: return ACS_VLINE;
        case 0xC4: case 0xCD: return ACS_HLINE;
        case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
        case 0xBF: case 0xBB: case 0xB8: case 0xB7: return ACS_URCORNER;
        case 0xC0: case 0xC8: case 0xD4: case 0xD3: return ACS_LLCORNER;
        case 0xD9: case 0xBC: case 0xBE: case 0xBD: return ACS_LRCORNER;
        case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
        case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
        case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
        case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
        case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
        case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
        case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return ACS_BLOCK;
        case 0x04: return ACS_DIAMOND;
        case 0x18: case 0x1E: return ACS_UARROW;
        case 0x19: case 0x1F: return ACS_DARROW;
        case 0x1A: case 0x10: return ACS_RARROW;
        case 0x1B: case 0x11: return ACS_LARROW;
        case 0x07: case 0xF9: case 0xFA: return ACS_BULLET;
        case 0xF8: return ACS_DEGREE;
        case 0xF1: return ACS_PLMINUS;
        case 0xF2: return ACS_GEQUAL;
        case 0xF3: return ACS_LEQUAL;
        case 0xE3: return ACS_PI;
        case 0x9C: return ACS_STERLING;
        case 0xAE: return '<';
        case 0xAF: return '>';
        default: return 0;
    }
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
        chtype plain = stand_in(uint8_t(b));
        if (plain == 0) {
            const int single = wctob(wint_t(g));
            plain = g < 0x80 ? chtype(g) : single >= 0xA0 ? chtype(single) : chtype('?');
        }
        plain_glyphs[b] = plain;
    }
}

void choose_palette() {
    const char* no_color = std::getenv("NO_COLOR");
    const bool colours_refused = no_color && no_color[0] != 0;
    if (colours_refused || !has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) {
        palette = Palette::MONO;
        colour_mode = false;
        return;
    }
    palette = COLORS >= 16 && COLOR_PAIRS >= palette_pairs(Palette::COLOURS_16) ? Palette::COLOURS_16
                                                                              : Palette::COLOURS_8;
    for (int p = 1; p < palette_pairs(palette); ++p) {
        const PairColours c = pair_colours(palette, p);
        init_pair(short(p), short(c.fg), short(c.bg));
    }
}

void read_size() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    too_small = LINES < SCREEN_ROWS || COLS < SCREEN_COLS;
}

void blank_cells() {
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        cells[i] = 0x20;
        cells[i + 1] = 0x07;
    }
}

bool fail(const char* reason) {
    std::snprintf(failure, sizeof failure, "siftsort: %s", reason);
    return false;
}

bool take_over() {
    if (!isatty(STDIN_FILENO)) return fail("standard input is not a terminal");
    if (!isatty(STDOUT_FILENO)) return fail("standard output is not a terminal");
    const char* type = std::getenv("TERM");
    if (!type || !type[0]) return fail("TERM is not set");

    choose_locale();
    install_signal_handlers();
    use_tioctl(TRUE);
    terminal = newterm(nullptr, stdout, stdin);
    if (!terminal) {
        std::snprintf(failure, sizeof failure, "siftsort: unknown terminal type '%.100s'", type);
        return false;
    }
    const char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(terminal);
        terminal = nullptr;
        std::snprintf(failure, sizeof failure, "siftsort: terminal type '%.100s' cannot place the cursor", type);
        return false;
    }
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
    leaveok(stdscr, TRUE);  // the cursor is hidden: never move it for nothing
    set_escdelay(ESCAPE_WAIT_MS);

    choose_palette();
    build_tables();
    key_decoder_reset(decoder, utf8);
    read_size();
    // The terminal is cleared before the first frame, so the display starts
    // out blank, as a monochrome start (which sets no mode) then shows it.
    blank_cells();
    held = true;
    return true;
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
        mvwadd_wch(stdscr, row, col, &cell);
    } else {
        const chtype glyph = look.hidden ? chtype(' ') : plain_glyphs[ch];
        mvwaddch(stdscr, row, col, glyph | look.attrs | COLOR_PAIR(look.pair));
    }
}

// Brings the terminal up to date with the cells.
void present() {
    if (!held) return;
    if (too_small) {
        if (message_shown && !repaint) return;
        werase(stdscr);
        mvwaddstr(stdscr, 0, 0, SIZE_MESSAGE);
    } else {
        if (!shown_valid) werase(stdscr);
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
            if (!shown_valid || cells[2 * i] != shown[2 * i] || cells[2 * i + 1] != shown[2 * i + 1])
                draw_cell(i);
        }
    }
    if (repaint) clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    repaint = false;
    message_shown = too_small;
    shown_valid = !too_small;
    if (shown_valid) std::memcpy(shown, cells, sizeof shown);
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
}

// --- Signals and suspending -------------------------------------------------

[[noreturn]] void interrupt_key() {
    if (break_handler) break_handler();
    hand_back();
    std::exit(0);
}

void suspend() {
    endwin();
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // The whole job stops, as the shell expects; it goes on here after fg.
    kill(0, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    // The SIGCONT that woke us needs no second redraw.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    const struct timespec now {0, 0};
    while (sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
    }
    continued = 0;
    resized = 1;  // the size may have changed meanwhile; redraw all anyway
}

// The terminal went away under us, or we were told to end: the user did
// not choose to drop the work, so the hang-up handler may keep it.
[[noreturn]] void hang_up(int sig) {
    hand_back();
    if (hangup_handler && sig != SIGQUIT) hangup_handler();
    std::exit(128 + sig);
}

void act_on_signals() {
    if (ending_signal) hang_up(ending_signal);
    if (interrupted) interrupt_key();
    if (stop_asked) {
        stop_asked = 0;
        if (can_suspend) suspend();
    }
    if (continued) {
        // Stopped from outside: the shell may have changed the terminal's modes.
        continued = 0;
        if (!isendwin()) reset_prog_mode();
        resized = 1;
    }
    if (resized) {
        resized = 0;
        read_size();
        repaint = true;
        shown_valid = false;
    }
}

// --- Reading keys -----------------------------------------------------------

enum class Wait { DATA, TIMEOUT, WOKEN, ENDED };

Wait wait_for_input(int timeout_ms) {
    struct pollfd fd {STDIN_FILENO, POLLIN, 0};
    struct timespec limit {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    const int ready = ppoll(&fd, 1, timeout_ms > 0 ? &limit : nullptr, &waiting_mask);
    if (ready < 0) return errno == EINTR ? Wait::WOKEN : Wait::ENDED;
    if (ready == 0) return Wait::TIMEOUT;
    if (fd.revents & POLLNVAL) return Wait::ENDED;
    const ssize_t n = read(STDIN_FILENO, input, sizeof input);
    if (n > 0) {
        input_pos = 0;
        input_len = int(n);
        return Wait::DATA;
    }
    if (n < 0 && errno == EINTR) return Wait::WOKEN;
    return Wait::ENDED;  // end of file, hang-up or a read error: never try again
}

// The next key the terminal sent, decoded.
DecodedKey next_key() {
    for (;;) {
        if (decoded_pos < decoded_len) return decoded[decoded_pos++];
        act_on_signals();
        if (input_pos < input_len) {
            decoded_pos = 0;
            decoded_len = key_decoder_feed(decoder, input[input_pos++], decoded);
            continue;
        }
        const int wait = key_decoder_wait_ms(decoder);
        if (wait == 0) present();  // about to wait for a fresh key
        switch (wait_for_input(wait == 0 ? -1 : wait)) {
            case Wait::TIMEOUT:
                decoded[0] = key_decoder_timeout(decoder);
                decoded_pos = 0;
                decoded_len = 1;
                break;
            case Wait::ENDED:
                hang_up(SIGHUP);
            case Wait::DATA:
            case Wait::WOKEN:
                break;
        }
    }
}

}  // namespace

// --- The platform interface ---------------------------------------------------

uint8_t* display_memory() { return cells; }

uint8_t bios_read_mode() {
    if (!held) {
        const char* no_color = std::getenv("NO_COLOR");
        return no_color && no_color[0] ? MODE_MONO : MODE_COLOUR;
    }
    return colour_mode ? MODE_COLOUR : MODE_MONO;
}

void bios_set_mode(uint8_t) { blank_cells(); }

void bios_set_cursor(uint16_t shape) {
    if (!held) return;
    if (shape == CURSOR_HIDDEN) {
        curs_set(0);
        return;
    }
    hand_back();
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
        const DecodedKey key = next_key();
        switch (key.kind) {
            case KeyKind::INTERRUPT:
                interrupt_key();
            case KeyKind::SUSPEND:
                if (can_suspend) suspend();
                act_on_signals();
                break;
            case KeyKind::CHAR:
                if (!too_small) return key.code;
                break;
            case KeyKind::EXTENDED:
                if (!too_small) {
                    pending_scan = key.code;
                    return EXTENDED_KEY;
                }
                break;
            case KeyKind::NONE:
                break;
        }
    }
}

namespace {
void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= size_t(n);
    }
}
}  // namespace

void dos_write_stdout(const char* bytes, size_t count) {
    if (!held) {
        write_all(STDOUT_FILENO, bytes, count);
        return;
    }
    // While ncurses owns the terminal only the bell may reach it.
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] == '\a') beep();
}

void dos_write_stderr(const char* bytes, size_t count) { write_all(STDERR_FILENO, bytes, count); }

void dos_exit(int status) {
    hand_back();
    std::exit(status);
}

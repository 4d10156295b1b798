// Does the terminal show UTF-8? Asked only when the locale's character
// set is not UTF-8, before ncurses takes the terminal: an 8-bit terminal
// would show UTF-8 as two characters for each accented letter, and the
// box as garbage.
//
// The probe writes one two-byte UTF-8 character between two cursor
// position requests (ESC [ 6 n, answered ESC [ row ; col R): a terminal
// that shows UTF-8 moves one column, one that does not moves two. The
// cursor then goes back to where it was (ESC 7 / ESC 8) and the line is
// erased from there, which takes the character away again. No answer
// within a short wait counts as "not UTF-8". Whatever else arrives
// meanwhile is what the user typed; it is kept for the key read.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal_internal.h"

namespace term {

namespace {

constexpr int PROBE_WAIT_MS = 150;

// Save the cursor, where is it, "é", where is it now, back, erase the rest.
const char PROBE[] = "\0337\033[6n\xC3\xA9\033[6n\0338\033[K";

struct Position {
    int row;
    int col;
};

long ms_since(const struct timespec& start) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// The answers and the typed bytes, told apart as they arrive.
struct Replies {
    uint8_t bytes[256];  // everything read that is not an answer, in order
    int kept = 0;
    uint8_t pending[16];  // what may be the start of an answer
    int pending_len = 0;
    Position answers[2];
    int answered = 0;

    enum class Match { PART, WHOLE, NONE };

    void keep(uint8_t b) {
        if (kept < int(sizeof bytes)) bytes[kept++] = b;
    }

    void keep_pending() {
        for (int i = 0; i < pending_len; ++i) keep(pending[i]);
        pending_len = 0;
    }

    // ESC [ digits ; digits R, so far.
    Match match() const {
        if (pending_len >= 2 && pending[1] != '[') return Match::NONE;
        bool row_digits = false;
        bool col_digits = false;
        bool semicolon = false;
        for (int i = 2; i < pending_len; ++i) {
            const uint8_t b = pending[i];
            if (b >= '0' && b <= '9') {
                (semicolon ? col_digits : row_digits) = true;
            } else if (b == ';' && !semicolon && row_digits) {
                semicolon = true;
            } else if (b == 'R' && i == pending_len - 1 && col_digits) {
                return Match::WHOLE;
            } else {
                return Match::NONE;
            }
        }
        return pending_len < int(sizeof pending) ? Match::PART : Match::NONE;
    }

    Position pending_position() const {
        Position p {0, 0};
        int i = 2;
        for (; pending[i] != ';'; ++i) p.row = p.row * 10 + (pending[i] - '0');
        for (++i; pending[i] != 'R'; ++i) p.col = p.col * 10 + (pending[i] - '0');
        return p;
    }

    void take(uint8_t b) {
        if (pending_len > 0) {
            pending[pending_len++] = b;
            switch (match()) {
                case Match::PART: return;
                case Match::WHOLE:
                    answers[answered++] = pending_position();
                    pending_len = 0;
                    return;
                case Match::NONE:
                    // Typed keys after all; the last byte is looked at afresh.
                    --pending_len;
                    keep_pending();
                    break;
            }
        }
        if (b == 0x1B && answered < 2) {
            pending[pending_len++] = b;
        } else {
            keep(b);
        }
    }
};

}  // namespace

bool terminal_shows_utf8() {
    struct termios saved {};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    struct termios quiet = saved;
    // No echo of the answers, and every byte readable as it comes; signals
    // stay as they are (ours are blocked and noted).
    quiet.c_lflag &= tcflag_t(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return false;

    Replies replies;
    struct timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (term::write_all(STDOUT_FILENO, PROBE, sizeof PROBE - 1)) {
        for (;;) {
            const long left = PROBE_WAIT_MS - ms_since(start);
            if (replies.answered == 2 || left <= 0) break;
            struct pollfd fd {STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&fd, 1, int(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            uint8_t chunk[64];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) replies.take(chunk[i]);
        }
    }
    replies.keep_pending();
    // TCSANOW: TCSAFLUSH would throw away keys typed meanwhile.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    keys_keep_typed(replies.bytes, replies.kept);

    // Anything but one column to the right on the same row (no answer, a
    // wrap at the right margin) is taken as "not UTF-8": ASCII stand-ins
    // look plain on any terminal, UTF-8 looks broken on the wrong one.
    if (replies.answered < 2) return false;
    const Position before = replies.answers[0];
    const Position after = replies.answers[1];
    return after.row == before.row && after.col == before.col + 1;
}

}  // namespace term

// The terminal backend's key read: the bytes the terminal sends, read
// with ppoll so that a signal wakes the wait, and turned into PC keys by
// the key decoder. The screen is brought up to date only when the read is
// about to block.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/terminal_internal.h"

namespace term {

namespace {

KeyDecoder decoder;
uint8_t pending_scan = 0;  // the second byte of an extended key
uint8_t input[4096];       // bytes read, not yet decoded
int input_pos = 0;
int input_len = 0;
DecodedKey decoded[2];     // keys decoded from one byte, not yet taken
int decoded_pos = 0;
int decoded_len = 0;

enum class Wait { DATA, TIMEOUT, WOKEN, ENDED };

// Waits up to limit for input (for ever without one) and reads what came.
Wait wait_for_input(const struct timespec* limit) {
    struct pollfd fd {STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&fd, 1, limit, &waiting_mask);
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

// The next key the terminal sent, decoded. The screen is brought up to
// date only when no input is waiting: a paste or keys typed ahead are all
// acted on first, and the screen then shows the outcome once.
DecodedKey next_key() {
    static const struct timespec NO_WAIT {0, 0};
    for (;;) {
        if (decoded_pos < decoded_len) return decoded[decoded_pos++];
        act_on_signals();
        if (input_pos < input_len) {
            decoded_pos = 0;
            decoded_len = key_decoder_feed(decoder, input[input_pos++], decoded);
            continue;
        }
        const int wait_ms = key_decoder_wait_ms(decoder);
        Wait outcome;
        if (wait_ms > 0) {
            const struct timespec limit {wait_ms / 1000, (wait_ms % 1000) * 1000000L};
            outcome = wait_for_input(&limit);
        } else {
            outcome = wait_for_input(&NO_WAIT);
            if (outcome == Wait::TIMEOUT) {
                present();  // about to wait for a fresh key
                outcome = wait_for_input(nullptr);
            }
        }
        switch (outcome) {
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

void keys_reset(bool utf8) { key_decoder_reset(decoder, utf8); }

namespace {
void send(const char* bytes) { write_all(STDOUT_FILENO, bytes, std::strlen(bytes)); }

bool meta_escape_asked = false;
}  // namespace

// A program before us may have left them on, and then a click or a wheel
// notch sends bytes as if typed: mouse reporting in every form (1000,
// 1002, 1003 with encodings 1005, 1006, 1015) and focus reports (1004).
void switch_off_reports() {
    send("\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l\033[?1015l\033[?1004l");
}

// xterm as Debian sets it up sends Alt and a letter as the letter with the
// eighth bit set (Alt-b as "â"), which would type a character. Asked
// (metaSendsEscape, mode 1036), it sends Esc and the letter instead, the
// Alt chord the decoder drops. Its own setting is saved first (XTSAVE)
// and put back (XTRESTORE) whenever the program lets go of the terminal;
// a terminal without the mode ignores both.
void ask_meta_sends_escape() {
    if (meta_escape_asked) return;
    meta_escape_asked = true;
    send("\033[?1036s\033[?1036h");
}

void give_back_meta_setting() {
    if (!meta_escape_asked) return;
    meta_escape_asked = false;
    send("\033[?1036r");
}

void keys_keep_typed(const uint8_t* bytes, int count) {
    for (int i = 0; i < count && input_len < int(sizeof input); ++i) input[input_len++] = bytes[i];
}

}  // namespace term

uint8_t dos_read_key() {
    using namespace term;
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

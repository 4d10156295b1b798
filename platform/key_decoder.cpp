#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace {

enum State : uint8_t { GROUND, ESCAPE, CSI, CSI_LINUX_F, SS3, UTF8, MOUSE_X10 };

constexpr uint8_t CTRL_C = 0x03;
constexpr uint8_t CTRL_F = 0x06;
constexpr uint8_t CTRL_N = 0x0E;
constexpr uint8_t CTRL_O = 0x0F;
constexpr uint8_t CTRL_Z = 0x1A;
constexpr uint8_t MOUSE_X10_BYTES = 3;  // button, column, row after ESC [ M
constexpr uint16_t NUMBER_LIMIT = 9999;

DecodedKey none() { return {KeyKind::NONE, 0}; }
DecodedKey character(uint8_t byte) { return {KeyKind::CHAR, byte}; }
DecodedKey extended(uint8_t scan) { return scan ? DecodedKey{KeyKind::EXTENDED, scan} : none(); }

DecodedKey from_unicode(char32_t u) {
    const int byte = cp437_from_unicode(u);
    return byte < 0 ? none() : character(uint8_t(byte));
}

// The final byte of ESC [ ... or ESC O ... that names the same key in both
// forms; modifiers (ESC [ 1 ; 5 A) do not change the key.
uint8_t scan_of_letter(uint8_t final) {
    switch (final) {
        case 'A': return SCAN_UP;
        case 'B': return SCAN_DOWN;
        case 'C': return SCAN_RIGHT;
        case 'D': return SCAN_LEFT;
        case 'H': return SCAN_HOME;
        case 'F': return SCAN_END;
        case 'P': return SCAN_F1;
        case 'Q': return SCAN_F1 + 1;
        case 'R': return SCAN_F1 + 2;
        case 'S': return SCAN_F1 + 3;
        default: return 0;
    }
}

// ESC [ n ~, as xterm, the Linux console and rxvt send them.
uint8_t scan_of_tilde(uint16_t n) {
    switch (n) {
        case 1: case 7: return SCAN_HOME;
        case 2: return SCAN_INSERT;
        case 3: return SCAN_DELETE;
        case 4: case 8: return SCAN_END;
        case 5: return SCAN_PGUP;
        case 6: return SCAN_PGDN;
        case 11: case 12: case 13: case 14: case 15: return uint8_t(SCAN_F1 + (n - 11));
        case 17: case 18: case 19: case 20: case 21: return uint8_t(SCAN_F1 + 5 + (n - 17));
        case 23: return SCAN_F11;
        case 24: return SCAN_F12;
        default: return 0;
    }
}

// ESC O x in keypad mode: the keypad's keys.
DecodedKey keypad_key(uint8_t final) {
    if (final == 'M') return character(ENTER_KEY);
    if (final >= 'p' && final <= 'y') return character(uint8_t('0' + (final - 'p')));
    switch (final) {
        case 'j': return character('*');
        case 'k': return character('+');
        case 'l': return character(',');
        case 'm': return character('-');
        case 'n': return character('.');
        case 'o': return character('/');
        case 'X': return character('=');
        default: return extended(scan_of_letter(final));
    }
}

void start_sequence(KeyDecoder& d, uint8_t state) {
    d.state = state;
    d.private_params = false;
    d.params = 0;
    d.number[0] = d.number[1] = 0;
}

// Digits and separators of a CSI or SS3 sequence.
void take_parameter(KeyDecoder& d, uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (d.params == 0) d.params = 1;
        if (d.params <= 2) {
            uint16_t& n = d.number[d.params - 1];
            n = uint16_t(n * 10 + (byte - '0'));
            if (n > NUMBER_LIMIT) n = NUMBER_LIMIT;
        }
    } else if (byte == ';') {
        if (d.params == 0) d.params = 1;
        if (d.params < 255) ++d.params;
    } else {
        d.private_params = true;  // < = > ? : and intermediates
    }
}

int ground(KeyDecoder& d, uint8_t byte, DecodedKey* out) {
    if (byte == CTRL_C) {
        out[0] = {KeyKind::INTERRUPT, 0};
        return 1;
    }
    if (byte == CTRL_Z) {
        out[0] = {KeyKind::SUSPEND, 0};
        return 1;
    }
    if (byte == ESC_KEY) {
        d.state = ESCAPE;
        return 0;
    }
    if (byte == '\r' || byte == '\n') {
        out[0] = character(ENTER_KEY);
        return 1;
    }
    if (byte == 0x7F || byte == BACKSPACE_KEY) {
        out[0] = character(BACKSPACE_KEY);
        return 1;
    }
    if (const uint8_t scan = stand_in_scan(byte)) {
        out[0] = extended(scan);
        return 1;
    }
    if (byte == 0) return 0;  // Ctrl-@ would pass for the start of an extended key
    if (byte < 0x20) {
        // Tab and the other control keys are typed characters, stored as
        // their bytes as DOS delivered them.
        out[0] = character(byte);
        return 1;
    }
    if (byte < 0x80) {
        out[0] = from_unicode(byte);
        return out[0].kind == KeyKind::NONE ? 0 : 1;
    }
    if (!d.utf8) {
        out[0] = from_unicode(byte);
        return out[0].kind == KeyKind::NONE ? 0 : 1;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        d.length = 2;
        d.code_point = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.length = 3;
        d.code_point = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.length = 4;
        d.code_point = byte & 0x07;
    } else {
        return 0;  // a stray continuation byte or an invalid lead byte
    }
    d.remaining = uint8_t(d.length - 1);
    d.state = UTF8;
    return 0;
}

DecodedKey finish_utf8(const KeyDecoder& d) {
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t u = d.code_point;
    if (u < least[d.length] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return none();
    return from_unicode(u);
}

// What a sequence begun with Alt (an extra ESC in front) gives: nothing.
int emit_unless_alt(KeyDecoder& d, DecodedKey key, DecodedKey* out) {
    const bool alt = d.alt;
    d.alt = false;
    if (alt || key.kind == KeyKind::NONE) return 0;
    out[0] = key;
    return 1;
}

DecodedKey finish_csi(const KeyDecoder& d, uint8_t final) {
    if (d.private_params) return none();
    // A cursor position report (ESC [ row ; col R) that came too late for
    // the start-up probe; a modified F3 (ESC [ 1 ; mod R) has 1 first.
    if (final == 'R' && d.params == 2 && d.number[0] != 1) return none();
    if (final == '~') return extended(scan_of_tilde(d.number[0]));
    return extended(scan_of_letter(final));
}

}  // namespace

uint8_t stand_in_scan(uint8_t control_byte) {
    switch (control_byte) {
        case CTRL_N: case CTRL_O: return SCAN_INSERT;
        case CTRL_F: return SCAN_F10;
        default: return 0;
    }
}

void key_decoder_reset(KeyDecoder& d, bool utf8) {
    d = KeyDecoder{};
    d.state = GROUND;
    d.utf8 = utf8;
}

int key_decoder_feed(KeyDecoder& d, uint8_t byte, DecodedKey out[2]) {
    switch (d.state) {
        case GROUND:
            return ground(d, byte, out);

        case ESCAPE:
            if (byte == '[') {
                start_sequence(d, CSI);
                return 0;
            }
            if (byte == 'O') {
                start_sequence(d, SS3);
                return 0;
            }
            if (byte == CTRL_C) break;  // the interrupt key, whatever came before
            if (byte == ESC_KEY) {
                // Alt-Esc, or Alt with a key that sends a sequence (ESC ESC [ A).
                d.alt = true;
                return 0;
            }
            // Esc and a byte at once: an Alt chord, one key that means
            // nothing. A character of several bytes goes whole.
            d.state = GROUND;
            d.alt = d.utf8 && byte >= 0xC2 && byte <= 0xF4;  // the rest of the character goes too
            return d.alt ? ground(d, byte, out) : 0;

        case CSI:
            if (byte == '[' && d.params == 0 && !d.private_params) {
                d.state = CSI_LINUX_F;  // ESC [ [ A .. E: the Linux console's F1 to F5
                return 0;
            }
            if (byte >= 0x20 && byte <= 0x3F) {
                take_parameter(d, byte);
                return 0;
            }
            if (byte == 'M' && d.params == 0 && !d.private_params) {
                // A mouse report, as a terminal left with mouse reporting on
                // sends it: three raw bytes follow.
                d.state = MOUSE_X10;
                d.remaining = MOUSE_X10_BYTES;
                return 0;
            }
            if (byte >= 0x40 && byte <= 0x7E) {
                d.state = GROUND;
                return emit_unless_alt(d, finish_csi(d, byte), out);
            }
            break;  // a sequence cut short: drop it, then read the byte afresh

        case CSI_LINUX_F:
            if (byte >= 0x40 && byte <= 0x7E) {
                d.state = GROUND;
                return emit_unless_alt(
                    d, byte >= 'A' && byte <= 'E' ? extended(uint8_t(SCAN_F1 + (byte - 'A'))) : none(), out);
            }
            break;

        case SS3:
            if (byte >= 0x30 && byte <= 0x3F) {
                take_parameter(d, byte);
                return 0;
            }
            if (byte >= 0x40 && byte <= 0x7E) {
                d.state = GROUND;
                return emit_unless_alt(d, d.private_params ? none() : keypad_key(byte), out);
            }
            break;

        case UTF8:
            if (byte >= 0x80 && byte <= 0xBF) {
                d.code_point = (d.code_point << 6) | (byte & 0x3F);
                if (--d.remaining > 0) return 0;
                d.state = GROUND;
                return emit_unless_alt(d, finish_utf8(d), out);
            }
            break;

        case MOUSE_X10:
            if (byte >= 0x20) {
                if (--d.remaining == 0) d.state = GROUND;
                return 0;
            }
            break;
    }
    d.state = GROUND;
    d.alt = false;
    return ground(d, byte, out);
}

DecodedKey key_decoder_timeout(KeyDecoder& d) {
    const bool lone_escape = d.state == ESCAPE && !d.alt;
    d.state = GROUND;
    d.alt = false;
    return lone_escape ? character(ESC_KEY) : none();
}

int key_decoder_wait_ms(const KeyDecoder& d) {
    switch (d.state) {
        case GROUND: return 0;
        case ESCAPE: return ESCAPE_WAIT_MS;
        default: return SEQUENCE_WAIT_MS;
    }
}

// Turns the bytes a terminal sends for key presses into the keys of the
// PC keyboard: plain character bytes (code page 437), extended keys (a
// scan code), the interrupt key and the suspend key. Ctrl-N, Ctrl-O and
// Ctrl-F stand for Insert and F10 (stand_in_scan in keys.h). Alt chords
// (ESC and a key at once), mouse and focus reports and unknown sequences give nothing, each as a whole.
// Pure: the caller reads the bytes and keeps the time.
#pragma once

#include <cstdint>

enum class KeyKind : uint8_t { NONE, CHAR, EXTENDED, INTERRUPT, SUSPEND };

struct DecodedKey {
    KeyKind kind;
    uint8_t code;  // the character byte, or the scan code
};

struct KeyDecoder {
    uint8_t state;
    bool utf8;           // multibyte input is UTF-8; otherwise each byte is Latin-1
    bool alt;            // an ESC came first: the key being read is an Alt chord
    bool private_params;  // a CSI sequence with a private marker: never a key
    uint8_t params;       // how many numbers of a CSI or SS3 sequence were seen
    uint16_t number[2];   // the first two numbers
    uint8_t remaining;    // UTF-8 continuation bytes, or mouse report bytes, still expected
    uint8_t length;       // UTF-8 sequence length
    char32_t code_point;
};

// How long to wait for the next byte before key_decoder_timeout.
constexpr int ESCAPE_WAIT_MS = 25;     // after a lone Esc: Esc itself, or a sequence?
constexpr int SEQUENCE_WAIT_MS = 150;  // the rest of a sequence already begun

void key_decoder_reset(KeyDecoder& d, bool utf8);

// Feeds one byte. Writes at most one key, to out[0], and returns how many.
int key_decoder_feed(KeyDecoder& d, uint8_t byte, DecodedKey out[2]);

// No byte came within key_decoder_wait_ms: ends what was begun. A lone Esc
// becomes the Esc key; a sequence cut short is dropped whole.
DecodedKey key_decoder_timeout(KeyDecoder& d);

// 0 when the decoder waits for nothing (the next byte starts a new key),
// else how long to wait for the next byte.
int key_decoder_wait_ms(const KeyDecoder& d);

#include "platform/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`
// and its length, or length 0.
size_t decode_utf8(std::string_view text, char32_t& u) {
    const uint8_t b = uint8_t(text[0]);
    size_t length;
    if (b < 0x80) {
        u = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) { length = 2; u = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { length = 3; u = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { length = 4; u = b & 0x07; }
    else return 0;
    if (length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t c = uint8_t(text[k]);
        if ((c & 0xC0) != 0x80) return 0;
        u = (u << 6) | (c & 0x3F);
    }
    const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
    if (overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool reorders_text(char32_t u) {
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C || u == 0x2028 || u == 0x2029;
}

size_t show_text(std::string_view text, char* out, size_t capacity) {
    size_t used = 0, written = 0;
    while (used < text.size() && written + SHOWN_CHARACTER_ROOM < capacity) {
        const std::string_view rest = text.substr(used);
        char32_t u = 0;
        size_t length = decode_utf8(rest, u);
        // A C1 control arrives as two bytes, and acts on terminals as its
        // one-byte form does: both bytes are shown.
        const bool c1 = length == 2 && u < 0xA0;
        const bool control = length == 1 && (u < 0x20 || u == 0x7F);
        if (length == 0 || c1 || control) {
            if (length == 0) length = 1;
            for (size_t k = 0; k < length; ++k)
                written += size_t(std::snprintf(out + written, 5, "\\x%02x", unsigned(uint8_t(rest[k]))));
        } else if (reorders_text(u)) {
            written += size_t(std::snprintf(out + written, 7, "\\u%04x", unsigned(u)));
        } else {
            for (size_t k = 0; k < length; ++k) out[written++] = rest[k];
        }
        used += length;
    }
    if (capacity > 0) out[written < capacity ? written : capacity - 1] = 0;
    return used;
}

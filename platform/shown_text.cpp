/*
 * Decodes the text one character at a time and either copies it or writes it as an escape,
 * stopping at the end of the text or when the worst case might not fit.
 */
#include "platform/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

bool reorders_text(char32_t u) {
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C || u == 0x2028 || u == 0x2029;
}

size_t show_text(std::string_view text, char* out, size_t capacity) {
    size_t used = 0, written = 0;
    // With capacity 9 one character is taken: up to 8 bytes shown, then the NUL. The strict
    // comparison keeps that last byte free.
    while (used < text.size() && written + SHOWN_CHARACTER_ROOM < capacity) {
        const std::string_view rest = text.substr(used);
        char32_t u = 0;
        size_t length = utf8_decode(rest, u);
        // A C1 control arrives as two bytes, and acts on terminals as its
        // one-byte form does: both bytes are shown.
        const bool c1 = length == 2 && u < 0xA0;
        const bool control = length == 1 && (u < 0x20 || u == 0x7F);
        if (length == 0 || c1 || control) {
            // An undecodable byte is used up alone, so the loop always advances and decoding
            // resumes at the next byte.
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

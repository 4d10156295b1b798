/*
 * Converts between code points and UTF-8 bytes in both directions. Decoding takes the length and
 * first bits from the lead byte, shifts in six bits per continuation byte, and only then checks
 * the finished value. The helpers for the lead byte and the final check also serve readers that
 * get one byte at a time.
 */
#include "platform/utf8.h"

size_t utf8_encode(char32_t u, char out[4]) {
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = char(0xE0 | (u >> 12));
        out[1] = char(0x80 | ((u >> 6) & 0x3F));
        out[2] = char(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (u >> 18));
    out[1] = char(0x80 | ((u >> 12) & 0x3F));
    out[2] = char(0x80 | ((u >> 6) & 0x3F));
    out[3] = char(0x80 | (u & 0x3F));
    return 4;
}

int utf8_lead(uint8_t byte, char32_t& u) {
    // C0 and C1 could only begin overlong forms, F5 to FF only code points
    // past U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
        u = byte & 0x1F;
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        u = byte & 0x0F;
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        u = byte & 0x07;
        return 4;
    }
    return 0;
}

bool utf8_well_formed(char32_t u, int length) {
    // Smallest code point that needs each length, indexed by length, so length must be 0 to 4. E0
    // 80 80 decodes to 0, below 0x800, and is refused as overlong.
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    return u >= least[length] && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
}

size_t utf8_decode(std::string_view text, char32_t& u) {
    if (text.empty()) return 0;
    const uint8_t lead = uint8_t(text[0]);
    if (lead < 0x80) {
        u = lead;
        return 1;
    }
    char32_t code = 0;
    const int length = utf8_lead(lead, code);
    if (length == 0 || size_t(length) > text.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const uint8_t c = uint8_t(text[size_t(k)]);
        if (!utf8_continuation(c)) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    if (!utf8_well_formed(code, length)) return 0;
    // Set only on success; a failed decode leaves the caller's u untouched.
    u = code;
    return size_t(length);
}

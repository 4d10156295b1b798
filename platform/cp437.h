// Code page 437, the display's character set, and its Unicode glyphs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

extern const char16_t cp437_glyph[256];

// The code page 437 byte that shows the character u, or -1 when there is
// none. Printable ASCII maps to itself.
int cp437_from_unicode(char32_t u);

// Converts count bytes of code page 437 text to NUL-terminated UTF-8 in
// out, stopping early rather than overrunning capacity. Every byte becomes
// its glyph, so the result holds no control characters. Returns the length.
size_t cp437_to_utf8(const char* text, size_t count, char* out, size_t capacity);

// What stands for a byte's glyph on a terminal that cannot show Unicode:
// the character of the VT100 line-drawing set (as terminfo's acsc names
// them, 'q' for the horizontal line) that comes nearest, and an ASCII
// character for terminals without that set. Either is 0 where nothing
// comes near; the terminal's own character set may still hold the glyph.
struct Cp437StandIn {
    char line_drawing;
    char ascii;
};
extern const std::array<Cp437StandIn, 256> cp437_stand_ins;

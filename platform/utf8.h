// UTF-8, as the terminal, the file names and the tool's text use it: one
// set of rules for every reader. A character is well formed when it is
// written in its shortest form, is not a surrogate and is at most
// U+10FFFF; anything else is no character at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes the UTF-8 form of u (at most four bytes) to out; returns how many.
size_t utf8_encode(char32_t u, char out[4]);

// The well-formed character at the start of `text`: its code point in u
// and its length in bytes, or 0 when the bytes there are none (a stray or
// missing continuation byte, a sequence cut short, an overlong form, a
// surrogate, past U+10FFFF) or `text` is empty.
size_t utf8_decode(std::string_view text, char32_t& u);

// For a reader fed one byte at a time. The length (2 to 4) of the
// character a lead byte begins, with the bits it carries in u; 0 for ASCII
// and for a byte that begins no character.
int utf8_lead(uint8_t byte, char32_t& u);
constexpr bool utf8_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }
// Whether u, read from `length` bytes, is well formed.
bool utf8_well_formed(char32_t u, int length);

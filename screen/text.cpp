/*
 * Carries text between fields, paths and standard error one character at a time: each loop decodes
 * or shows the front of a string_view, then drops the bytes it used. A step that uses no bytes
 * ends copy_shown and makes the two path checks refuse, because going on would loop for ever.
 */
#include "screen/text.h"

#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "screen/screen.h"

void write_err_shown(const char* text) {
    std::string_view rest(text);
    char piece[256];
    while (!rest.empty()) {
        rest.remove_prefix(show_text(rest, piece, sizeof piece));
        write_err(piece);
    }
}

void copy_shown(const char* text, char* out, size_t capacity) {
    std::string_view rest(text);
    size_t at = 0;
    out[0] = 0;
    // Starts a piece only while more than SHOWN_CHARACTER_ROOM + 1 bytes are left, so the copy may
    // end a little short of capacity.
    while (!rest.empty() && at + SHOWN_CHARACTER_ROOM + 1 < capacity) {
        const size_t used = show_text(rest, out + at, capacity - at);
        if (used == 0) break;
        at += std::strlen(out + at);
        rest.remove_prefix(used);
    }
}

void path_from_cp437(const char* field, size_t length, char* path, size_t capacity) {
    cp437_to_utf8(field, length, path, capacity);
}

const char* field_refusal(const char* path, int width) {
    int length = 0;
    for (std::string_view rest = path; !rest.empty(); ++length) {
        char32_t u = 0;
        const size_t used = utf8_decode(rest, u);
        if (used == 0) return "it is not UTF-8";
        rest.remove_prefix(used);
        const int byte = cp437_from_unicode(u);
        if (u < 0x20 || u == 0x7F || (byte >= 0 && byte < 0x20))
            return "it holds a control character, which the file name field cannot show";
        if (byte < 0) return "it holds a character that code page 437 has not";
        // Tested before the character is counted, so with a width of 60 the 60th character passes
        // and the 61st is refused.
        if (length == width) return "it is longer than the file name field";
    }
    return "no failure";
}

int cp437_from_path(const char* path, char* field, int width) {
    int length = 0;
    for (std::string_view rest = path; !rest.empty();) {
        char32_t u = 0;
        const size_t used = utf8_decode(rest, u);
        if (used == 0) return -1;
        rest.remove_prefix(used);
        const int byte = cp437_from_unicode(u);
        if (byte < 0x20 || byte == 0x7F || length == width) return -1;
        field[length++] = char(byte);
    }
    return length;
}

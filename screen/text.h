// Text that crosses between the screens and the outside: names in the
// fields are code page 437, paths and arguments are UTF-8, and what comes
// from outside is shown on standard error so that it cannot act on the
// terminal.
#pragma once

#include <cstddef>

// Writes text from outside (an argument, a path) on standard error, each
// control and each character that turns a line round shown as a code.
void write_err_shown(const char* text);
// The same text, shown so, into `out` (NUL terminated); what does not fit
// is left out.
void copy_shown(const char* text, char* out, size_t capacity);

// `length` bytes of a field as UTF-8 into `path` (NUL terminated).
void path_from_cp437(const char* field, size_t length, char* path, size_t capacity);
// A UTF-8 path as at most `width` code page 437 bytes into `field` (not
// terminated); the count, or -1 when it does not fit, is not UTF-8, or
// holds a control character (which would show as a glyph but name
// another file).
int cp437_from_path(const char* path, char* field, int width);
// Why cp437_from_path refuses the path, in a few words for a message.
const char* field_refusal(const char* path, int width);

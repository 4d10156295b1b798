// UTF-8, as the terminal, the file names and the tool's text use it.
#pragma once

#include <cstddef>

// Writes the UTF-8 form of u (at most four bytes) to out; returns how many.
size_t utf8_encode(char32_t u, char out[4]);

// Text from outside the programs (paths, arguments) as a message may show
// it on a terminal: nothing in it may act on the terminal or turn the line
// round.
#pragma once

#include <cstddef>
#include <string_view>

// Room for one character as shown: "\xc2\x9b" for a C1 control, the most.
constexpr size_t SHOWN_CHARACTER_ROOM = 8;

// True for the code points that reorder a line as it is shown: the
// embeddings, overrides and isolates, the direction marks and the Arabic
// letter mark, and the line and paragraph separators.
bool reorders_text(char32_t u);

// Copies as many whole characters of `text` as fit into `out` (always NUL
// terminated), each shown safely: C0 controls, DEL, C1 controls and bytes
// that are not UTF-8 as \xNN, the characters reorders_text names as
// \uNNNN. Returns how many bytes of `text` were used; 0 only when
// `capacity` is below SHOWN_CHARACTER_ROOM + 1 or `text` is empty.
size_t show_text(std::string_view text, char* out, size_t capacity);

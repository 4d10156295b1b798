#pragma once

#include <cstdint>

// 1 while the edit in progress may be kept, 0 once it was left with Esc;
// the editors chain their steps on it.
extern uint8_t edit_ok;

// Edits one line of fixed width in place on the screen: the field's cells
// hold the text while it is edited. On Enter or Esc exactly `width` bytes
// are copied back into `text` (no NUL is written). Esc puts back the text
// of entry and clears edit_ok; a typed character sets it. The label names
// the field in the line the screen says while it is edited.
void edit_field(uint8_t row, uint8_t col, char* text, uint8_t width, const char* label = "Field");

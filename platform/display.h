// What every backend does alike with the display memory and with the
// user's wish for colours.
#pragma once

#include <cstdint>

// The display memory as a mode set leaves it: blanks with attribute 07h.
void blank_display(uint8_t* cells);

// NO_COLOR set and not empty: the user wants no colours.
bool colours_refused();

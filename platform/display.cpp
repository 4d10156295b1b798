/*
 * Steps through character and attribute byte pairs to blank the screen, and asks the environment
 * afresh on each colour query.
 */
#include "platform/display.h"

#include <cstdlib>

#include "platform/platform.h"

void blank_display(uint8_t* cells) {
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        cells[i] = 0x20;
        cells[i + 1] = 0x07;
    }
}

bool colours_refused() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color && no_color[0] != 0;
}

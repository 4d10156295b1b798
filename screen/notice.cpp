#include "screen/screen.h"
#include "screen/spoken_line.h"

uint8_t show_notice(const char* line1, uint8_t col1, const char* line2, uint8_t col2) {
    uint16_t under[130];
    save_rect(10, 28, 14, 53, under);
    fill_rect(10, 28, 13, 52, BLANK, NOTICE_LOOK);
    draw_frame(10, 28, 14, 53, 0);
    put_text(11, col1, line1);
    put_text(12, col2, line2);
    say("Notice: ");
    say_more(line1);
    say_more(" ");
    say_more(line2);
    say_it(11, col1);
    const uint8_t key = read_key();
    // An extended key answers as a whole: its scan code must not wait to
    // be read as a typed letter by whatever reads the next key.
    if (key == EXTENDED_KEY) read_key();
    restore_rect(10, 28, 14, 53, under);
    return key;
}

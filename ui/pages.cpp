// The about page and the help page, shown in a box over the main screen.
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/ui.h"

namespace {

// Line n (1..13) of page p is entry 13 x p + n; entry 0 is never shown.
const char* const page_lines[27] = {
    "",
    // The about page.
    "",
    "             Sift & Sort",
    "             Version 1.a",
    "                 (c)",
    "        Sift & Sort Team 2026",
    "",
    "  \"Before you choose, weigh well what",
    "you value most: all the rest is simple",
    "adding.\"",
    "",
    "                          -- Notes",
    "                       on weighing up",
    "",
    // The help page.
    "To ADD criteria/objects:",
    "    Press the INSERT key.",
    "",
    "To EDIT existing criteria/objects:",
    "    Use the ARROW keys to find the one",
    "    you want to edit then press the",
    "    ENTER key.",
    "",
    "To REMOVE criteria/objects:",
    "    Use the ARROW keys to find the one",
    "    you want to remove then press the",
    "    DELETE key.",
    "",
};

const char* const page_names[2] = {"About: ", "Help: "};

// The page's lines in one, without their leading blanks; the focus is on
// its first line of text.
void say_page(uint8_t page) {
    say(page_names[page]);
    uint8_t first_row = 0;
    for (int n = 1; n <= 13; ++n) {
        const char* text = page_lines[13 * page + n];
        while (*text == ' ') ++text;
        if (*text == 0) continue;
        if (first_row == 0) first_row = uint8_t(4 + n);
        else say_more(" ");
        say_more(text);
    }
    say_more(" <Press any key>");
    say_it(first_row, 20);
}

}  // namespace

void show_page(uint8_t page) {
    uint16_t under[16 * 43];
    save_rect(4, 18, 19, 60, under);
    fill_rect(4, 18, 18, 59, BLANK, PAGE_LOOK);
    draw_frame(4, 18, 19, 60, 0);
    for (int n = 13; n >= 1; --n) put_text(uint8_t(4 + n), 20, page_lines[13 * page + n]);
    put_text(18, 32, "<Press any key>");
    say_page(page);
    read_key();
    restore_rect(4, 18, 19, 60, under);
}

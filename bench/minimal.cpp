// The yardstick: a minimal ncurses program that shows the same frames as
// siftsort and moves the same bar, with nothing of its own in between.
//   minimal START_FRAME WORK_FRAME
// Shows START_FRAME; the first key shows WORK_FRAME; Down and Up move the
// criteria bar between rows 9 and 10; F10 highlights the first menu item
// and Esc removes it again; Ctrl-C ends.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace {

unsigned char cells[4000];
const short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                               COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void load(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f || std::fread(cells, 1, sizeof cells, f) != sizeof cells) std::exit(2);
    std::fclose(f);
}

void draw(int row, int col) {
    const int i = 2 * (row * 80 + col);
    const int a = cells[i + 1] & 0x7F;
    const wchar_t text[2] = {wchar_t(cp437_glyph[cells[i]]), 0};
    cchar_t c;
    setcchar(&c, text, (cells[i + 1] & 0x80) ? A_BLINK : A_NORMAL, short(a + 1), nullptr);
    mvadd_wch(row, col, &c);
}

void draw_all() {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) draw(r, c);
}

void toggle(int row, int left, int right) {
    for (int c = left; c <= right; ++c) {
        cells[2 * (row * 80 + c) + 1] ^= 0x10;
        draw(row, c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::setlocale(LC_ALL, "");
    load(argv[1]);
    newterm(nullptr, stdout, stdin);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    leaveok(stdscr, TRUE);
    curs_set(0);
    start_color();
    // The same colours as the program: with 256 colours, the palette
    // entries nearest the PC's own, which themes leave alone.
    static const short NEAREST[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int a = 0; a < 128; ++a) {
        if (COLORS >= 256)
            init_pair(short(a + 1), NEAREST[a & 15], NEAREST[(a >> 4) & 7]);
        else
            init_pair(short(a + 1), short(PC_TO_CURSES[a & 7] + ((a & 8) ? 8 : 0)), PC_TO_CURSES[(a >> 4) & 7]);
    }
    draw_all();
    refresh();

    bool working = false;
    int bar = 0;
    for (;;) {
        const int key = getch();
        if (key == 3 || key == ERR) break;
        if (!working) {
            load(argv[2]);
            draw_all();
            working = true;
        } else if (key == KEY_DOWN && bar == 0) {
            toggle(9, 10, 65);
            toggle(10, 10, 65);
            bar = 1;
        } else if (key == KEY_UP && bar == 1) {
            toggle(10, 10, 65);
            toggle(9, 10, 65);
            bar = 0;
        } else if (key == KEY_F(10) || key == 27) {
            toggle(0, 2, 5);
        }
        refresh();
    }
    endwin();
    return 0;
}

/*
 * Builds one line of speech in a shared buffer and hands it to the platform with the cell it is
 * about. A line starts with say, which empties the buffer, grows through the other calls and goes
 * out with say_it. The last line sent is remembered with its cell, so an unchanged one is not sent
 * twice.
 */
#include "screen/spoken_line.h"

#include <cstring>

#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// The longest line is the help page's, some 300 bytes; a longer line is
// cut, never overrun.
constexpr int LINE_CAPACITY = 1024;

char line[LINE_CAPACITY];
int length = 0;

char last_line[LINE_CAPACITY];
int last_row = -1;
int last_col = -1;

void add_byte(char byte) {
    // Stops one byte short so that the ending NUL always fits.
    if (length < LINE_CAPACITY - 1) line[length++] = byte;
    line[length] = 0;
}

}  // namespace

void say(const char* text) {
    length = 0;
    line[0] = 0;
    say_more(text);
}

void say_more(const char* text) {
    for (const char* p = text; *p; ++p) add_byte(*p);
}

void say_name(const char* name, int width) {
    int end = 0;
    while (end < width && name[end] != 0) ++end;
    while (end > 0 && name[end - 1] == ' ') --end;
    if (end == 0) say_more("blank");
    for (int i = 0; i < end; ++i) add_byte(name[i]);
}

void say_cells(uint8_t row, uint8_t col, int width) {
    int end = width;
    while (end > 0 && (cell_char(row, col + end - 1) == ' ' || cell_char(row, col + end - 1) == 0)) --end;
    if (end == 0) say_more("blank");
    for (int i = 0; i < end; ++i) add_byte(char(cell_char(row, col + i)));
}

void say_number(int number) {
    char digits[12];
    int n = 0;
    const bool negative = number < 0;
    // Negated as unsigned because the lowest int has no positive counterpart. Digits come out
    // lowest first, hence the reversed output; 0 still yields one digit.
    unsigned value = negative ? 0u - unsigned(number) : unsigned(number);
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative) add_byte('-');
    while (n > 0) add_byte(digits[--n]);
}

void say_place(int number, int count) {
    say_more(", ");
    say_number(number);
    say_more(" of ");
    say_number(count);
}

void say_it(uint8_t row, uint8_t col) {
    if (row == last_row && col == last_col && std::strcmp(line, last_line) == 0) return;
    std::memcpy(last_line, line, size_t(length) + 1);
    last_row = row;
    last_col = col;
    report_focus(line, row, col);
}

void forget_spoken_line() {
    last_line[0] = 0;
    // No uint8_t row equals -1, so the next say_it reports even a repeated line.
    last_row = -1;
    last_col = -1;
}

// The criterion editor: name, sign and priority of one criterion, edited in
// place on its row of the criteria list. While it runs, the sign and the
// slider position live in the row's cells; the weight is stored at the end.
#include "model/tables.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/layout.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t FIRST_POSITION_COL = SLIDER_LEFT + 1;
constexpr uint8_t LAST_POSITION = 8;

// "Sign: Quality, plus" and "Priority: Quality, plus, priority 5", from
// the sign and the marker as they stand in the row's cells; the focus is
// on the sign or on the marker.
void say_step(const char* step, uint8_t row, uint8_t col, int priority) {
    say(step);
    say_name(criteria[row - CRITERIA_FIRST_ROW].name, CRITERION_NAME_WIDTH);
    say_more(", ");
    const bool negative = cell_char(row, SIGN_COL) == '-';
    if (priority == 0) say_more(negative ? "minus" : "plus");
    else say_weight(negative, priority);
    say_it(row, col);
}

void choose_sign(uint8_t row) {
    const uint8_t mask = highlight_mask();
    uint8_t& attr = cell_attr(row, SIGN_COL);
    uint8_t& ch = cell_char(row, SIGN_COL);
    attr ^= mask;
    // Single bytes on purpose: the 0 of an extended key is ignored and its
    // scan code taken as a byte of its own.
    for (;;) {
        say_step("Sign: ", row, SIGN_COL, 0);
        const uint8_t key = read_key();
        if (key == ENTER_KEY) break;
        if (key == '+' || key == '-') {
            ink_sign(attr, key == '+' ? PLUS_INK : MINUS_EDIT_INK);
            ch = key;
        }
    }
    attr ^= mask;
}

void toggle_slider(uint8_t row, uint8_t mask) {
    for (int c = SLIDER_RIGHT; c >= SLIDER_LEFT; --c) cell_attr(row, c) ^= mask;
}

// The marker is the one position cell whose attribute differs from the
// slider's left end.
uint8_t position_on_screen(uint8_t row) {
    const uint8_t end_attr = cell_attr(row, SLIDER_LEFT);
    uint8_t p = 0;
    while (p < LAST_POSITION && cell_attr(row, FIRST_POSITION_COL + p) == end_attr) ++p;
    return p;
}

uint8_t choose_position(uint8_t row) {
    const uint8_t mask = highlight_mask();
    uint8_t p = position_on_screen(row);
    toggle_slider(row, mask);
    for (;;) {
        say_step("Priority: ", row, uint8_t(FIRST_POSITION_COL + p), p + 1);
        const uint8_t key = read_key();
        if (key == ENTER_KEY) break;
        if (key != EXTENDED_KEY) continue;
        const uint8_t scan = read_key();
        const bool left = scan == SCAN_LEFT && p > 0;
        const bool right = scan == SCAN_RIGHT && p < LAST_POSITION;
        if (!left && !right) continue;
        cell_attr(row, FIRST_POSITION_COL + p) ^= mask;
        p = uint8_t(left ? p - 1 : p + 1);
        cell_attr(row, FIRST_POSITION_COL + p) ^= mask;
    }
    toggle_slider(row, mask);
    return p;
}

}  // namespace

void edit_criterion(uint8_t slot) {
    const uint8_t row = uint8_t(CRITERIA_FIRST_ROW + slot);
    Criterion& c = criteria[slot];

    edit_field(row, CRITERION_NAME_COL, c.name, CRITERION_NAME_WIDTH, "Criterion name");
    choose_sign(row);
    const uint8_t p = choose_position(row);

    const int8_t magnitude = int8_t(p + 1);
    c.weight = cell_char(row, SIGN_COL) == '-' ? int8_t(-magnitude) : magnitude;
    draw_criteria();
}

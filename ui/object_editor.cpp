// The object editor: the name of one object, then its rating on each
// criterion in use, edited in place on the object screen.
#include "model/tables.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/layout.h"
#include "ui/ui.h"

namespace {

// "Rating: Quality, High, 1 of 3", the focus on the rating's label.
void say_rating(const Object& o, uint8_t k) {
    int rated = 0;
    while (rated < MAX_CRITERIA && o.rating[rated] != 0) ++rated;
    say("Rating: ");
    say_name(criteria[k].name, CRITERION_NAME_WIDTH);
    say_more(", ");
    say_name(rating_label[o.rating[k]], LABEL_RIGHT - LABEL_LEFT + 1);
    say_place(k + 1, rated);
    say_it(uint8_t(CARD_FIRST_CRITERION_ROW + k), LABEL_LEFT);
}

// One rating step; returns false when the user cancelled the edit.
bool rate(Object& o, uint8_t k) {
    const uint8_t row = uint8_t(CARD_FIRST_CRITERION_ROW + k);
    int8_t r = o.rating[k];
    for (;;) {
        say_rating(o, k);
        const uint8_t key = read_key();
        if (key == EXTENDED_KEY) {
            const uint8_t scan = read_key();
            int8_t next = r;
            if (scan == SCAN_LEFT && r > LOWEST_RATING) next = int8_t(r - 1);
            if (scan == SCAN_RIGHT && r < HIGHEST_RATING) next = int8_t(r + 1);
            if (next != r) {
                r = next;
                o.rating[k] = r;
                put_text(row, LABEL_LEFT, rating_label[r]);
            }
        } else if (key == ENTER_KEY) {
            return true;
        } else if (key == ESC_KEY) {
            return false;
        }
    }
}

}  // namespace

Object object_before_edit;

void edit_object(uint8_t slot) {
    Object& o = objects[slot];
    object_before_edit = o;
    edit_ok = 1;
    edit_field(OBJECT_NAME_ROW, OBJECT_NAME_COL, o.name, OBJECT_NAME_WIDTH, "Object name");
    for (uint8_t k = 0; edit_ok == 1 && k < MAX_CRITERIA && o.rating[k] != 0; ++k) {
        const uint8_t row = uint8_t(CARD_FIRST_CRITERION_ROW + k);
        toggle_bar(row, LABEL_LEFT, row, LABEL_RIGHT);
        if (!rate(o, k)) edit_ok = 0;
        toggle_bar(row, LABEL_LEFT, row, LABEL_RIGHT);
    }
    if (edit_ok == 0) {
        // Whichever step was cancelled, the record goes back byte for byte,
        // so that a name the line editor padded is not kept either.
        o = object_before_edit;
        if (o.score == NEW_OBJECT_SCORE) {
            o.score = 0;
            o.name[0] = 0;
        }
    }
}

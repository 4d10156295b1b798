// The object ranking screen: a second card over the main screen that shows
// one object at a time, in ranking order, with its rank and ratings.
#include "model/scoring.h"
#include "model/tables.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/file_commands.h"
#include "ui/layout.h"
#include "ui/ui.h"

namespace {

// Shows the objects one card at a time in ranking order and lets the user add, edit and remove
// them. object_screen sorts the shared objects table before the first card and again after each
// add or edit, so a slot's index plus one is its rank. draw_object_screen paints the fixed parts,
// and show_object fills in one slot's name, rank and ratings over them.
const char NAME_BLANKS[] = "                                                   ";  // 51
const char RANK_BLANKS[] = "   ";
const char LABEL_BLANKS[] = "         ";  // 9
static_assert(sizeof NAME_BLANKS == 52);
static_assert(sizeof LABEL_BLANKS == 10);

// Writes 1..20 (any 0..255) without leading zeros into `text`.
void to_decimal(uint8_t value, char* text) {
    char digits[4];
    int n = 0;
    // The digits come out last first, so 12 is stored as '2', '1' and then copied backwards.
    // Testing at the end of the loop makes 0 give "0" and not an empty text.
    do {
        digits[n++] = char('0' + value % 10);
        value = uint8_t(value / 10);
    } while (value != 0);
    int i = 0;
    while (n > 0) text[i++] = digits[--n];
    text[i] = 0;
}

// "List: Alpha, ranking 1 of 4, score 20", the focus on the object's name.
void say_object(uint8_t slot) {
    const Object& o = objects[slot];
    say("List: ");
    if (!object_in_use(o)) {
        say_more("no objects");
    } else {
        say_name(o.name, OBJECT_NAME_WIDTH);
        say_more(", ranking ");
        say_number(slot + 1);
        say_more(" of ");
        say_number(count_objects(objects));
        say_more(", score ");
        say_number(object_score(o));
    }
    say_it(OBJECT_NAME_ROW, OBJECT_NAME_COL);
}

void add_object() {
    // Objects are kept without gaps, so a last slot in use means that the list is full.
    if (object_in_use(objects[MAX_OBJECTS - 1])) return;
    uint8_t j = 0;
    while (object_in_use(objects[j])) ++j;
    for (int k = MAX_CRITERIA - 1; k >= 0; --k)
        if (criterion_in_use(criteria[k])) objects[j].rating[k] = DEFAULT_RATING;
    // This must be set before edit_object copies the record: on Esc that function recognises a new
    // object by this score and empties the slot again.
    objects[j].score = NEW_OBJECT_SCORE;
    // The editor works in place on the card, so the new slot has to be on the screen first.
    show_object(j);
    edit_object(j);
    draw_object_screen();
}

void remove_object(uint8_t& selection) {
    if (!object_in_use(objects[selection])) return;
    // The last step copies the unused spare entry into the last slot. The others keep their order,
    // so no new sort is needed.
    for (int j = selection; j < MAX_OBJECTS; ++j) objects[j] = objects[j + 1];
    // The object that moved up is shown next; after the last of four is removed, the selection
    // goes from 3 to 2.
    if (!object_in_use(objects[selection]) && selection > 0) --selection;
}

}  // namespace

void draw_object_screen() {
    fill_rect(4, 1, 23, 78, BLANK, OBJECT_CARD_LOOK);
    fill_rect(2, 16, 3, 27, BLANK, OBJECT_CARD_LOOK);
    // Clears the top of the List tab as the main screen drew it, since the tab is drawn one row
    // lower here.
    fill_rect(1, 16, 1, 27, BLANK, NORMAL_LOOK);
    draw_frame(4, 1, 24, 79, 1);
    put_text(2, 16, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB ");
    put_text(3, 16, "\xBA   List   \xBA\xB1");
    put_text(4, 16, "\xBC          \xC8");
    put_text(OBJECT_NAME_ROW, CARD_CAPTION_COL, "Object :");
    put_text(RANK_ROW, CARD_CAPTION_COL, "Ranking :");
    put_text(CARD_HEADING_ROW, CARD_CRITERION_COL, "Criteria");
    put_text(CARD_RULE_ROW, CARD_CRITERION_COL, CRITERIA_RULE);
    put_text(CARD_HEADING_ROW, RATING_HEADING_COL, "Rating");
    put_text(CARD_RULE_ROW, RATING_RULE_COL, SLIDER_RULE);
    // Criteria cannot change while this screen is open, so their names are drawn here and not
    // again with each object.
    for (int k = 0; criterion_in_use(criteria[k]); ++k)
        put_text(uint8_t(CARD_FIRST_CRITERION_ROW + k), CARD_CRITERION_COL, criteria[k].name);
    put_text(21, 1, SEPARATOR_LINE);
    put_text(23, 27, "\xB5 Press <ESC> To Return \xC6");
    put_text(22, 9, CONTACT_LINE);
}

void show_object(uint8_t slot) {
    // Blanks go first, or a short name would leave the end of a longer one behind it.
    put_text(OBJECT_NAME_ROW, OBJECT_NAME_COL, NAME_BLANKS);
    put_text(RANK_ROW, RANK_COL, RANK_BLANKS);
    const Object& o = objects[slot];
    if (!object_in_use(o)) {
        // Otherwise the labels of the object shown before would stay beside
        // the criteria, as if the empty slot had ratings.
        for (int k = 0; k < MAX_CRITERIA; ++k) put_text(uint8_t(CARD_FIRST_CRITERION_ROW + k), LABEL_LEFT, LABEL_BLANKS);
        return;
    }
    put_text(OBJECT_NAME_ROW, OBJECT_NAME_COL, o.name);
    char rank[4];
    to_decimal(uint8_t(slot + 1), rank);
    put_text(RANK_ROW, RANK_COL, rank);
    // A rating of 0 means that no criterion stands at this index, so no label is drawn.
    for (int k = MAX_CRITERIA - 1; k >= 0; --k)
        if (o.rating[k] != 0) put_text(uint8_t(CARD_FIRST_CRITERION_ROW + k), LABEL_LEFT, rating_label[o.rating[k]]);
}

void object_screen() {
    draw_object_screen();
    score_and_sort();
    uint8_t selection = 0;
    bool running = true;
    while (running) {
        note_tables_at_rest();
        show_object(selection);
        say_object(selection);
        uint8_t key = read_key();
        // Other keys change nothing here: a long paste of letters neither
        // copies the tables nor redraws the card once a letter.
        while (key != EXTENDED_KEY && key != ENTER_KEY && key != ESC_KEY) key = read_key();
        if (key == EXTENDED_KEY) {
            switch (read_key()) {
                case SCAN_UP:
                    if (selection > 0) --selection;
                    break;
                case SCAN_DOWN:
                    // On the last slot this reads the spare entry, which is never in use, so the
                    // selection cannot run past the table.
                    if (object_in_use(objects[selection + 1])) ++selection;
                    break;
                case SCAN_INSERT:
                    add_object();
                    score_and_sort();
                    break;
                case SCAN_DELETE:
                    remove_object(selection);
                    break;
                default:
                    break;
            }
        } else if (key == ENTER_KEY) {
            if (object_in_use(objects[selection])) edit_object(selection);
            // The selection stays on the same rank, so after a sort the card may show a different
            // object from the one just edited.
            score_and_sort();
        } else if (key == ESC_KEY) {
            // The main screen is not restored here; open_menu redraws it once the menu returns.
            running = false;
        }
    }
}

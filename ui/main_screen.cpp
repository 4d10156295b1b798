// The main screen: its drawing, the criteria rows and the criteria list's
// key loop, which runs for the whole of the program.
#include <cstring>

#include "model/tables.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/file_commands.h"
#include "ui/layout.h"
#include "ui/ui.h"

// Draws the main screen and runs the criteria list, where criteria are added, edited and removed.
// program_main sets up the video, the hooks and an optional data file, then hands over for good to
// run_criteria_list. That loop reads a key, lets a handler change the shared criteria and objects
// tables, and then moves the highlight bar. A handler must leave the bar lit on the row that was
// selected when the key came, because the loop switches that row off next.
const char SEPARATOR_LINE[] =
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xAE Sift & Sort Team 2026 \xAF"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6";
const char CONTACT_LINE[] = "Comments and ideas are welcome: see the README of this copy.";
const char CRITERIA_RULE[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
const char SLIDER_RULE[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

// sizeof counts the closing zero, so 79 stands for the 78 characters that fill columns 0 to 77.
static_assert(sizeof SEPARATOR_LINE == 79);
static_assert(sizeof CONTACT_LINE == 61);
static_assert(sizeof CRITERIA_RULE == 41);
static_assert(sizeof SLIDER_RULE == 12);

namespace {

constexpr uint8_t MIDDLE_MARK_COL = 60;
constexpr uint8_t MIDDLE_MARK = 0x04;

// The eleven characters fill columns 55 to 65, so the mark at index 5 lands on column 60, where
// row_holds_criterion looks for it. Moving one without the other would break that test.
const char SLIDER_STRIP[] = "\xC3\xC4\xC4\xC4\xC4\x04\xC4\xC4\xC4\xC4\xB4";

// The screen is the list's own record of which rows hold a criterion.
bool row_holds_criterion(uint8_t row) { return cell_char(row, MIDDLE_MARK_COL) == MIDDLE_MARK; }

// "Criteria: Quality, 2 of 3, plus, priority 5", the focus on the bar's
// first cell.
void say_criteria_list(uint8_t selection) {
    say("Criteria: ");
    const Criterion& c = criteria[selection];
    if (!criterion_in_use(c)) {
        say_more("none");
    } else {
        say_name(c.name, CRITERION_NAME_WIDTH);
        say_place(selection + 1, count_criteria(criteria));
        say_more(", ");
        say_weight(c.weight < 0, c.weight < 0 ? -c.weight : c.weight);
    }
    say_it(uint8_t(CRITERIA_FIRST_ROW + selection), BAR_LEFT);
}

void toggle_row(uint8_t selection) {
    toggle_bar(CRITERIA_FIRST_ROW + selection, BAR_LEFT, CRITERIA_FIRST_ROW + selection, BAR_RIGHT);
}

void draw_sign(uint8_t row, int8_t weight) {
    const bool negative = weight < 0;
    cell_char(row, SIGN_COL) = negative ? '-' : '+';
    ink_sign(cell_attr(row, SIGN_COL), negative ? MINUS_INK : PLUS_INK);
}

// Takes the first free slot, whatever row is selected. The weight is set before the edit so that
// draw_criteria shows the new row to work in; a cancelled edit sets it back to 0, which frees the
// slot.
void create_criterion(uint8_t selection) {
    // The entry at index MAX_CRITERIA is a spare that stays unused, so the search ends there when
    // the list is full.
    uint8_t i = 0;
    while (criterion_in_use(criteria[i])) ++i;
    if (i == MAX_CRITERIA) return;

    toggle_row(selection);
    criteria[i].weight = NEW_CRITERION_WEIGHT;
    draw_criteria();
    edit_ok = 1;
    edit_criterion(i);
    if (edit_ok == 0) criteria[i].weight = 0;
    draw_criteria();
    if (edit_ok == 1) {
        // Objects already listed need a rating for the new criterion, because the object editor
        // stops at the first rating of 0.
        for (int j = 0; object_in_use(objects[j]); ++j) objects[j].rating[i] = DEFAULT_RATING;
    }
    toggle_row(selection);
}

void remove_criterion(uint8_t& selection) {
    for (int j = selection; j < MAX_CRITERIA; ++j) criteria[j] = criteria[j + 1];
    for (int j = 0; j < MAX_OBJECTS; ++j) {
        // Ratings belong to criteria by index alone, so they shift in step: when slot 1 of three
        // goes, criterion 2 and rating 2 both move to index 1.
        for (int k = selection; k < MAX_CRITERIA - 1; ++k) objects[j].rating[k] = objects[j].rating[k + 1];
        objects[j].rating[MAX_CRITERIA - 1] = 0;
    }
    draw_criteria();
    // Redrawing has wiped the bar. It goes back on the old row, which the key loop will switch
    // off, before the selection leaves an emptied last row.
    toggle_row(selection);
    if (!row_holds_criterion(CRITERIA_FIRST_ROW + selection) && selection > 0) --selection;
}

void change_criterion(uint8_t selection) {
    if (!row_holds_criterion(CRITERIA_FIRST_ROW + selection)) return;
    toggle_row(selection);
    edit_criterion(selection);
    toggle_row(selection);
}

void open_menu(uint8_t& selection) {
    toggle_row(selection);
    run_menu();
    draw_main_screen();
    toggle_row(selection);
    // Load or Wipe may have left fewer criteria, and slot 0 is a valid selection even for an empty
    // list.
    selection = 0;
}

void act_on_extended_key(uint8_t scan, uint8_t& selection) {
    switch (scan) {
        case SCAN_UP:
            if (selection > 0) --selection;
            break;
        case SCAN_DOWN:
            if (row_holds_criterion(CRITERIA_FIRST_ROW + 1 + selection)) ++selection;
            break;
        case SCAN_INSERT:
            create_criterion(selection);
            break;
        case SCAN_DELETE:
            remove_criterion(selection);
            break;
        case SCAN_F10:
            open_menu(selection);
            break;
        default:
            break;
    }
}

[[noreturn]] void run_criteria_list() {
    uint8_t selection = 0;
    toggle_row(selection);
    note_tables_at_rest();
    for (;;) {
        const uint8_t prev = selection;
        say_criteria_list(selection);
        const uint8_t key = read_key();
        if (key == EXTENDED_KEY)
            act_on_extended_key(read_key(), selection);
        else if (key == ENTER_KEY)
            change_criterion(selection);
        else
            continue;  // nothing changed, and the bar would go off and on again: a long paste of letters costs nothing
        // Noted only after the handler is done, so a hang-up in the middle of a criterion's edit
        // keeps the tables from before it.
        note_tables_at_rest();
        // When the selection has not moved, the two toggles cancel out and the bar stays lit.
        toggle_row(prev);
        toggle_row(selection);
    }
}

}  // namespace

void say_weight(bool negative, int priority) {
    say_more(negative ? "minus, priority " : "plus, priority ");
    say_number(priority);
}

void draw_criteria() {
    const uint8_t mask = highlight_mask();
    // Clearing all the slots' rows also removes the middle marks of criteria that are gone, which
    // row_holds_criterion would otherwise still find.
    fill_rect(CRITERIA_FIRST_ROW, BAR_LEFT, CRITERIA_FIRST_ROW + MAX_CRITERIA - 1, BAR_RIGHT, BLANK, CARD_LOOK);
    for (int k = 0; criterion_in_use(criteria[k]); ++k) {
        const uint8_t row = uint8_t(CRITERIA_FIRST_ROW + k);
        const int8_t weight = criteria[k].weight;
        put_text(row, BAR_LEFT, criteria[k].name);
        draw_sign(row, weight);
        put_text(row, SLIDER_LEFT, SLIDER_STRIP);
        // The size of the weight picks the column, and the sign stands apart: -7 lights column 62
        // beside a minus. Only the attribute changes, so the middle mark can still be read at
        // weight 5.
        cell_attr(row, SLIDER_LEFT + (weight < 0 ? -weight : weight)) ^= mask;
    }
}

void draw_main_screen() {
    fill_rect(0, 0, 0, 79, BLANK, MENU_LOOK);
    fill_rect(1, 16, 2, 27, BLANK, LIST_TAB_LOOK);
    fill_rect(1, 2, 2, 13, BLANK, CARD_LOOK);
    fill_rect(1, 78, 24, 79, BLANK, NORMAL_LOOK);
    fill_rect(3, 0, 22, 77, BLANK, CARD_LOOK);
    fill_rect(23, 0, 24, 79, BLANK, NORMAL_LOOK);
    draw_frame(3, 0, 23, 78, 1);
    put_text(0, 0, "  lIst  Load  Save  Help  Exit  Wipe");
    static const uint8_t hot_letter_cols[] = {3, 8, 14, 20, 26, 32};
    for (uint8_t col : hot_letter_cols) cell_attr(0, col) = look_attr(MENU_HOT_LOOK);
    put_text(1, 2, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    put_text(2, 2, "\xBA Criteria \xBA\xB1 \xBA   List   \xBA\xB1");
    put_text(3, 2, "\xBC          \xC8");
    put_text(3, 32, "\xB5 Sift & Sort \xC6");
    put_text(5, 2, "File :");
    put_text(5, 9, file_name);
    put_text(7, 10, "Criteria");
    put_text(8, 10, CRITERIA_RULE);
    put_text(7, 51, "+/-");
    put_text(8, 51, "\xC4\xC4\xC4");
    put_text(6, 56, "Priority");
    put_text(7, 56, "-       +");
    put_text(8, 55, SLIDER_RULE);
    // Written after the frame, so that its end characters replace the side borders at columns 0
    // and 77.
    put_text(20, 0, SEPARATOR_LINE);
    put_text(22, 27, "\xB5 Press <F10> For Menu \xC6");
    put_text(21, 9, CONTACT_LINE);
    draw_criteria();
}

int program_main(int argc, char** argv) {
    const StartOptions start = read_command_line(argc, argv);
    if (start.mono) mono = 1;
    video_init();
    on_hangup(rescue_unsaved_work);
    on_program_end(report_failed_save);
    start_file_commands();
    // The name is set before the first drawing, which already shows file_name.
    const bool named = start.file && set_file_name(start.file);
    draw_main_screen();
    show_page(0);
    if (start.file) {
        if (named) load_named_file();
        else show_notice("File Error!", 35, "<Press any key>", 33);
        draw_main_screen();
    }
    run_criteria_list();
}

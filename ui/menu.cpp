// The command menu on row 0 of the main screen.
#include <cstdint>

#include "model/tables.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"
#include "ui/file_commands.h"
#include "ui/ui.h"

namespace {

// Runs the command menu on row 0: choose_item moves a bar until a command is picked, and run_menu
// carries it out on the shared tables. The order of the items ties together their letters, their
// names and their columns in the text that draw_main_screen writes, so all of these must change
// together.
enum MenuItem : uint8_t { LIST, LOAD, SAVE, HELP, EXIT, WIPE, ITEM_COUNT, NO_ITEM = 0xFF };

const char hot_letters[ITEM_COUNT + 1] = "ILSHEW";
const char* const item_names[ITEM_COUNT] = {"List", "Load", "Save", "Help", "Exit", "Wipe"};

// Four-letter names with two blanks between them give a step of 6: Save, item 2, covers columns 14
// to 17.
uint8_t item_col(uint8_t item) { return uint8_t(6 * item + 2); }

void toggle_item(uint8_t item) { toggle_bar(0, item_col(item), 0, uint8_t(item_col(item) + 3)); }

// "Menu: Save, 3 of 6", the focus on the item's first cell.
void say_item(uint8_t item) {
    say("Menu: ");
    say_more(item_names[item]);
    say_place(item + 1, ITEM_COUNT);
    say_it(0, item_col(item));
}

int item_for_letter(uint8_t key) {
    const uint8_t upper = (key >= 'a' && key <= 'z') ? uint8_t(key - 'a' + 'A') : key;
    for (int i = 0; i < ITEM_COUNT; ++i)
        if (hot_letters[i] == upper) return i;
    return -1;
}

uint8_t choose_item() {
    uint8_t selection = LIST;
    for (;;) {
        const uint8_t shown = selection;
        toggle_item(shown);
        say_item(shown);
        const uint8_t key = read_key();
        // ITEM_COUNT means that nothing is chosen yet and NO_ITEM that Esc was pressed. A letter
        // only moves the bar; Enter must still confirm it.
        uint8_t chosen = ITEM_COUNT;
        if (key == EXTENDED_KEY) {
            const uint8_t scan = read_key();
            if (scan == SCAN_LEFT && selection > 0) --selection;
            if (scan == SCAN_RIGHT && selection < ITEM_COUNT - 1) ++selection;
        } else if (key == ENTER_KEY) {
            chosen = selection;
        } else if (key == ESC_KEY) {
            chosen = NO_ITEM;
        } else if (const int item = item_for_letter(key); item >= 0) {
            selection = uint8_t(item);
        }
        toggle_item(shown);
        if (chosen != ITEM_COUNT) return chosen;
    }
}

// Copies the unused spare entry past the last slot over each slot. file_name is left as it is.
void wipe_tables() {
    for (int k = 0; k < MAX_CRITERIA; ++k) criteria[k] = criteria[MAX_CRITERIA];
    for (int j = 0; j < MAX_OBJECTS; ++j) objects[j] = objects[MAX_OBJECTS];
}

void exit_program() {
    save_file();
    // Esc at the Save prompt leaves edit_ok at 0 and so cancels the exit too.
    if (edit_ok == 0) return;
    end_program(0);
}

}  // namespace

void run_menu() {
    switch (choose_item()) {
        case LIST:
            // Criteria are kept without gaps, so an empty slot 0 means an empty list.
            if (!criterion_in_use(criteria[0]))
                show_notice("No criteria defined !", 30, "<Press any key>", 33);
            else
                object_screen();
            break;
        case LOAD:
            load_file();
            break;
        case SAVE:
            save_file();
            break;
        case HELP:
            show_page(1);
            break;
        case EXIT:
            exit_program();
            break;
        case WIPE:
            if (answered_yes(show_notice("About to erase data!", 30, "Proceed? (y/N)", 33))) wipe_tables();
            break;
        default:
            break;
    }
}

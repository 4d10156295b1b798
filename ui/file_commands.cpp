// The Save and Load commands: the file-name prompt, the overwrite question
// and the notices. The file goes to and from the disk through datafile/.
#include "ui/file_commands.h"

#include <cstdio>
#include <cstring>

#include "datafile/datafile.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "ui/layout.h"

char file_name[FILE_NAME_WIDTH + 1];

namespace {

// Every code page 437 glyph takes at most three bytes of UTF-8.
constexpr size_t PATH_CAPACITY = FILE_NAME_WIDTH * 3 + 1;

// The file name as it stood at rest: where a rescue goes.
char rest_file_name[FILE_NAME_WIDTH + 1];

void file_error() { show_notice("File Error!", 35, "<Press any key>", 33); }

// The last Save that failed, for standard error at the end: the notice has
// room for little more than that it failed.
char failed_save_path[PATH_CAPACITY];
char failed_save_note[PATH_CAPACITY * 4 + 512];

void note_failed_save(const char* path) {
    std::snprintf(failed_save_path, sizeof failed_save_path, "%s", path);
    char shown[PATH_CAPACITY * 4];
    copy_shown(path, shown, sizeof shown);
    std::snprintf(failed_save_note, sizeof failed_save_note, "siftsort: Save could not write '%s': %s%s\n", shown,
                  transfer_failure_reason(), transfer_left_note());
}

// A name from the command line that the field cannot take, for standard
// error at the end: the notice says only "File Error!".
char refused_name_note[PATH_CAPACITY * 4 + 256];

void note_refused_name(const char* path) {
    char shown[PATH_CAPACITY * 4];
    copy_shown(path, shown, sizeof shown);
    std::snprintf(refused_name_note, sizeof refused_name_note, "siftsort: cannot take the file name '%s': %s\n",
                  shown, field_refusal(path, FILE_NAME_WIDTH));
}

// A save that failed: the notice says whether the old file may be damaged.
void save_failed(const char* path) {
    note_failed_save(path);
    if (transfer_left_file_as_it_was()) file_error();
    else show_notice("File may be damaged!", 31, "<Press any key>", 33);
}

// Runs the file-name prompt. False when the user left it with Esc.
bool ask_file_name() {
    uint16_t under[(PROMPT_BOTTOM - PROMPT_TOP + 1) * (PROMPT_RIGHT - PROMPT_LEFT + 1)];
    save_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, under);
    fill_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM - 1, PROMPT_RIGHT - 1, BLANK, PROMPT_LOOK);
    draw_frame(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, 0);
    put_text(PROMPT_TOP, PROMPT_TITLE_COL, "\xB4 Enter file name \xC3");
    edit_ok = 1;
    edit_field(PROMPT_FIELD_ROW, PROMPT_FIELD_COL, file_name, FILE_NAME_WIDTH, "Enter file name");
    restore_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, under);
    return edit_ok != 0;
}

// A name field's text without its trailing blanks, as the UTF-8 name the
// file system knows it by.
void path_from_name(const char* name, char path[PATH_CAPACITY]) {
    size_t length = 0;
    while (length < size_t(FILE_NAME_WIDTH) && name[length] != 0) ++length;
    while (length > 0 && name[length - 1] == ' ') --length;
    path_from_cp437(name, length, path, PATH_CAPACITY);
}

void path_from_field(char path[PATH_CAPACITY]) { path_from_name(file_name, path); }

void note_name_at_rest() { std::memcpy(rest_file_name, file_name, sizeof file_name); }

// One attempt at reading the file the field names; the notices of a
// failure are shown before it returns false.
bool load_from_field() {
    char path[PATH_CAPACITY];
    path_from_field(path);
    const LoadOutcome outcome = load_tables(path);
    if (outcome == LoadOutcome::loaded) {
        note_name_at_rest();
        return true;
    }
    if (outcome == LoadOutcome::not_sift) show_notice("Not an S&S file !", 32, "<Press any key>", 33);
    file_error();
    return false;
}

}  // namespace

void save_file() {
    for (;;) {
        if (!ask_file_name()) return;
        char path[PATH_CAPACITY];
        path_from_field(path);
        if (data_file_exists(path) &&
            !answered_yes(show_notice("File already exists!", 30, "Overwrite? (y/N)", 32)))
            continue;
        if (save_tables(path)) {
            if (std::strcmp(path, failed_save_path) == 0) failed_save_note[0] = 0;
            note_name_at_rest();
            return;
        }
        save_failed(path);
    }
}

void load_file() {
    for (;;) {
        if (!ask_file_name()) return;
        if (load_from_field()) return;
    }
}

void load_named_file() {
    char path[PATH_CAPACITY];
    path_from_field(path);
    if (path[0] != 0 && data_file_exists(path)) load_from_field();
}

bool path_exists(const char* path) { return data_file_exists(path); }

bool set_file_name(const char* path) {
    char field[FILE_NAME_WIDTH + 1];
    const int length = cp437_from_path(path, field, FILE_NAME_WIDTH);
    if (length < 0) {
        note_refused_name(path);
        return false;
    }
    std::memset(file_name, ' ', FILE_NAME_WIDTH);
    std::memcpy(file_name, field, size_t(length));
    file_name[FILE_NAME_WIDTH] = 0;
    return true;
}

void note_tables_at_rest() {
    mark_tables_at_rest();
    note_name_at_rest();
}

void note_tables_saved() {
    mark_tables_saved();
    note_name_at_rest();
}

void start_file_commands() {
    failed_save_note[0] = 0;
    refused_name_note[0] = 0;
    failed_save_path[0] = 0;
    note_tables_saved();
}

void report_failed_save() {
    if (refused_name_note[0] != 0) write_err(refused_name_note);
    if (failed_save_note[0] != 0) write_err(failed_save_note);
}

const char* file_name_at_rest() {
    static char path[PATH_CAPACITY];
    path_from_name(rest_file_name, path);
    return path;
}

void rescue_unsaved_work() {
    uint8_t image[DATA_FILE_SIZE];
    if (!unsaved_image(image)) {
        report_failed_save();
        return;
    }
    char base[PATH_CAPACITY];
    path_from_name(rest_file_name, base);
    char written[PATH_CAPACITY + 16];
    // Beside the data file first; a folder that cannot be written there
    // still leaves the current one. The work is on disk before any word
    // goes to standard error, which may be a pipe nobody reads any more.
    const bool rescued = (base[0] != 0 && write_rescue(base, image, written, sizeof written)) ||
                         write_rescue("siftsort", image, written, sizeof written);
    report_failed_save();
    if (rescued) {
        write_err("siftsort: the unsaved work was written to ");
        write_err(written);
    } else {
        write_err("siftsort: the unsaved work could not be written: ");
        write_err(transfer_failure_reason());
    }
    write_err("\n");
}

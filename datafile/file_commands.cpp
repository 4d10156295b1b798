// The Save and Load commands: the file-name prompt, the overwrite question
// and the notices. The file system is reached through platform/files.h;
// each attempt holds its file only inside one read_file or replace_file
// call, so no stream outlives an attempt.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "datafile/datafile.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "ui/layout.h"

char file_name[FILE_NAME_WIDTH + 1];

namespace {

// Every code page 437 glyph takes at most three bytes of UTF-8.
constexpr size_t PATH_CAPACITY = FILE_NAME_WIDTH * 3 + 1;

void file_error() { show_notice("File Error!", 35, "<Press any key>", 33); }

// The last Save that failed, for standard error at the end: the notice has
// room for little more than that it failed.
char failed_save_path[PATH_CAPACITY];
char failed_save_note[PATH_CAPACITY * 4 + 512];

void note_failed_save(const char* path, bool existed) {
    std::snprintf(failed_save_path, sizeof failed_save_path, "%s", path);
    char shown[PATH_CAPACITY * 4];
    std::string_view rest(path);
    size_t at = 0;
    while (!rest.empty() && at + SHOWN_CHARACTER_ROOM + 1 < sizeof shown) {
        const size_t used = show_text(rest, shown + at, sizeof shown - at);
        if (used == 0) break;
        at += std::strlen(shown + at);
        rest.remove_prefix(used);
    }
    const char* left = !file_left_as_it_was() ? "" : existed ? "; the old file is as it was" : "; nothing was written";
    std::snprintf(failed_save_note, sizeof failed_save_note, "siftsort: Save could not write '%s': %s%s\n", shown,
                  file_failure_reason(), left);
}

// A save that failed: the notice says whether the old file may be damaged.
void save_failed(const char* path, bool existed) {
    note_failed_save(path, existed);
    if (file_left_as_it_was()) file_error();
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
    edit_field(PROMPT_FIELD_ROW, PROMPT_FIELD_COL, file_name, FILE_NAME_WIDTH);
    restore_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, under);
    return edit_ok != 0;
}

// A name field's text without its trailing blanks, as the UTF-8 name the
// file system knows it by.
void path_from_name(const char* name, char path[PATH_CAPACITY]) {
    size_t length = 0;
    while (length < size_t(FILE_NAME_WIDTH) && name[length] != 0) ++length;
    while (length > 0 && name[length - 1] == ' ') --length;
    cp437_to_utf8(name, length, path, PATH_CAPACITY);
}

void path_from_field(char path[PATH_CAPACITY]) { path_from_name(file_name, path); }

}  // namespace

void save_file() {
    for (;;) {
        if (!ask_file_name()) return;
        char path[PATH_CAPACITY];
        path_from_field(path);
        if (file_exists(path) &&
            !answered_yes(show_notice("File already exists!", 30, "Overwrite? (y/N)", 32)))
            continue;
        uint8_t image[DATA_FILE_SIZE];
        encode_image(criteria, objects, image);
        const bool existed = file_exists(path);
        if (replace_file(path, image, sizeof image)) {
            if (std::strcmp(path, failed_save_path) == 0) failed_save_note[0] = 0;
            note_tables_saved();
            return;
        }
        save_failed(path, existed);
    }
}

// One attempt at reading the file the field names; the notices of a
// failure are shown before it returns false.
bool load_from_field() {
    char path[PATH_CAPACITY];
    path_from_field(path);
    uint8_t image[DATA_FILE_SIZE];
    const long got = read_file(path, image, sizeof image);
    if (got >= 0) {
        const ImageStatus status = decode_image(image, size_t(got), criteria, objects);
        if (status == ImageStatus::accepted) {
            note_tables_saved();
            return true;
        }
        if (status == ImageStatus::not_sift) show_notice("Not an S&S file !", 32, "<Press any key>", 33);
    }
    file_error();
    return false;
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
    if (path[0] != 0 && file_exists(path)) load_from_field();
}

bool path_exists(const char* path) { return file_exists(path); }

bool set_file_name(const char* path) {
    char field[FILE_NAME_WIDTH + 1];
    int length = 0;
    for (std::string_view rest = path; !rest.empty();) {
        char32_t u = 0;
        const size_t used = utf8_decode(rest, u);
        if (used == 0) return false;
        rest.remove_prefix(used);
        const int byte = cp437_from_unicode(u);
        // Control characters would show as glyphs but name another file.
        if (byte < 0x20 || byte == 0x7F || length == FILE_NAME_WIDTH) return false;
        field[length++] = char(byte);
    }
    std::memset(file_name, ' ', FILE_NAME_WIDTH);
    std::memcpy(file_name, field, size_t(length));
    file_name[FILE_NAME_WIDTH] = 0;
    return true;
}

namespace {

uint8_t saved_image[DATA_FILE_SIZE];

// The tables and the file name as they stood when no change was under
// way. An editor changes the tables as the user types (a new criterion is
// in use before the objects have a rating for it), so the tables in
// memory may break the file's rules until the edit ends.
Criterion rest_criteria[MAX_CRITERIA + 1];
Object rest_objects[MAX_OBJECTS + 1];
char rest_file_name[FILE_NAME_WIDTH + 1];

void report(const char* a, const char* b) {
    dos_write_stderr(a, std::strlen(a));
    dos_write_stderr(b, std::strlen(b));
    dos_write_stderr("\n", 1);
}

// Tries NAME.save, NAME.save.1, ... until one is free; false when the
// folder takes none of them.
bool write_rescue(const char* base, const uint8_t* image, char* written, size_t capacity) {
    for (int n = 0; n < 100; ++n) {
        if (n == 0) std::snprintf(written, capacity, "%s.save", base);
        else std::snprintf(written, capacity, "%s.save.%d", base, n);
        if (create_new_file(written, image, DATA_FILE_SIZE)) return true;
        if (!file_exists(written)) return false;
    }
    return false;
}

}  // namespace

void note_tables_at_rest() {
    std::memcpy(rest_criteria, criteria, sizeof criteria);
    std::memcpy(rest_objects, objects, sizeof objects);
    std::memcpy(rest_file_name, file_name, sizeof file_name);
}

void start_file_commands() {
    failed_save_note[0] = 0;
    failed_save_path[0] = 0;
    note_tables_saved();
}

void report_failed_save() {
    if (failed_save_note[0] != 0) dos_write_stderr(failed_save_note, std::strlen(failed_save_note));
}

void note_tables_saved() {
    note_tables_at_rest();
    encode_image(criteria, objects, saved_image);
}

void rescue_unsaved_work() {
    report_failed_save();
    uint8_t image[DATA_FILE_SIZE];
    encode_image(rest_criteria, rest_objects, image);
    if (std::memcmp(image, saved_image, sizeof image) == 0) return;
    char base[PATH_CAPACITY];
    path_from_name(rest_file_name, base);
    char written[PATH_CAPACITY + 16];
    // Beside the data file first; a folder that cannot be written there
    // still leaves the current one.
    if ((base[0] != 0 && write_rescue(base, image, written, sizeof written)) ||
        write_rescue("siftsort", image, written, sizeof written)) {
        report("siftsort: the unsaved work was written to ", written);
        return;
    }
    report("siftsort: the unsaved work could not be written: ", file_failure_reason());
}

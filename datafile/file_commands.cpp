// The Save and Load commands: the file-name prompt, the overwrite question
// and the notices. The file system is reached through platform/files.h;
// each attempt holds its file only inside one read_file or replace_file
// call, so no stream outlives an attempt.
#include "datafile/datafile.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "ui/layout.h"

namespace {

// Every code page 437 glyph takes at most three bytes of UTF-8.
constexpr size_t PATH_CAPACITY = FILE_NAME_WIDTH * 3 + 1;

void file_error() { show_notice("File Error!", 35, "<Press any key>", 33); }

// Runs the file-name prompt. False when the user left it with Esc.
bool ask_file_name() {
    uint16_t under[(PROMPT_BOTTOM - PROMPT_TOP + 1) * (PROMPT_RIGHT - PROMPT_LEFT + 1)];
    save_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, under);
    fill_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM - 1, PROMPT_RIGHT - 1, BLANK, PROMPT_ATTR);
    draw_frame(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, 0);
    put_text(PROMPT_TOP, PROMPT_TITLE_COL, "\xB4 Enter file name \xC3");
    edit_ok = 1;
    edit_field(PROMPT_FIELD_ROW, PROMPT_FIELD_COL, file_name, FILE_NAME_WIDTH);
    restore_rect(PROMPT_TOP, PROMPT_LEFT, PROMPT_BOTTOM, PROMPT_RIGHT, under);
    return edit_ok != 0;
}

// The field's text without its trailing blanks, as the UTF-8 name the
// file system knows it by.
void path_from_field(char path[PATH_CAPACITY]) {
    size_t length = 0;
    while (length < size_t(FILE_NAME_WIDTH) && file_name[length] != 0) ++length;
    while (length > 0 && file_name[length - 1] == ' ') --length;
    cp437_to_utf8(file_name, length, path, PATH_CAPACITY);
}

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
        if (replace_file(path, image, sizeof image)) return;
        file_error();
    }
}

void load_file() {
    for (;;) {
        if (!ask_file_name()) return;
        char path[PATH_CAPACITY];
        path_from_field(path);
        uint8_t image[DATA_FILE_SIZE];
        const long got = read_file(path, image, sizeof image);
        if (got >= 0) {
            const ImageStatus status = decode_image(image, size_t(got), criteria, objects);
            if (status == ImageStatus::accepted) return;
            if (status == ImageStatus::not_sift)
                show_notice("Not an S&S file !", 32, "<Press any key>", 33);
        }
        file_error();
    }
}

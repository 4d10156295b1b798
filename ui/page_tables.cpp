// What the page's decision panel reads from the running program: the
// tables at rest, as a hang-up would keep them, and their file's name.
// The page calls these after each screen is drawn (web/panel.js).
#include <cstdint>

#include "datafile/datafile.h"
#include "ui/file_commands.h"

extern "C" {

const uint8_t* web_page_tables_at_rest() {
    static uint8_t image[DATA_FILE_SIZE];
    image_at_rest(image);
    return image;
}

const char* web_page_name_at_rest() { return file_name_at_rest(); }

}  // extern "C"

/*
 * Takes a data file from disk into the global criteria and objects, and turns each way this can
 * fail into a message for the user. load_tables reads the image and hands it to decode_image,
 * whose status picks the wording; load_ranked_tables adds scoring and sorting on top. The magic
 * bytes decide both whether a short file is called damaged or foreign and what holds_data_file
 * answers.
 */
#include "tool/cli/load.h"

#include <cstring>

#include "datafile/datafile.h"
#include "model/scoring.h"
#include "model/tables.h"
#include "platform/files.h"
#include "tool/cli/messages.h"

namespace {

bool starts_with_magic(const uint8_t* bytes, long size) {
    // The signed comparison comes first, so a negative size from a failed read returns false
    // before memcmp looks at bytes that were not filled.
    return size >= long(FILE_MAGIC_SIZE) && std::memcmp(bytes, FILE_MAGIC, FILE_MAGIC_SIZE) == 0;
}

std::string not_a_data_file(const std::string& path) {
    return quoted_path(path) + " is not a Sift & Sort data file (it does not begin with \"" +
           FILE_MAGIC + "\"); give the name of a file saved by siftsort or written by "
           "'siftsort-tool import'";
}

std::string damaged(const std::string& path, const std::string& rule) {
    return quoted_path(path) + " is damaged: " + rule +
           "; restore a copy of it, or rebuild it from a spreadsheet with 'siftsort-tool import'";
}

}  // namespace

bool holds_data_file(const std::string& path) {
    uint8_t start[FILE_MAGIC_SIZE];
    return starts_with_magic(start, read_file(path.c_str(), start, sizeof start));
}

bool load_ranked_tables(const std::string& path, std::string& message) {
    if (!load_tables(path, message)) return false;
    score_and_sort();
    return true;
}

bool load_tables(const std::string& path, std::string& message) {
    if (!file_exists(path.c_str())) {
        message = "cannot open " + quoted_path(path) + ": no such file; check the name and the directory";
        return false;
    }
    static uint8_t image[DATA_FILE_SIZE];
    const long size = read_file(path.c_str(), image, sizeof image);
    if (size < 0) {
        message = "cannot read " + quoted_path(path) + ": " + unreadable_reason(path, "a data file");
        return false;
    }
    const char* why = nullptr;
    switch (decode_image(image, size_t(size), criteria, objects, &why)) {
    case ImageStatus::accepted:
        return true;
    case ImageStatus::too_short:
        // Too short covers two cases: an empty file has no magic and is called no data file, while
        // one of 900 bytes that begins with the magic is reported as cut short, with both sizes.
        if (!starts_with_magic(image, size)) {
            message = not_a_data_file(path);
        } else {
            message = damaged(path, "it is cut short (" + std::to_string(size) + " of " +
                                        std::to_string(DATA_FILE_SIZE) + " bytes)");
        }
        return false;
    case ImageStatus::not_sift:
        message = not_a_data_file(path);
        return false;
    case ImageStatus::damaged:
        message = damaged(path, why ? why : "its values break the rules of the tables");
        return false;
    }
    message = damaged(path, "unknown");
    return false;
}

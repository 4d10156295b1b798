// The data file to and from the disk, and the bytes a rescue keeps. The
// file system is reached through platform/files.h alone.
#include <cstdio>
#include <cstring>

#include "datafile/datafile.h"
#include "platform/files.h"

namespace {

uint8_t saved_image[DATA_FILE_SIZE];

// The tables as they stood when no change was under way. An editor changes
// the tables as the user types (a new criterion is in use before the
// objects have a rating for it), so the tables in memory may break the
// file's rules until the edit ends.
Criterion rest_criteria[MAX_CRITERIA + 1];
Object rest_objects[MAX_OBJECTS + 1];

}  // namespace

bool save_tables(const char* path) {
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);
    if (!replace_file(path, image, sizeof image)) return false;
    mark_tables_saved();
    return true;
}

LoadOutcome load_tables(const char* path) {
    uint8_t image[DATA_FILE_SIZE];
    const long got = read_file(path, image, sizeof image);
    if (got < 0) return LoadOutcome::failed;
    const ImageStatus status = decode_image(image, size_t(got), criteria, objects);
    if (status == ImageStatus::not_sift) return LoadOutcome::not_sift;
    if (status != ImageStatus::accepted) return LoadOutcome::failed;
    mark_tables_saved();
    return LoadOutcome::loaded;
}

bool data_file_exists(const char* path) { return file_exists(path); }
const char* transfer_failure_reason() { return file_failure_reason(); }
bool transfer_left_file_as_it_was() { return file_left_as_it_was(); }
const char* transfer_left_note() { return file_left_note(); }

void mark_tables_at_rest() {
    std::memcpy(rest_criteria, criteria, sizeof criteria);
    std::memcpy(rest_objects, objects, sizeof objects);
}

void mark_tables_saved() {
    mark_tables_at_rest();
    encode_image(criteria, objects, saved_image);
}

void image_at_rest(uint8_t image[DATA_FILE_SIZE]) { encode_image(rest_criteria, rest_objects, image); }

bool unsaved_image(uint8_t image[DATA_FILE_SIZE]) {
    image_at_rest(image);
    return std::memcmp(image, saved_image, DATA_FILE_SIZE) != 0;
}

bool write_rescue(const char* base, const uint8_t image[DATA_FILE_SIZE], char* written, size_t capacity) {
    for (int n = 0; n < 100; ++n) {
        if (n == 0) std::snprintf(written, capacity, "%s.save", base);
        else std::snprintf(written, capacity, "%s.save.%d", base, n);
        if (create_new_file(written, image, DATA_FILE_SIZE)) return true;
        if (!file_exists(written)) return false;
    }
    return false;
}

// The data file: the 1811-byte image of both tables, its transfer to and
// from the disk, and the bytes a rescue keeps. The commands that ask for
// the name and show the notices are the screens' (ui/file_commands.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables.h"

constexpr size_t FILE_MAGIC_SIZE = 5;
constexpr size_t CRITERION_RECORD_SIZE = 42;
constexpr size_t OBJECT_RECORD_SIZE = 64;
constexpr size_t CRITERIA_OFFSET = FILE_MAGIC_SIZE;
constexpr size_t OBJECTS_OFFSET = CRITERIA_OFFSET + CRITERION_RECORD_SIZE * (MAX_CRITERIA + 1);
constexpr size_t DATA_FILE_SIZE = OBJECTS_OFFSET + OBJECT_RECORD_SIZE * (MAX_OBJECTS + 1);
static_assert(DATA_FILE_SIZE == 1811);

extern const char FILE_MAGIC[FILE_MAGIC_SIZE + 1];  // "S&S1a"

// Writes the image of the given tables (11 criteria, 21 objects).
void encode_image(const Criterion* crit, const Object* objs, uint8_t image[DATA_FILE_SIZE]);

// Outcome of reading an image.
enum class ImageStatus {
    accepted,     // the tables were filled (possibly with repaired values)
    too_short,    // fewer bytes than a whole image
    not_sift,     // the magic differs
    damaged,      // the values break a rule that cannot be repaired
};

// Decodes and checks `size` bytes (bytes past the image are ignored) into
// the given tables, which are written only when the image is accepted.
// `why`, when given, receives a short description of the broken rule.
ImageStatus decode_image(const uint8_t* bytes, size_t size, Criterion* crit, Object* objs,
                         const char** why = nullptr);

// The transfer, by UTF-8 path. Each attempt holds its file only inside one
// call of the file layer, so no stream outlives an attempt.

// Writes the tables in place of the file's contents (see replace_file in
// platform/files.h). False when they did not all arrive; then
// transfer_failure_reason says why, transfer_left_file_as_it_was
// whether the old file is whole, and transfer_left_note what was left, in
// the words that end every message of a failed write.
bool save_tables(const char* path);

enum class LoadOutcome { loaded, not_sift, failed };
// Reads the tables from the file; they change only when it holds a sound
// image (bytes past the image are ignored).
LoadOutcome load_tables(const char* path);

bool data_file_exists(const char* path);
const char* transfer_failure_reason();
bool transfer_left_file_as_it_was();
const char* transfer_left_note();

// The rescue's bytes. save_tables and load_tables mark the tables saved.

// The tables as they were last saved or loaded, so that a hang-up knows
// whether there is work to keep; they are at rest too.
void mark_tables_saved();
// The tables between changes, as the key loops of the lists see them
// before each key: what a hang-up keeps. A change still being made when
// the terminal goes away is not kept, so the rescue file always loads.
void mark_tables_at_rest();
// The image of the tables at rest, saved or not.
void image_at_rest(uint8_t image[DATA_FILE_SIZE]);
// The image of the tables at rest; false when it is what was last saved
// or loaded, and there is no work to keep.
bool unsaved_image(uint8_t image[DATA_FILE_SIZE]);
// Writes the image to a file that replaces nothing: `base` with ".save"
// added, then ".save.1", ... The name written goes to `written`; false
// when the folder takes none of them.
bool write_rescue(const char* base, const uint8_t image[DATA_FILE_SIZE], char* written, size_t capacity);

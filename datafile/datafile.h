// The data file: the 1811-byte image of both tables, and the Save and Load
// commands that write and read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables.h"

// The name of the data file as Save and Load show and offer it: code page
// 437, padded with blanks to the field's width.
constexpr int FILE_NAME_WIDTH = 60;
extern char file_name[FILE_NAME_WIDTH + 1];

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

// The Save and Load commands. On return edit_ok is 1 when the file was
// written or read completely, 0 when the user left the prompt with Esc.
// A failed Save says in its notice whether the old file may be damaged
// ("File may be damaged!") or is whole ("File Error!").
void save_file();
void load_file();

// Loads the file that file_name names, once, as Load does after its
// prompt: the same checks and notices. A name that does not exist yet is
// left as the name Save will offer.
void load_named_file();

// Sets file_name from a UTF-8 path given on the command line. False when
// the path does not fit the field or holds a character code page 437
// lacks; file_name is then left blank.
bool set_file_name(const char* path);
bool path_exists(const char* path);

// As the program starts: the empty tables count as saved, and no Save has
// failed.
void start_file_commands();
// The tables as they were last saved or loaded, so that a hang-up knows
// whether there is work to keep; they are at rest too.
void note_tables_saved();
// The tables between changes, as the key loops of the lists see them
// before each key: what a hang-up keeps. A change still being made when
// the terminal goes away is not kept, so the rescue file always loads.
void note_tables_at_rest();
// Writes the tables at rest, when they differ from what was last saved or loaded,
// to a rescue file that replaces nothing: the file name with ".save"
// added (then ".save.1", ...), or siftsort.save here when there is no
// name. Says on standard error where, or why it could not.
// Says on standard error first why the last failed Save failed and what it
// left, unless a later Save to that name succeeded.
void rescue_unsaved_work();
// The same account of the last failed Save alone, for the program's end.
void report_failed_save();

// The Save and Load commands as the screens run them: the file-name
// prompt, the overwrite question, the notices and what the program says
// on standard error about a failed Save and about the rescue. The data
// file itself is datafile/'s.
#pragma once

#include <cstdint>

// The name of the data file as Save and Load show and offer it: code page
// 437, padded with blanks to the field's width.
constexpr int FILE_NAME_WIDTH = 60;
extern char file_name[FILE_NAME_WIDTH + 1];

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
// lacks; file_name is then left blank, and the end of the program says
// why on standard error.
bool set_file_name(const char* path);
bool path_exists(const char* path);

// As the program starts: the empty tables count as saved, and no Save has
// failed.
void start_file_commands();
// The tables and the file name as they were last saved or loaded, and so
// at rest.
void note_tables_saved();
// The tables and the file name between changes, as the key loops of the
// lists see them before each key: what a hang-up keeps.
void note_tables_at_rest();
// The file name at rest as a path, "" when there is none.
const char* file_name_at_rest();
// Writes the tables at rest, when they differ from what was last saved or
// loaded, to a rescue file that replaces nothing: the file name with
// ".save" added (then ".save.1", ...), or siftsort.save here when there is
// no name or its folder takes none. Only then says on standard error why
// the last failed Save failed and what it left, unless a later Save to
// that name succeeded, and where the work went, or why it could not.
void rescue_unsaved_work();
// For the program's end: why a file name given at start was refused, and
// the same account of the last failed Save.
void report_failed_save();

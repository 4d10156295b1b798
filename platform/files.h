// The file system as the data file commands use it.
#pragma once

#include <cstddef>
#include <cstdint>

// True when something exists under the name, a directory included.
bool file_exists(const char* path);

// Reads at most `capacity` bytes of the file. Returns the count read, or
// -1 when the file cannot be opened or read.
long read_file(const char* path, uint8_t* buffer, size_t capacity);

// Puts `count` bytes in place of the file's contents: written to a new file
// beside it, synced, and renamed over it, so that on any failure (false)
// the old file is left exactly as it was. Where a rename would lose the
// file's owner, group or other hard links, or the folder may not be
// written, the file is overwritten in place instead; a failure there may
// leave it part old, part new (the reason says so). A symbolic link is
// followed only where the system itself would follow it: in a shared
// sticky folder, only a link of this user's or of the folder's owner.
// A save that succeeds also removes this user's temporaries in the folder
// that killed saves left: those nobody holds open and nobody has written
// to for five minutes.
bool replace_file(const char* path, const uint8_t* bytes, size_t count);

// Writes `count` bytes as a new file under the name, readable by this user
// alone, and never replaces anything nor follows a link under the name:
// false when the name exists or any step fails, and then nothing is left
// under the name. The name appears only with the whole contents behind it.
bool create_new_file(const char* path, const uint8_t* bytes, size_t count);

// After a failed replace_file: true when the file under the name is as it
// was before (or there still is none), false when it was being rewritten
// in place and may now be incomplete.
bool file_left_as_it_was();

// After a failed replace_file, what it left, as the end of a message that
// gives the reason: "; the old file is as it was", "; nothing was written"
// where there was no file, or that the file has changed where it was being
// rewritten in place. Every command says it in these words.
const char* file_left_note();

// Why the last read_file, replace_file or create_new_file failed, in a few
// words for a message ("no such file or directory").
const char* file_failure_reason();

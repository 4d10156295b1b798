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
// the old file is left exactly as it was.
bool replace_file(const char* path, const uint8_t* bytes, size_t count);

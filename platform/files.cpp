// Placeholder until the data file commands land.
#include "platform/files.h"

bool file_exists(const char*) { return false; }
long read_file(const char*, uint8_t*, size_t) { return -1; }
bool replace_file(const char*, const uint8_t*, size_t) { return false; }

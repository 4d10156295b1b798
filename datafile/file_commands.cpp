// Placeholder until Save and Load land.
#include "datafile/datafile.h"

const char FILE_MAGIC[FILE_MAGIC_SIZE + 1] = "S&S1a";
void encode_image(const Criterion*, const Object*, uint8_t*) {}
ImageStatus decode_image(const uint8_t*, size_t, Criterion*, Object*, const char**) { return ImageStatus::damaged; }
void save_file() { edit_ok = 0; }
void load_file() { edit_ok = 0; }

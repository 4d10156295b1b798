// A failure switch for tests of the file layer: makes one step of the next
// replace_file or read_file fail as a full disk or a bad sector would.
#pragma once

#include <cstddef>

enum class FileFault {
    none,
    create,  // the new file beside the old one cannot be created
    write,   // a write fails once `after_bytes` bytes have been written
    sync,
    close,
    rename,
    read,    // a read fails once `after_bytes` bytes have been read
};

// Arms one fault; it fires once and then disarms itself.
void files_inject_fault(FileFault fault, size_t after_bytes = 0);

// Failure switches for tests of the file layer, defined by the tests' own
// version of the file layer's system calls (file_faults.cpp): one step of
// the next replace_file, create_new_file or read_file fails as a full
// disk, a bad sector or another user would make it fail. The programs
// have none of this.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

enum class FileFault {
    none,
    create,         // a new file cannot be created (no room for it)
    write,          // a write fails once `after` bytes have been written
    sync,
    close,
    rename,
    read,           // a read fails once `after` bytes have been read
    truncate,
    no_hard_links,  // linking a second name fails, as on a file system without hard links
    taken,          // someone else creates each of the next `after` new names just before we do
    swapped,        // someone else renames another file over the name just before it is opened to be
                    // written in place; theirs holds "theirs"
    chown,          // giving a new file an owner or a group is refused
    unlink,         // removing a name fails
    chown_then_unlink,  // the owner is refused, and then removing the new file fails too
};

// Arms one fault; it fires once and then disarms itself.
void files_inject_fault(FileFault fault, size_t after = 0);

// Runs `watch` after every system call of the file layer, with the call's
// name ("openat", "write", ...); an empty function stops the watching.
void files_watch_calls(std::function<void(const char* call)> watch);

// Every step of a save failing in turn, writes at the first, a middle and
// the last byte: the cases the file layer and the Save command both face.
struct SaveFault {
    const char* what;
    FileFault fault;
    size_t after;
};
inline const std::vector<SaveFault>& save_faults() {
    static const std::vector<SaveFault> cases = {
        {"new file not created", FileFault::create, 0}, {"first write", FileFault::write, 0},
        {"write after the magic", FileFault::write, 5},  {"write half way", FileFault::write, 900},
        {"last byte", FileFault::write, 1810},           {"sync", FileFault::sync, 0},
        {"close", FileFault::close, 0},                  {"replacing the old file", FileFault::rename, 0},
    };
    return cases;
}

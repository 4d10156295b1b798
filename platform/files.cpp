// The file system on POSIX. A save never truncates the old file: the new
// contents go to a new file in the same directory, which is renamed over
// the old one only once every byte is known to be on disk.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/files_testing.h"

namespace {

FileFault armed_fault = FileFault::none;
size_t fault_after = 0;

bool fault_fires(FileFault step) {
    if (armed_fault != step) return false;
    armed_fault = FileFault::none;
    return true;
}

// How many bytes the next transfer may move before an armed fault stops it.
size_t fault_limit(FileFault step, size_t done, size_t wanted) {
    if (armed_fault != step) return wanted;
    return fault_after > done ? (fault_after - done < wanted ? fault_after - done : wanted) : 0;
}

bool copy_path(char* out, const char* text, size_t length) {
    if (length >= PATH_MAX) return false;
    std::memcpy(out, text, length);
    out[length] = 0;
    return true;
}

// The directory part of a path: "." for a bare name, "/" for the root.
bool directory_of(const char* path, char out[PATH_MAX]) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return copy_path(out, ".", 1);
    if (slash == path) return copy_path(out, "/", 1);
    return copy_path(out, path, size_t(slash - path));
}

// Follows symbolic links until a name that is not one, so that a save
// writes the file a link points to and leaves the link itself in place.
// A name that does not exist yet (a dangling link's target included) is
// where a new file goes.
bool resolve_links(const char* path, char out[PATH_MAX]) {
    if (!copy_path(out, path, std::strlen(path))) return false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(out, &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t length = readlink(out, target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target) return false;
        target[length] = 0;
        if (target[0] == '/') {
            if (!copy_path(out, target, size_t(length))) return false;
        } else {
            char dir[PATH_MAX];
            if (!directory_of(out, dir)) return false;
            const int n = std::snprintf(out, PATH_MAX, "%s/%s", dir, target);
            if (n < 0 || n >= PATH_MAX) return false;
        }
    }
    return false;  // a loop of links
}

// Creates a new, empty file in the directory; mode 0666 less the umask,
// as for any new file.
int create_temporary(const char* dir, char name[PATH_MAX]) {
    static unsigned counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = (unsigned(getpid()) * 2654435761u + ++counter * 40503u) & 0xFFFFFFu;
        const int n = std::snprintf(name, PATH_MAX, "%s/.siftsort-%06x", dir, tag);
        if (n < 0 || n >= PATH_MAX) return -1;
        if (fault_fires(FileFault::create)) return -1;
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t allowed = fault_limit(FileFault::write, done, count - done);
        if (allowed == 0) {
            armed_fault = FileFault::none;
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = write(fd, bytes + done, allowed);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Makes the rename itself durable. The new contents are in place by now
// whatever this reports, so a failure here is not a failed save.
void sync_directory(const char* dir) {
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

void files_inject_fault(FileFault fault, size_t after_bytes) {
    armed_fault = fault;
    fault_after = after_bytes;
}

bool file_exists(const char* path) {
    struct stat st;
    return path[0] != 0 && lstat(path, &st) == 0;
}

long read_file(const char* path, uint8_t* buffer, size_t capacity) {
    // Non-blocking, so that a name of a pipe cannot hang the open; only a
    // regular file is read.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size_t done = 0;
    while (done < capacity) {
        const size_t allowed = fault_limit(FileFault::read, done, capacity - done);
        if (allowed == 0) {
            armed_fault = FileFault::none;
            close(fd);
            return -1;
        }
        const ssize_t n = read(fd, buffer + done, allowed);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    return long(done);
}

bool create_new_file(const char* path, const uint8_t* bytes, size_t count) {
    if (path[0] == 0) return false;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes, count) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path);
    return ok;
}

const char* file_failure_reason() { return std::strerror(errno); }

bool replace_file(const char* path, const uint8_t* bytes, size_t count) {
    if (path[0] == 0) return false;
    char target[PATH_MAX];
    if (!resolve_links(path, target)) return false;

    struct stat old;
    const bool existed = lstat(target, &old) == 0;
    // Only a regular file is replaced, and only one this user may write:
    // renaming over a directory, a device or a write-protected file would
    // get round what the old file's owner set up.
    if (existed && (!S_ISREG(old.st_mode) || access(target, W_OK) != 0)) return false;

    char dir[PATH_MAX];
    char temporary[PATH_MAX];
    if (!directory_of(target, dir)) return false;
    const int fd = create_temporary(dir, temporary);
    if (fd < 0) return false;

    bool ok = true;
    if (existed) {
        // The replacement keeps the old file's owner where that is allowed
        // (it is for root) and its permission bits in any case.
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            if (fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Not the owner's to give away: the file becomes this user's.
            }
        }
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && write_all(fd, bytes, count);
    ok = ok && !fault_fires(FileFault::sync) && fsync(fd) == 0;
    const bool closed = close(fd) == 0 && !fault_fires(FileFault::close);
    ok = ok && closed;
    ok = ok && !fault_fires(FileFault::rename) && rename(temporary, target) == 0;
    if (!ok) {
        unlink(temporary);
        return false;
    }
    sync_directory(dir);
    return true;
}

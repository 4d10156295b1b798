// The file system on POSIX.
//
// A save normally never touches the old file: the new contents go to a new
// file in the same folder, created readable by this user alone, and only
// once every byte is on disk does it get the old file's permissions and
// take the old name by rename. Where a rename would lose something the old
// file has (its owner, its group, its other hard links) or cannot be made
// (a folder this user may not write), the file is written in place instead,
// as careful editors do: that keeps what the rename would lose, at the cost
// that a crash half way through leaves a file part old and part new.
//
// Symbolic links are followed as the kernel's protected_symlinks rule
// would: in a sticky folder that anyone may write, only a link made by this
// user or by the folder's owner, so that nobody can plant a link in a shared
// folder and have someone else's save overwrite a file of their choosing.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/file_calls.h"

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace {

// How often a temporary name is drawn again when another file holds it.
constexpr int TEMPORARY_TRIES = 100;

// What every temporary is called: the prefix and 16 hex digits.
constexpr char TEMPORARY_PREFIX[] = ".siftsort-";
constexpr size_t TEMPORARY_DIGITS = 16;

// A temporary of this user's that nobody holds open and nobody has written
// for this long was left by a save that was killed: the next save in the
// folder removes it.
constexpr time_t STALE_TEMPORARY_SECONDS = 5 * 60;

const char* failure = "no failure";
char failure_text[192];
char cleanup_text[384];
// What the last replace left under the name, should it fail.
enum class Left { no_file, old_file, changed };
Left left = Left::no_file;

bool fail(const char* why) {
    failure = why;
    return false;
}

// The reason for the errno of a failed call, for the cases the commands
// meet; anything else in the system's own words, lower case.
const char* errno_reason(int error) {
    switch (error) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "your disk quota is used up";
        case EROFS: return "the file system is read-only";
        case EIO: return "the disk reported an input/output error";
        case ENAMETOOLONG: return "the name is too long";
        case ELOOP: return "too many levels of symbolic links";
        case EACCES:
        case EPERM: return "permission denied";
        default: break;
    }
    std::snprintf(failure_text, sizeof failure_text, "%s", std::strerror(error));
    failure_text[0] = char(std::tolower(static_cast<unsigned char>(failure_text[0])));
    return failure_text;
}

bool fail_errno() { return fail(errno_reason(errno)); }

// A failure to look a path up, in the words of a path.
bool fail_lookup(int error) {
    switch (error) {
        case ENOENT: return fail("no such folder");
        case ENOTDIR: return fail("a part of the path is not a folder");
        case EACCES: return fail("permission denied: you may not enter the folder");
        default: return fail(errno_reason(error));
    }
}

// A failure once the old file has been partly overwritten in place.
bool fail_in_place(int error) {
    left = Left::changed;
    return fail(errno_reason(error));
}

// Removes a temporary after a failure. Where even that fails, the reason
// says so and names it, so that the user can remove it by hand.
bool remove_temporary(int dir, const char* name, const char* what = "the temporary file") {
    if (sys_unlinkat(dir, name) == 0) return true;
    const int error = errno;
    char first[sizeof failure_text];
    std::snprintf(first, sizeof first, "%s", failure);  // errno_reason may reuse its buffer
    char why[sizeof failure_text];
    std::snprintf(why, sizeof why, "%s", errno_reason(error));
    std::snprintf(cleanup_text, sizeof cleanup_text, "%.190s; and %s %.64s could not be removed (%.60s)", first, what,
                  name, why);
    failure = cleanup_text;
    return false;
}

bool copy_path(char* out, const char* text, size_t length) {
    if (length >= PATH_MAX) return fail("the name is too long");
    std::memcpy(out, text, length);
    out[length] = 0;
    return true;
}

// The folder part of a path: "." for a bare name, "/" for the root.
bool directory_of(const char* path, char out[PATH_MAX]) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return copy_path(out, ".", 1);
    if (slash == path) return copy_path(out, "/", 1);
    return copy_path(out, path, size_t(slash - path));
}

// The kernel's rule for links in shared folders: a link in a sticky folder
// that others may write is followed only when this user or the folder's
// owner made it.
bool may_follow(const char* link, const struct stat& link_stat) {
    char dir[PATH_MAX];
    if (!directory_of(link, dir)) return false;
    struct stat folder;
    if (stat(dir, &folder) != 0) return fail_lookup(errno);
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || link_stat.st_uid == geteuid() || link_stat.st_uid == folder.st_uid) return true;
    return fail("a symbolic link in a shared folder that neither you nor the folder's owner made");
}

// Appends one part to a path walked so far ("" is the current folder).
bool append_part(char out[PATH_MAX], const char* part, size_t length) {
    size_t at = std::strlen(out);
    if (at > 0 && out[at - 1] != '/') {
        if (at + 1 >= PATH_MAX) return fail("the name is too long");
        out[at++] = '/';
    }
    if (at + length >= PATH_MAX) return fail("the name is too long");
    std::memcpy(out + at, part, length);
    out[at + length] = 0;
    return true;
}

// Steps up from a path walked so far. It holds no links, so its parent is
// what the system's ".." would reach.
bool step_up(char out[PATH_MAX]) {
    const size_t length = std::strlen(out);
    char* slash = std::strrchr(out, '/');
    const char* last = slash ? slash + 1 : out;
    if (length == 0 || std::strcmp(last, "..") == 0) return append_part(out, "..", 2);
    if (std::strcmp(out, "/") == 0) return true;
    if (!slash) out[0] = 0;
    else if (slash == out) out[1] = 0;
    else *slash = 0;
    return true;
}

// Follows the symbolic links in every part of the path, as the system
// would, so that a save writes the file a link points to and leaves the
// link itself in place; each link on the way, not only the last, must
// pass the rule for shared folders, or a link planted in the middle of
// the path would lead the save elsewhere. With `follow_last` false a
// link at the end is kept as the name. A last part that does not exist
// yet (a dangling link's target included) is where a new file goes.
bool resolve_links(const char* path, char out[PATH_MAX], bool follow_last = true) {
    char rest[PATH_MAX];
    const size_t length = std::strlen(path);
    if (!copy_path(rest, path, length)) return false;
    const bool ends_in_slash = length > 0 && path[length - 1] == '/';
    out[0] = 0;
    if (rest[0] == '/') copy_path(out, "/", 1);
    size_t at = 0;
    for (int hops = 0;;) {
        while (rest[at] == '/') ++at;
        if (rest[at] == 0) break;
        const char* part = rest + at;
        size_t part_length = 0;
        while (part[part_length] != 0 && part[part_length] != '/') ++part_length;
        at += part_length;
        size_t next = at;
        while (rest[next] == '/') ++next;
        const bool last = rest[next] == 0;
        if (part_length == 1 && part[0] == '.' && !last) continue;
        if (part_length == 2 && part[0] == '.' && part[1] == '.') {
            if (!step_up(out)) return false;
            continue;
        }
        char walked[PATH_MAX];
        std::memcpy(walked, out, std::strlen(out) + 1);
        if (!append_part(out, part, part_length)) return false;
        struct stat st;
        if (lstat(out, &st) != 0) {
            if (errno == ENOENT && last) break;
            return fail_lookup(errno);
        }
        if (!S_ISLNK(st.st_mode) || (last && !follow_last)) {
            if (!last && !S_ISDIR(st.st_mode)) return fail_lookup(ENOTDIR);
            continue;
        }
        if (++hops > 40) return fail("too many levels of symbolic links");
        if (!may_follow(out, st)) return false;
        char target[PATH_MAX];
        const ssize_t target_length = readlink(out, target, sizeof target);
        if (target_length < 0) return fail_errno();
        if (target_length == 0 || size_t(target_length) >= sizeof target)
            return fail("a symbolic link that cannot be read");
        // The link's target takes its place in what is left to walk.
        const size_t left = std::strlen(rest + at);
        if (size_t(target_length) + left >= PATH_MAX) return fail("the name is too long");
        std::memmove(rest + target_length, rest + at, left + 1);
        std::memcpy(rest, target, size_t(target_length));
        at = 0;
        if (target[0] == '/') copy_path(out, "/", 1);
        else std::memcpy(out, walked, std::strlen(walked) + 1);
    }
    if (out[0] == 0) copy_path(out, ".", 1);
    if (ends_in_slash && !append_part(out, "", 0)) return false;
    return true;
}

// A file's folder, held open so that every later step works on the same
// folder whatever happens to the path meanwhile, and its name in it.
struct Place {
    int dir = -1;
    char name[NAME_MAX + 1];
    ~Place() {
        if (dir >= 0) sys_close(dir);
    }
};

bool open_place(const char* path, Place& place) {
    char dir[PATH_MAX];
    if (!directory_of(path, dir)) return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (name[0] == 0) return fail("the name ends in a slash: it names a folder, not a file");
    if (std::strlen(name) > NAME_MAX) return fail("the name is too long");
    std::strcpy(place.name, name);
    place.dir = sys_open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return place.dir >= 0 || fail_lookup(errno);
}

bool random_bytes(uint8_t* out, size_t count) {
#ifdef __EMSCRIPTEN__
    // Its C library has getentropy but no getrandom.
    return count <= 256 && getentropy(out, count) == 0;
#else
    size_t done = 0;
    while (done < count) {
        const ssize_t n = getrandom(out + done, count - done, 0);
        if (n > 0) done += size_t(n);
        else if (n < 0 && errno != EINTR) break;
    }
    if (done == count) return true;
    // Kernels before getrandom(2): the same source as a device.
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (done < count) {
        const ssize_t n = read(fd, out + done, count - done);
        if (n > 0) done += size_t(n);
        else if (n == 0 || errno != EINTR) break;
    }
    close(fd);
    return done == count;
#endif
}

// Creates a new, empty file in the folder that only this user can read,
// under a name nobody can guess (so nobody can take it in advance). False
// with errno set as the create left it.
bool create_temporary(int dir, char name[NAME_MAX + 1], int& fd) {
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        uint8_t tag[8];
        if (!random_bytes(tag, sizeof tag)) {
            errno = EAGAIN;
            return fail("no random numbers for a temporary name");
        }
        std::snprintf(name, NAME_MAX + 1, ".siftsort-%02x%02x%02x%02x%02x%02x%02x%02x", tag[0], tag[1], tag[2],
                      tag[3], tag[4], tag[5], tag[6], tag[7]);
        fd = sys_openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            // Held while the save writes it, so that the clean-up of stale
            // temporaries can tell it from one a killed save left.
            flock(fd, LOCK_EX | LOCK_NB);
            return true;
        }
        const int error = errno;
        if (error != EEXIST) {
            fail(errno_reason(error));
            errno = error;
            return false;
        }
    }
    return fail("every temporary name tried in the folder was taken");
}

// Writes every byte; `done` counts those written, on failure too.
bool write_all(int fd, const uint8_t* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t n = sys_write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Makes a rename or link durable. The new contents are in place by now
// whatever this reports, so a failure here is not a failed save.
void sync_directory(int dir) {
    const int fd = sys_openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sys_fsync(fd);
    sys_close(fd);
}

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
#ifdef __EMSCRIPTEN__
    // Its runtime starts with 0777, which no one set and which would make
    // every new file unreadable: read it as a shell's usual 022.
    if (mask == 0777) mask = 022;
#endif
    return 0666 & ~mask;
}

// Gives the new file the old one's owner and group. Root may give any
// owner; anyone else keeps an owner that is theirs already and may set a
// group they belong to. False where either cannot be kept.
bool take_owner_and_group(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid) return sys_fchown(fd, old.st_uid, old.st_gid) == 0;
    if (now.st_gid != old.st_gid) return sys_fchown(fd, uid_t(-1), old.st_gid) == 0;
    return true;
}

// Writes the contents to an open, empty file and syncs them.
bool fill(int fd, const uint8_t* bytes, size_t count) {
    size_t done;
    return (write_all(fd, bytes, count, done) && sys_fsync(fd) == 0) || fail_errno();
}

enum class Outcome { done, failed, not_by_rename };

// The usual save: a new file beside the old one, renamed over it.
Outcome replace_by_rename(const Place& place, const struct stat* old, const uint8_t* bytes, size_t count) {
    if (old && old->st_nlink > 1) return Outcome::not_by_rename;
    char temporary[NAME_MAX + 1];
    int fd = -1;
    if (!create_temporary(place.dir, temporary, fd)) {
        // A folder this user may not write, but the file itself they may.
        if (old && (errno == EACCES || errno == EPERM)) return Outcome::not_by_rename;
        if (errno == EACCES || errno == EPERM) fail("permission denied: you may not create files in the folder");
        return Outcome::failed;
    }
    if (old && !take_owner_and_group(fd, *old)) {
        sys_close(fd);
        fail("the new file could not be given the old one's owner and group");
        return remove_temporary(place.dir, temporary) ? Outcome::not_by_rename : Outcome::failed;
    }
    // Others get the permissions only now that the contents are complete.
    bool ok = fill(fd, bytes, count);
    ok = ok && (sys_fchmod(fd, old ? old->st_mode & 07777 : new_file_mode()) == 0 || fail_errno());
    const bool closed = sys_close(fd) == 0 || fail_errno();
    ok = ok && closed;
    ok = ok && (sys_renameat(place.dir, temporary, place.dir, place.name) == 0 || fail_errno());
    if (!ok) {
        remove_temporary(place.dir, temporary);
        return Outcome::failed;
    }
    sync_directory(place.dir);
    return Outcome::done;
}

// Writes the contents over the old file's start, then cuts it to length.
// Nothing is truncated first, so a failure before the first byte leaves
// the old file whole.
bool write_in_place(const Place& place, const struct stat& old, const uint8_t* bytes, size_t count) {
    const int fd = sys_openat(place.dir, place.name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == EACCES ? fail("permission denied: you may not write the file") : fail_errno();
    struct stat now;
    if (fstat(fd, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
        sys_close(fd);
        return fail("the file was replaced by another while it was being saved");
    }
    size_t done = 0;
    bool ok = write_all(fd, bytes, count, done) && sys_ftruncate(fd, off_t(count)) == 0 && sys_fsync(fd) == 0;
    const int error = errno;
    const bool closed = sys_close(fd) == 0;
    if (!ok && done == 0) return fail(errno_reason(error));  // the old file is untouched
    if (!ok) return fail_in_place(error);
    return closed || fail_in_place(errno);
}

// Writes a new file under the name without a hard link to land it: for
// file systems that have none. A failure removes what was written.
bool create_directly(const Place& place, const uint8_t* bytes, size_t count) {
    const int fd = sys_openat(place.dir, place.name,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return errno == EEXIST ? fail("the name is taken already") : fail_errno();
    bool ok = fill(fd, bytes, count);
    ok = (sys_close(fd) == 0 || fail_errno()) && ok;
    if (!ok) remove_temporary(place.dir, place.name, "the part-written file");
    return ok;
}

bool is_temporary_name(const char* name) {
    if (std::strncmp(name, TEMPORARY_PREFIX, sizeof TEMPORARY_PREFIX - 1) != 0) return false;
    const char* digits = name + sizeof TEMPORARY_PREFIX - 1;
    for (size_t i = 0; i < TEMPORARY_DIGITS; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(digits[i]))) return false;
    return digits[TEMPORARY_DIGITS] == 0;
}

// Removes the one temporary when it is this user's, a plain file, written
// to last longer ago than the stale age, and held by no save: a save in
// progress holds its temporary locked.
void remove_if_stale(int dir, const char* name, time_t now) {
    const int fd = sys_openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st, under_name;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                       now - st.st_mtime > STALE_TEMPORARY_SECONDS && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       fstatat(dir, name, &under_name, AT_SYMLINK_NOFOLLOW) == 0 && under_name.st_dev == st.st_dev &&
                       under_name.st_ino == st.st_ino;
    if (stale) sys_unlinkat(dir, name);
    sys_close(fd);
}

// The folder's entries as the kernel gives them. The browser's C library
// names the call and its record without the 64.
#ifdef __EMSCRIPTEN__
using DirectoryEntry = struct dirent;
ssize_t read_entries(int fd, char* buffer, size_t size) {
    return getdents(fd, reinterpret_cast<DirectoryEntry*>(buffer), size);
}
#else
using DirectoryEntry = struct dirent64;
ssize_t read_entries(int fd, char* buffer, size_t size) { return getdents64(fd, buffer, size); }
#endif

// Removes what saves killed before their rename left in the folder. Reads
// the folder with a buffer of its own: a save allocates nothing.
void remove_stale_temporaries(int dir) {
    const int fd = sys_openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const time_t now = std::time(nullptr);
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t n = read_entries(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
            if (is_temporary_name(entry->d_name) && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
                remove_if_stale(dir, entry->d_name, now);
            at += entry->d_reclen;
        }
    }
    sys_close(fd);
}

}  // namespace

bool file_exists(const char* path) {
    struct stat st;
    return path[0] != 0 && lstat(path, &st) == 0;
}

long read_file(const char* path, uint8_t* buffer, size_t capacity) {
    if (path[0] == 0) {
        fail("no file name was given");
        return -1;
    }
    // Non-blocking, so that a name of a pipe cannot hang the open; only a
    // regular file is read.
    const int fd = sys_open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) fail("no such file");
        else if (errno == EACCES) fail("permission denied: you may not read the file");
        else fail_errno();
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) st.st_mode = 0;
    if (!S_ISREG(st.st_mode)) {
        fail(S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "not a regular file");
        sys_close(fd);
        return -1;
    }
    size_t done = 0;
    while (done < capacity) {
        const ssize_t n = sys_read(fd, buffer + done, capacity - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail_errno();
            sys_close(fd);
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    sys_close(fd);
    return long(done);
}

bool replace_file(const char* path, const uint8_t* bytes, size_t count) {
    left = Left::no_file;
    if (path[0] == 0) return fail("no file name was given");
    char target[PATH_MAX];
    if (!resolve_links(path, target)) return false;
    Place place;
    if (!open_place(target, place)) return false;

    struct stat old;
    const bool existed = fstatat(place.dir, place.name, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT) return fail_errno();
    if (existed) {
        left = Left::old_file;
        // Only a regular file is replaced, and only one this user may write:
        // renaming over a directory, a device or a write-protected file would
        // get round what the old file's owner set up.
        if (S_ISLNK(old.st_mode)) return fail("the file was replaced by another while it was being saved");
        if (S_ISDIR(old.st_mode)) return fail("it is a folder, not a file");
        if (!S_ISREG(old.st_mode)) return fail("not a regular file");
        if (faccessat(place.dir, place.name, W_OK, AT_EACCESS) != 0)
            return errno == EACCES ? fail("permission denied: the file is write-protected") : fail_errno();
    }
    bool ok = false;
    switch (replace_by_rename(place, existed ? &old : nullptr, bytes, count)) {
        case Outcome::done: ok = true; break;
        case Outcome::failed: return false;
        case Outcome::not_by_rename: ok = write_in_place(place, old, bytes, count); break;
    }
    if (ok) remove_stale_temporaries(place.dir);
    return ok;
}

bool create_new_file(const char* path, const uint8_t* bytes, size_t count) {
    if (path[0] == 0) return fail("no file name was given");
    char target[PATH_MAX];
    if (!resolve_links(path, target, false)) return false;
    Place place;
    if (!open_place(target, place)) return false;
    struct stat st;
    if (fstatat(place.dir, place.name, &st, AT_SYMLINK_NOFOLLOW) == 0) return fail("the name is taken already");

    // The contents are complete before the name appears: a new file of
    // this user's alone, linked under the name only once synced.
    char temporary[NAME_MAX + 1];
    int fd = -1;
    if (!create_temporary(place.dir, temporary, fd)) {
        if (errno == EACCES || errno == EPERM) fail("permission denied: you may not create files in the folder");
        return false;
    }
    bool ok = fill(fd, bytes, count);
    ok = (sys_close(fd) == 0 || fail_errno()) && ok;
    const int linked = ok ? sys_linkat(place.dir, temporary, place.dir, place.name) : -1;
    const int error = errno;
    if (!remove_temporary(place.dir, temporary)) {
        // The file is complete under its name all the same.
        if (linked == 0) return true;
        return false;
    }
    if (!ok) return false;
    if (linked == 0) {
        sync_directory(place.dir);
        return true;
    }
    switch (error) {
        case EEXIST: return fail("the name is taken already");
        case EPERM:
        case EOPNOTSUPP:
        case EMLINK:
            if (!create_directly(place, bytes, count)) return false;
            sync_directory(place.dir);
            return true;
        default: return fail(errno_reason(error));
    }
}

const char* file_failure_reason() { return failure; }

bool file_left_as_it_was() { return left != Left::changed; }

const char* file_left_note() {
    switch (left) {
        case Left::no_file: return "; nothing was written";
        case Left::old_file: return "; the old file is as it was";
        case Left::changed: break;
    }
    return "; the file has changed: it was being rewritten in place and may now be incomplete";
}

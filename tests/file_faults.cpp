// The file layer's system calls for the tests: the system's own, unless a
// fault is armed for the step.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "files_testing.h"
#include "platform/file_calls.h"

namespace {

// Puts a thin wrapper round each system call the file layer makes, so that a test can make one
// chosen step fail and can follow the calls. A test arms a fault through files_inject_fault; the
// wrapper for that step disarms it, sets errno and reports -1 in place of the system's result.
// Reads and writes go through stopped and counted, which add up the bytes moved so that a fault
// can strike at an exact offset. Real and injected results alike pass through watched, which tells
// the watcher after the step.
FileFault armed = FileFault::none;
size_t armed_after = 0;
size_t moved = 0;  // bytes written or read since the fault was armed
std::function<void(const char*)> watcher;

// Disarms before reporting, so a fault strikes once and a retry or clean-up that follows reaches
// the real system.
bool fires(FileFault step) {
    if (armed != step) return false;
    armed = FileFault::none;
    return true;
}

// How many bytes the next transfer may move before an armed fault stops it.
size_t allowed(FileFault step, size_t wanted) {
    if (armed != step) return wanted;
    // The comparison keeps the unsigned subtraction from wrapping. With armed_after 1000, moved
    // 600 and 1811 wanted, 400 bytes may still go.
    const size_t left = armed_after > moved ? armed_after - moved : 0;
    return left < wanted ? left : wanted;
}

template <typename T>
T watched(const char* call, T result) {
    if (watcher) {
        // The watcher may make calls of its own that change errno, and the caller must still see
        // the error of the watched call.
        const int error = errno;
        watcher(call);
        errno = error;
    }
    return result;
}

template <typename T>
T failed(const char* call, int error) {
    errno = error;
    return watched(call, T(-1));
}

// Cuts a transfer short where an armed fault stops it; true when the fault
// fires now, before any byte moves.
bool stopped(FileFault step, size_t& count) {
    const size_t n = allowed(step, count);
    // An empty transfer never fires the fault. With a fault after 5 bytes, a write of 1811 is
    // first cut to 5 and succeeds short; the caller's next write then finds 0 left and fails.
    if (count > 0 && n == 0) {
        armed = FileFault::none;
        return true;
    }
    count = n;
    return false;
}

ssize_t counted(FileFault step, const char* call, ssize_t done) {
    // Counts what the system really moved, which may be less than asked; errors and end of file
    // add nothing.
    if (done > 0 && armed == step) moved += size_t(done);
    return watched(call, done);
}

}  // namespace

void files_inject_fault(FileFault fault, size_t after) {
    armed = fault;
    armed_after = after;
    moved = 0;
}

void files_watch_calls(std::function<void(const char*)> watch) { watcher = std::move(watch); }

int sys_open(const char* path, int flags, mode_t mode) {
    // The flag is tested first, so that opening an existing file does not use up the fault.
    if ((flags & O_CREAT) && fires(FileFault::create)) return failed<int>("open", ENOSPC);
    return watched("open", open(path, flags, mode));
}

int sys_openat(int dir, const char* name, int flags, mode_t mode) {
    if ((flags & O_CREAT) && fires(FileFault::create)) return failed<int>("openat", ENOSPC);
    // Here armed_after counts names, not bytes: at 2, the next two creating opens each find their
    // name just taken, and the third goes undisturbed. With O_EXCL the real open then fails with
    // EEXIST.
    if ((flags & O_CREAT) && armed == FileFault::taken && armed_after > 0) {
        const int squatter = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (squatter >= 0) close(squatter);
        if (--armed_after == 0) armed = FileFault::none;
    }
    // Renames another file over the name just before it is opened for writing, so the caller gets
    // a different file from any it looked at earlier under that name.
    if (!(flags & O_CREAT) && (flags & O_ACCMODE) == O_WRONLY && fires(FileFault::swapped)) {
        const int theirs = openat(dir, ".theirs", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (theirs >= 0) {
            const bool written = write(theirs, "theirs", 6) == 6;
            close(theirs);
            if (written) renameat(dir, ".theirs", dir, name);
        }
    }
    return watched("openat", openat(dir, name, flags, mode));
}

ssize_t sys_read(int fd, void* buffer, size_t count) {
    if (stopped(FileFault::read, count)) return failed<ssize_t>("read", EIO);
    return counted(FileFault::read, "read", read(fd, buffer, count));
}

ssize_t sys_write(int fd, const void* bytes, size_t count) {
    if (stopped(FileFault::write, count)) return failed<ssize_t>("write", ENOSPC);
    return counted(FileFault::write, "write", write(fd, bytes, count));
}

int sys_fsync(int fd) {
    if (fires(FileFault::sync)) return failed<int>("fsync", EIO);
    return watched("fsync", fsync(fd));
}

int sys_ftruncate(int fd, off_t length) {
    if (fires(FileFault::truncate)) return failed<int>("ftruncate", EIO);
    return watched("ftruncate", ftruncate(fd, length));
}

int sys_fchown(int fd, uid_t owner, gid_t group) {
    if (fires(FileFault::chown)) return failed<int>("fchown", EPERM);
    // A fault in two steps: the refused fchown arms the unlink fault, so the next removal fails as
    // well.
    if (armed == FileFault::chown_then_unlink) {
        armed = FileFault::unlink;
        return failed<int>("fchown", EPERM);
    }
    return watched("fchown", fchown(fd, owner, group));
}

int sys_fchmod(int fd, mode_t mode) { return watched("fchmod", fchmod(fd, mode)); }

// The descriptor is closed even when the close reports a failure, as on a
// network file system that reports a lost write only then.
int sys_close(int fd) {
    const int result = close(fd);
    if (fires(FileFault::close)) return failed<int>("close", EIO);
    return watched("close", result);
}

int sys_renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (fires(FileFault::rename)) return failed<int>("renameat", EIO);
    return watched("renameat", renameat(from_dir, from, to_dir, to));
}

int sys_linkat(int from_dir, const char* from, int to_dir, const char* to) {
    // EPERM is what Linux reports for a file system without hard links.
    if (fires(FileFault::no_hard_links)) return failed<int>("linkat", EPERM);
    return watched("linkat", linkat(from_dir, from, to_dir, to, 0));
}

int sys_unlinkat(int dir, const char* name) {
    if (fires(FileFault::unlink)) return failed<int>("unlinkat", EIO);
    return watched("unlinkat", unlinkat(dir, name, 0));
}

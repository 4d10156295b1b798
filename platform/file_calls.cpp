// The file layer's system calls, as the system makes them.
#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

// The mode matters only when flags create a file, and the process umask still clears bits from it.
int sys_open(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int sys_openat(int dir, const char* name, int flags, mode_t mode) { return openat(dir, name, flags, mode); }
// One call may move fewer bytes than count, here and in sys_write; nothing at this level loops for
// the rest.
ssize_t sys_read(int fd, void* buffer, size_t count) { return read(fd, buffer, count); }
ssize_t sys_write(int fd, const void* bytes, size_t count) { return write(fd, bytes, count); }
int sys_fsync(int fd) { return fsync(fd); }
int sys_ftruncate(int fd, off_t length) { return ftruncate(fd, length); }
int sys_fchown(int fd, uid_t owner, gid_t group) { return fchown(fd, owner, group); }
int sys_fchmod(int fd, mode_t mode) { return fchmod(fd, mode); }
int sys_close(int fd) { return close(fd); }
int sys_renameat(int from_dir, const char* from, int to_dir, const char* to) {
    return renameat(from_dir, from, to_dir, to);
}
// Unlike sys_renameat, which replaces an existing `to`, this fails when `to` exists.
int sys_linkat(int from_dir, const char* from, int to_dir, const char* to) {
    return linkat(from_dir, from, to_dir, to, 0);
}
// Flag 0 removes a file's name; a directory would need AT_REMOVEDIR.
int sys_unlinkat(int dir, const char* name) { return unlinkat(dir, name, 0); }

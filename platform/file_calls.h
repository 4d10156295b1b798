// The system calls through which the POSIX file layer (files.cpp) reaches
// the disk, each with the system's own meaning. The programs link the plain
// versions (file_calls.cpp); the tests link versions that fail on demand, so
// that no switch for making a save fail ships in a program.
#pragma once

#include <sys/types.h>

#include <cstddef>

int sys_open(const char* path, int flags, mode_t mode = 0);
int sys_openat(int dir, const char* name, int flags, mode_t mode = 0);
ssize_t sys_read(int fd, void* buffer, size_t count);
ssize_t sys_write(int fd, const void* bytes, size_t count);
int sys_fsync(int fd);
int sys_ftruncate(int fd, off_t length);
int sys_fchown(int fd, uid_t owner, gid_t group);
int sys_fchmod(int fd, mode_t mode);
int sys_close(int fd);
int sys_renameat(int from_dir, const char* from, int to_dir, const char* to);
int sys_linkat(int from_dir, const char* from, int to_dir, const char* to);

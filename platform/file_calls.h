// The system calls through which the file layer (files.cpp on POSIX,
// files_windows.cpp on Windows) reaches the disk, each with the system's
// own meaning. The programs link the plain versions (file_calls.cpp,
// file_calls_windows.cpp); the tests link versions that fail on demand, so
// that no switch for making a save fail ships in a program.
#pragma once

#include <cstddef>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// CreateFileW for writing (CREATE_NEW) or reading (OPEN_EXISTING).
HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share, DWORD disposition);
BOOL win_write_file(HANDLE h, const void* bytes, DWORD count, DWORD* written);
BOOL win_read_file(HANDLE h, void* buffer, DWORD count, DWORD* got);
BOOL win_flush_file(HANDLE h);
BOOL win_close_file(HANDLE h);
BOOL win_move_file(const wchar_t* from, const wchar_t* to);
#else
#include <sys/types.h>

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
int sys_unlinkat(int dir, const char* name);
#endif

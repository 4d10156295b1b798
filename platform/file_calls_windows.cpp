// The Windows calls under the file layer, as the system makes them.
#include "platform/file_calls.h"

// Thin forwards to Win32 for plain synchronous file access; a failure's cause stays in
// GetLastError, which callers must read before another call changes it.
HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL win_write_file(HANDLE h, const void* bytes, DWORD count, DWORD* written) {
    return WriteFile(h, bytes, count, written, nullptr);
}

BOOL win_read_file(HANDLE h, void* buffer, DWORD count, DWORD* got) { return ReadFile(h, buffer, count, got, nullptr); }

BOOL win_flush_file(HANDLE h) { return FlushFileBuffers(h); }

BOOL win_close_file(HANDLE h) { return CloseHandle(h); }

// Write-through delays the return until the move is on disk. Without MOVEFILE_COPY_ALLOWED, a move
// to another volume fails.
BOOL win_move_file(const wchar_t* from, const wchar_t* to) {
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The Windows file layer's calls for the tests: the system's own, unless a
// fault is armed for the step.
#include <utility>

#include "files_testing.h"
#include "platform/file_calls.h"

namespace {

// Does for the Win32 file calls what a test needs to see them fail: each wrapper either passes its
// call on or, when its step is armed, sets the last error and returns the failure value. The armed
// fault, its byte limit and the running count are shared by all the wrappers, so one fault at a
// time can be pending. Both outcomes go through watched, which reports the call's name to the
// watcher if there is one.
FileFault armed = FileFault::none;
size_t armed_after = 0;
size_t moved = 0;  // bytes written or read since the fault was armed
std::function<void(const char*)> watcher;

// One shot: the fault is cleared as it fires, so later calls of the same kind go through.
bool fires(FileFault step) {
    if (armed != step) return false;
    armed = FileFault::none;
    return true;
}

template <typename T>
T watched(const char* call, T result) {
    if (watcher) {
        // Saved round the watcher, whose own system calls could replace the error that the caller
        // is about to read.
        const DWORD error = GetLastError();
        watcher(call);
        SetLastError(error);
    }
    return result;
}

// Cuts a transfer short where an armed fault stops it; true when the fault
// fires now, before any byte moves.
bool stopped(FileFault step, DWORD& count) {
    if (armed != step) return false;
    const size_t left = armed_after > moved ? armed_after - moved : 0;
    if (count > 0 && left == 0) {
        armed = FileFault::none;
        return true;
    }
    // The cast cannot lose bits, since left is below a DWORD here. With armed_after 10, moved 4
    // and count 20, the call is cut to 6 bytes.
    if (left < count) count = DWORD(left);
    return false;
}

BOOL counted(FileFault step, const char* call, BOOL ok, const DWORD* done) {
    // The byte count is read only after a call that succeeded.
    if (ok && armed == step) moved += *done;
    return watched(call, ok);
}

}  // namespace

// Starts the byte count afresh. A fault that no wrapper here checks, such as truncate, stays armed
// without effect until the next arming.
void files_inject_fault(FileFault fault, size_t after) {
    armed = fault;
    armed_after = after;
    moved = 0;
}

void files_watch_calls(std::function<void(const char*)> watch) { watcher = std::move(watch); }

HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share, DWORD disposition) {
    // Only CREATE_NEW counts as creating; opens with another disposition leave the fault armed.
    if (disposition == CREATE_NEW) {
        if (fires(FileFault::create)) {
            SetLastError(ERROR_DISK_FULL);
            return watched("CreateFileW", INVALID_HANDLE_VALUE);
        }
        if (armed == FileFault::taken && armed_after > 0) {
            // Takes the name first, so the real CREATE_NEW below fails because the file exists.
            // The handle is closed at once but the file stays; armed_after says how many creations
            // meet this.
            const HANDLE squatter = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (squatter != INVALID_HANDLE_VALUE) CloseHandle(squatter);
            if (--armed_after == 0) armed = FileFault::none;
        }
    }
    return watched("CreateFileW",
                   CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

BOOL win_write_file(HANDLE h, const void* bytes, DWORD count, DWORD* written) {
    if (stopped(FileFault::write, count)) {
        SetLastError(ERROR_DISK_FULL);
        return watched("WriteFile", FALSE);
    }
    return counted(FileFault::write, "WriteFile", WriteFile(h, bytes, count, written, nullptr), written);
}

BOOL win_read_file(HANDLE h, void* buffer, DWORD count, DWORD* got) {
    if (stopped(FileFault::read, count)) {
        SetLastError(ERROR_READ_FAULT);
        return watched("ReadFile", FALSE);
    }
    return counted(FileFault::read, "ReadFile", ReadFile(h, buffer, count, got, nullptr), got);
}

BOOL win_flush_file(HANDLE h) {
    if (fires(FileFault::sync)) {
        SetLastError(ERROR_WRITE_FAULT);
        return watched("FlushFileBuffers", FALSE);
    }
    return watched("FlushFileBuffers", FlushFileBuffers(h));
}

// The handle is closed even when the close reports a failure.
BOOL win_close_file(HANDLE h) {
    const BOOL ok = CloseHandle(h);
    // Tested after the real close, so an injected failure leaks no handle.
    if (fires(FileFault::close)) {
        SetLastError(ERROR_WRITE_FAULT);
        return watched("CloseHandle", FALSE);
    }
    return watched("CloseHandle", ok);
}

BOOL win_move_file(const wchar_t* from, const wchar_t* to) {
    if (fires(FileFault::rename)) {
        SetLastError(ERROR_WRITE_FAULT);
        return watched("MoveFileExW", FALSE);
    }
    // Replaces an existing target and returns only once the move has reached the disk. Without
    // MOVEFILE_COPY_ALLOWED, a move of a file to another volume fails instead of turning into a
    // copy.
    return watched("MoveFileExW", MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

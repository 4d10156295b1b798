// The file system on Windows. Names come in as UTF-8 and go to the wide
// calls. A save never truncates the old file: the new contents go to a
// new file in the same folder, which replaces the old one only once every
// byte is known to be on disk.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/files.h"
#include "platform/files_testing.h"

namespace {

// Long enough for any path the wide calls take without the \\?\ prefix.
constexpr int WIDE_PATH = MAX_PATH * 4;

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

bool widen(const char* path, wchar_t out[WIDE_PATH]) {
    if (path[0] == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, WIDE_PATH) > 0;
}

// The folder part of a path, with its separator: empty for a bare name.
void folder_of(const wchar_t* path, wchar_t out[WIDE_PATH]) {
    const wchar_t* cut = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'/' || *p == L'\\' || *p == L':') cut = p + 1;
    const size_t length = size_t(cut - path);
    std::memcpy(out, path, length * sizeof(wchar_t));
    out[length] = 0;
}

// Creates a new, empty file in the folder and returns it open for writing.
HANDLE create_temporary(const wchar_t* folder, wchar_t name[WIDE_PATH]) {
    static unsigned counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = (unsigned(GetCurrentProcessId()) * 2654435761u + ++counter * 40503u) & 0xFFFFFFu;
        const int n = std::swprintf(name, WIDE_PATH, L"%ls.siftsort-%06x", folder, tag);
        if (n < 0 || n >= WIDE_PATH) return INVALID_HANDLE_VALUE;
        if (fault_fires(FileFault::create)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        const HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t allowed = fault_limit(FileFault::write, done, count - done);
        if (allowed == 0) {
            armed_fault = FileFault::none;
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        if (allowed > 1u << 20) allowed = 1u << 20;
        DWORD written = 0;
        if (!WriteFile(h, bytes + done, DWORD(allowed), &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Writes, syncs and closes the file; false at the first step that fails.
bool write_and_close(HANDLE h, const uint8_t* bytes, size_t count) {
    bool ok = write_all(h, bytes, count);
    ok = ok && !fault_fires(FileFault::sync) && FlushFileBuffers(h);
    const DWORD error = GetLastError();
    const bool closed = CloseHandle(h) && !fault_fires(FileFault::close);
    if (!ok) SetLastError(error);
    return ok && closed;
}

// Keeps the reason across the clean-up after a failure.
void delete_keeping_error(const wchar_t* name) {
    const DWORD error = GetLastError();
    DeleteFileW(name);
    SetLastError(error);
}

}  // namespace

void files_inject_fault(FileFault fault, size_t after_bytes) {
    armed_fault = fault;
    fault_after = after_bytes;
}

bool file_exists(const char* path) {
    wchar_t wide[WIDE_PATH];
    return widen(path, wide) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

long read_file(const char* path, uint8_t* buffer, size_t capacity) {
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide)) return -1;
    // A folder cannot be opened this way; a device can, and is refused.
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        SetLastError(ERROR_INVALID_FUNCTION);
        return -1;
    }
    size_t done = 0;
    while (done < capacity) {
        size_t allowed = fault_limit(FileFault::read, done, capacity - done);
        if (allowed == 0) {
            armed_fault = FileFault::none;
            CloseHandle(h);
            SetLastError(ERROR_READ_FAULT);
            return -1;
        }
        if (allowed > 1u << 20) allowed = 1u << 20;
        DWORD got = 0;
        if (!ReadFile(h, buffer + done, DWORD(allowed), &got, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            SetLastError(error);
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    CloseHandle(h);
    return long(done);
}

bool create_new_file(const char* path, const uint8_t* bytes, size_t count) {
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide)) return false;
    const HANDLE h = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (write_and_close(h, bytes, count)) return true;
    delete_keeping_error(wide);
    return false;
}

const char* file_failure_reason() {
    static char reason[80];
    const DWORD error = GetLastError();
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "no such file or directory";
        case ERROR_ACCESS_DENIED: return "permission denied";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "file exists";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on device";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "the file is in use";
        case ERROR_WRITE_PROTECT: return "the disk is write-protected";
        case ERROR_INVALID_NAME:
        case ERROR_NO_UNICODE_TRANSLATION: return "invalid file name";
        case ERROR_INVALID_FUNCTION: return "not a regular file";
        default: break;
    }
    std::snprintf(reason, sizeof reason, "Windows error %lu", static_cast<unsigned long>(error));
    return reason;
}

bool replace_file(const char* path, const uint8_t* bytes, size_t count) {
    wchar_t target[WIDE_PATH];
    if (!widen(path, target)) return false;
    // Only a file is replaced, and not a read-only one: moving a new file
    // over it would get round what its owner set up.
    const DWORD attributes = GetFileAttributesW(target);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    wchar_t folder[WIDE_PATH];
    wchar_t temporary[WIDE_PATH];
    folder_of(target, folder);
    const HANDLE h = create_temporary(folder, temporary);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = write_and_close(h, bytes, count);
    ok = ok && !fault_fires(FileFault::rename) &&
         MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
        delete_keeping_error(temporary);
        return false;
    }
    return true;
}

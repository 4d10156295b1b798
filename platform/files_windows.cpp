// The file system on Windows. Names come in as UTF-8 and go to the wide
// calls. A save never truncates the old file: the new contents go to a
// new file in the same folder, which replaces the old one only once every
// byte is known to be on disk.
#define _CRT_RAND_S  // rand_s: numbers from the system's random source
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/file_calls.h"
#include "platform/files.h"

namespace {

// Long enough for any path the wide calls take without the \\?\ prefix.
constexpr int WIDE_PATH = MAX_PATH * 4;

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

// CON, NUL, COM1 and the other names Windows keeps for devices, in any
// folder and with any extension: writing "NUL.ss" would write to no file.
bool names_a_device(const wchar_t* path) {
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'/' || *p == L'\\' || *p == L':') base = p + 1;
    size_t length = 0;
    while (base[length] != 0 && base[length] != L'.' && base[length] != L' ') ++length;
    wchar_t upper[5] = {};
    if (length < 3 || length > 4) return false;
    for (size_t i = 0; i < length; ++i) upper[i] = std::towupper(base[i]);
    static const wchar_t* const KEPT[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const wchar_t* name : KEPT)
        if (std::wcscmp(upper, name) == 0) return true;
    return length == 4 && (std::wcsncmp(upper, L"COM", 3) == 0 || std::wcsncmp(upper, L"LPT", 3) == 0) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

// A name a file can be written under: not empty, UTF-8, and no device's.
bool widen_file_name(const char* path, wchar_t out[WIDE_PATH]) {
    if (!widen(path, out)) return false;
    if (!names_a_device(out)) return true;
    SetLastError(ERROR_BAD_DEV_TYPE);
    return false;
}

// Creates a new, empty file in the folder and returns it open for writing.
// Its name comes from the system's random source, so that nobody can take
// the names beforehand.
HANDLE create_temporary(const wchar_t* folder, wchar_t name[WIDE_PATH]) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned high = 0;
        unsigned low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0) {
            SetLastError(ERROR_GEN_FAILURE);
            return INVALID_HANDLE_VALUE;
        }
        const int n = std::swprintf(name, WIDE_PATH, L"%ls.siftsort-%08x%08x", folder, high, low);
        if (n < 0 || n >= WIDE_PATH) return INVALID_HANDLE_VALUE;
        const HANDLE h = win_create_file(name, GENERIC_WRITE, 0, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t allowed = count - done;
        if (allowed > 1u << 20) allowed = 1u << 20;
        DWORD written = 0;
        if (!win_write_file(h, bytes + done, DWORD(allowed), &written) || written == 0) return false;
        done += written;
    }
    return true;
}

// Writes, syncs and closes the file; false at the first step that fails.
bool write_and_close(HANDLE h, const uint8_t* bytes, size_t count) {
    bool ok = write_all(h, bytes, count);
    ok = ok && win_flush_file(h);
    const DWORD error = GetLastError();
    const bool closed = win_close_file(h);
    if (!ok) SetLastError(error);
    return ok && closed;
}

// Whether the last replace found a file under the name.
bool replaced_one = false;

// A file the clean-up after a failure could not remove, as UTF-8,
// for the reason to name; empty when there is none.
char left_behind[MAX_PATH * 3];

// Keeps the reason across the clean-up after a failure, and notes a file
// that could not be removed.
void delete_keeping_error(const wchar_t* name) {
    const DWORD error = GetLastError();
    if (!DeleteFileW(name)) {
        const wchar_t* base = name;
        for (const wchar_t* p = name; *p; ++p)
            if (*p == L'/' || *p == L'\\' || *p == L':') base = p + 1;
        if (WideCharToMultiByte(CP_UTF8, 0, base, -1, left_behind, sizeof left_behind, nullptr, nullptr) <= 0)
            std::snprintf(left_behind, sizeof left_behind, "?");
    }
    SetLastError(error);
}

}  // namespace

bool file_exists(const char* path) {
    wchar_t wide[WIDE_PATH];
    return widen(path, wide) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

long read_file(const char* path, uint8_t* buffer, size_t capacity) {
    left_behind[0] = 0;
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide)) return -1;
    // A folder cannot be opened this way; a device can, and is refused.
    const HANDLE h = win_create_file(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        SetLastError(ERROR_INVALID_FUNCTION);
        return -1;
    }
    size_t done = 0;
    while (done < capacity) {
        size_t allowed = capacity - done;
        if (allowed > 1u << 20) allowed = 1u << 20;
        DWORD got = 0;
        if (!win_read_file(h, buffer + done, DWORD(allowed), &got)) {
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
    left_behind[0] = 0;
    wchar_t wide[WIDE_PATH];
    if (!widen_file_name(path, wide)) return false;
    const HANDLE h = win_create_file(wide, GENERIC_WRITE, 0, CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (write_and_close(h, bytes, count)) return true;
    delete_keeping_error(wide);
    return false;
}

namespace {

const char* error_reason(DWORD error) {
    static char reason[80];
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "no such file or directory";
        case ERROR_ACCESS_DENIED: return "permission denied";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "file exists";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "the disk is full";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "the file is in use";
        case ERROR_WRITE_PROTECT: return "the disk is write-protected";
        case ERROR_INVALID_NAME:
        case ERROR_NO_UNICODE_TRANSLATION: return "invalid file name";
        case ERROR_INVALID_FUNCTION: return "not a regular file";
        case ERROR_BAD_DEV_TYPE: return "the name is a device's, such as NUL or CON, not a file's";
        default: break;
    }
    std::snprintf(reason, sizeof reason, "Windows error %lu", static_cast<unsigned long>(error));
    return reason;
}

}  // namespace

const char* file_failure_reason() {
    const char* reason = error_reason(GetLastError());
    if (left_behind[0] == 0) return reason;
    static char both[80 + sizeof left_behind + 64];
    std::snprintf(both, sizeof both, "%s; and the part-written file %s could not be removed", reason, left_behind);
    return both;
}

bool replace_file(const char* path, const uint8_t* bytes, size_t count) {
    left_behind[0] = 0;
    replaced_one = false;
    wchar_t target[WIDE_PATH];
    if (!widen_file_name(path, target)) return false;
    // Only a file is replaced, and not a read-only one: moving a new file
    // over it would get round what its owner set up.
    const DWORD attributes = GetFileAttributesW(target);
    replaced_one = attributes != INVALID_FILE_ATTRIBUTES;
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
    ok = ok && win_move_file(temporary, target);
    if (!ok) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
        delete_keeping_error(temporary);
        return false;
    }
    return true;
}

// Windows saves by rename alone: a failure leaves the old file as it was.
bool file_left_as_it_was() { return true; }

const char* file_left_note() { return replaced_one ? "; the old file is as it was" : "; nothing was written"; }

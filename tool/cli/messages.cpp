/*
 * Words the tool's error messages and keeps the path of the last file noted as written. Paths pass
 * through shown, which escapes them, and quoted_path, which cuts and quotes them, before they join
 * a message; fail then prints it and hands back the exit status, so a command can return its
 * result directly. The file type wording serves both not_a_file, which looks at a path without
 * reading it, and unreadable_reason, asked after a read failed.
 */
#include "tool/cli/messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/shown_text.h"

// Windows has neither sockets nor block devices among its file types.
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif
#ifndef S_ISBLK
#define S_ISBLK(mode) false
#endif

namespace {

// Far more than a real path: one of a million bytes is named by its start.
constexpr size_t SHOWN_PATH_BYTES = 1024;

std::string type_reason(mode_t mode, const char* what) {
    // This text stands without "not ...", and check_page_target compares with it exactly to choose
    // its advice, so the two must change together.
    if (S_ISDIR(mode)) return "it is a directory";
    const char* kind = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode)           ? "a device"
                                                                    : "not a regular file";
    return std::string("it is ") + kind + ", not " + what;
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    char piece[256];
    while (!text.empty()) {
        const size_t used = show_text(text, piece, sizeof piece);
        out += piece;
        text.remove_prefix(used);
    }
    return out;
}

std::string quoted_path(std::string_view path) {
    std::string text(1, '\'');
    // The limit counts raw bytes before escaping, so the shown text can be longer; a path of 1024
    // bytes passes whole, one of 1025 loses its last byte and gains the dots.
    text += shown(path.substr(0, SHOWN_PATH_BYTES));
    if (path.size() > SHOWN_PATH_BYTES) text += "...";
    text += '\'';
    return text;
}

std::string not_a_file(const std::string& path, const char* what) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return type_reason(st.st_mode, what);
}

std::string unreadable_reason(const std::string& path, const char* what) {
    // Taken before stat and access, which may change errno, and returned only when neither of them
    // explains the failure.
    const std::string read_failure = file_failure_reason();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == EACCES) return "permission denied";
        if (errno == ENOENT) return "it is a symbolic link to a file that does not exist";
        return std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return type_reason(st.st_mode, what);
    if (access(path.c_str(), R_OK) != 0 && errno == EACCES) return "permission denied";
    return read_failure;
}

namespace {
std::string written_path;
}

void note_file_written(const std::string& path) { written_path = path; }

const std::string& file_written() { return written_path; }

std::string cannot_replace(const std::string& path) {
    return "cannot write " + quoted_path(path) + ": " + file_failure_reason() + file_left_note();
}

int fail(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << '\n';
    return FAILURE;
}

std::string existing_file_refusal(const std::string& path, bool force) {
    if (force || !file_exists(path.c_str())) return "";
    return quoted_path(path) + " already exists; give --force to replace it, or choose another name";
}

#include "tool/cli/messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

// Windows has neither sockets nor block devices among its file types.
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif
#ifndef S_ISBLK
#define S_ISBLK(mode) false
#endif

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t utf8_length(std::string_view text, size_t i) {
    const uint8_t b = uint8_t(text[i]);
    size_t length;
    uint32_t u;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) { length = 2; u = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { length = 3; u = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { length = 4; u = b & 0x07; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t c = uint8_t(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        u = (u << 6) | (c & 0x3F);
    }
    const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
    if (overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    // C1 controls, U+0080 to U+009F, act on terminals as their bytes do.
    if (u >= 0x80 && u < 0xA0) return 0;
    return length;
}

void append_escaped(std::string& out, uint8_t byte) {
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02x", unsigned(byte));
    out += code;
}

std::string type_reason(mode_t mode, const char* what) {
    if (S_ISDIR(mode)) return "it is a directory";
    const char* kind = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode)           ? "a device"
                                                                    : "not a regular file";
    return std::string("it is ") + kind + ", not " + what;
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        const size_t length = utf8_length(text, i);
        if (length == 0) {
            // A C1 control arrives as two bytes; both are shown.
            const bool c1 = b == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) < 0xA0 &&
                            uint8_t(text[i + 1]) >= 0x80;
            const size_t bytes = c1 ? 2 : 1;
            for (size_t k = 0; k < bytes; ++k) append_escaped(out, uint8_t(text[i + k]));
            i += bytes;
        } else if (b < 0x20 || b == 0x7F) {
            append_escaped(out, b);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string quoted_path(std::string_view path) {
    std::string text(1, '\'');
    text += shown(path);
    text += '\'';
    return text;
}

std::string not_a_file(const std::string& path, const char* what) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return type_reason(st.st_mode, what);
}

std::string unreadable_reason(const std::string& path, const char* what) {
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

int fail(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << '\n';
    return FAILURE;
}

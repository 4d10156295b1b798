// Text from outside shown in a message: nothing in it acts on a terminal
// or turns the line round, and pieces end on whole characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/shown_text.h"

namespace {

std::string shown_whole(std::string_view text, size_t piece = 64) {
    std::string out;
    std::string buffer(piece, '\0');
    while (!text.empty()) {
        const size_t used = show_text(text, buffer.data(), buffer.size());
        EXPECT_GT(used, 0u);
        if (used == 0) break;
        out += buffer.c_str();
        text.remove_prefix(used);
    }
    return out;
}

TEST(ShownText, ControlsAndLineTurnersAreShownAsCodes) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plan.ss", "plan.ss"},
        {"letters beyond ASCII", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a title sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a line break and DEL", "a\nb\x7f", "a\\x0ab\\x7f"},
        {"a C1 control", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
        {"the first and last C1 controls, and the letter after them", "\xc2\x80\xc2\x9f\xc2\xa0",
         "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
        {"bytes that are not UTF-8", "\xff\xc3(\xe2\x82", "\\xff\\xc3(\\xe2\\x82"},
        {"an overlong form and a surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"the override and its kin", "\xe2\x80\xae\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\u202e\\u202a\\u202b\\u202c\\u202d"},
        {"the isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
        {"the marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
        {"the separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.out, shown_whole(c.in));
        // In the smallest pieces that hold a character, the same.
        EXPECT_EQ(c.out, shown_whole(c.in, SHOWN_CHARACTER_ROOM + 1));
    }
}

TEST(ShownText, APieceEndsOnAWholeCharacter) {
    char out[12];
    // A character is taken only where the longest code would still fit:
    // the euro sign waits for the next piece, never split.
    EXPECT_EQ(4u, show_text("abcd\xe2\x82\xac", out, sizeof out));
    EXPECT_EQ(std::string("abcd"), out);
    EXPECT_EQ(3u, show_text("\xe2\x82\xac", out, sizeof out));
    EXPECT_EQ(std::string("\xe2\x82\xac"), out);
    EXPECT_EQ(0u, show_text("abc", out, SHOWN_CHARACTER_ROOM));
    EXPECT_EQ(std::string(""), out);
}

}  // namespace

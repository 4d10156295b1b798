// UTF-8 as every reader takes it: the whole-text decoder, the byte-at-a-time
// pieces the key decoder is built on, the encoder, and the file name taken
// from the command line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "support.h"

namespace {

// Both decoding tests run over these rows. A length of 0 marks bytes that must be refused, and
// code_point is then not compared.
struct DecodeCase {
    const char* what;
    // A view with its own size, because a row may hold a NUL: made from a plain literal it would
    // end at the first zero byte.
    std::string_view bytes;
    size_t length;  // 0: no character
    char32_t code_point;
};

const DecodeCase DECODE_CASES[] = {
    {"ASCII", "a", 1, U'a'},
    {"NUL is a character", std::string_view("\0", 1), 1, 0},
    {"DEL", "\x7f", 1, 0x7F},
    {"smallest of two bytes", "\xc2\x80", 2, 0x80},
    {"e acute", "\xc3\xa9", 2, 0xE9},
    {"largest of two bytes", "\xdf\xbf", 2, 0x7FF},
    {"smallest of three bytes", "\xe0\xa0\x80", 3, 0x800},
    {"euro sign", "\xe2\x82\xac", 3, 0x20AC},
    {"right-to-left override", "\xe2\x80\xae", 3, 0x202E},
    {"last before the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
    {"first after the surrogates", "\xee\x80\x80", 3, 0xE000},
    {"largest of three bytes", "\xef\xbf\xbf", 3, 0xFFFF},
    {"smallest of four bytes", "\xf0\x90\x80\x80", 4, 0x10000},
    {"emoji", "\xf0\x9f\x98\x80", 4, 0x1F600},
    {"last code point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
    {"only the first character is read", "\xc3\xa9z", 2, 0xE9},
    {"empty", "", 0, 0},
    {"stray continuation byte", "\x80", 0, 0},
    {"lead byte alone", "\xc3", 0, 0},
    {"cut short in three", "\xe2\x82", 0, 0},
    {"cut short in four", "\xf0\x9f\x98", 0, 0},
    {"lead byte before ASCII", "\xc3" "a", 0, 0},
    {"overlong NUL", "\xc0\x80", 0, 0},
    {"overlong slash", "\xc0\xaf", 0, 0},
    {"overlong of two bytes", "\xc1\xbf", 0, 0},
    {"overlong of three bytes", "\xe0\x80\x80", 0, 0},
    {"overlong slash in three", "\xe0\x80\xaf", 0, 0},
    {"overlong of four bytes", "\xf0\x8f\xbf\xbf", 0, 0},
    {"first surrogate", "\xed\xa0\x80", 0, 0},
    {"last surrogate", "\xed\xbf\xbf", 0, 0},
    {"past the last code point", "\xf4\x90\x80\x80", 0, 0},
    {"lead byte of five", "\xf8\x88\x80\x80\x80", 0, 0},
    {"FF", "\xff", 0, 0},
};

TEST(Utf8, DecodeTakesOnlyWellFormedCharacters) {
    for (const DecodeCase& c : DECODE_CASES) {
        SCOPED_TRACE(c.what);
        // 0xDEAD lies among the surrogates, so no row expects it: a decoder that returns a length
        // but leaves u unset fails the comparison below.
        char32_t u = 0xDEAD;
        EXPECT_EQ(c.length, utf8_decode(c.bytes, u));
        if (c.length > 0) {
            EXPECT_EQ(c.code_point, u);
        }
    }
}

// The key decoder reads a byte at a time with utf8_lead, utf8_continuation
// and utf8_well_formed: fed the same bytes, they agree with utf8_decode.
TEST(Utf8, ByteAtATimeAgreesWithTheWholeText) {
    for (const DecodeCase& c : DECODE_CASES) {
        SCOPED_TRACE(c.what);
        // Empty input has no first byte to read, and a byte below 0x80 is a whole character
        // without a lead byte, so neither is given to utf8_lead.
        if (c.bytes.empty() || uint8_t(c.bytes[0]) < 0x80) continue;
        char32_t u = 0;
        const int length = utf8_lead(uint8_t(c.bytes[0]), u);
        // Settled before the loop so that it stays within the bytes of the row: "\xe2\x82"
        // announces three bytes but has two, and is refused here.
        bool whole = length > 0 && size_t(length) <= c.bytes.size();
        for (int k = 1; whole && k < length; ++k) {
            const uint8_t byte = uint8_t(c.bytes[size_t(k)]);
            whole = utf8_continuation(byte);
            // Each continuation byte brings six bits: for "\xc3\xa9" the lead byte leaves 0x03,
            // and (0x03 << 6) | 0x29 gives 0xE9.
            u = (u << 6) | (byte & 0x3F);
        }
        // Bytes of the right shape can still be wrong, which shows only in the finished value:
        // "\xe0\x80\xaf" comes to 0x2F, too small for three bytes, and "\xed\xa0\x80" to 0xD800, a
        // surrogate.
        const bool taken = whole && utf8_well_formed(u, length);
        EXPECT_EQ(c.length > 0, taken);
        if (taken) {
            EXPECT_EQ(c.length, size_t(length));
            EXPECT_EQ(c.code_point, u);
        }
    }
}

TEST(Utf8, EncodeGivesTheShortestFormAndDecodesBack) {
    // The values include both sides of each change of length, such as 0x7FF and 0x800, and both
    // edges of the surrogate gap.
    for (const char32_t u : {char32_t(0), char32_t(0x41), char32_t(0x7F), char32_t(0x80), char32_t(0xE9),
                             char32_t(0x7FF), char32_t(0x800), char32_t(0x2588), char32_t(0xD7FF),
                             char32_t(0xE000), char32_t(0xFFFD), char32_t(0xFFFF), char32_t(0x10000),
                             char32_t(0x1F600), char32_t(0x10FFFF)}) {
        SCOPED_TRACE(unsigned(u));
        // Room for the longest form but not for a NUL after it, so the views and strings below are
        // given their length.
        char bytes[4];
        const size_t length = utf8_encode(u, bytes);
        EXPECT_EQ(u < 0x80 ? 1u : u < 0x800 ? 2u : u < 0x10000 ? 3u : 4u, length);
        char32_t back = 0;
        EXPECT_EQ(length, utf8_decode(std::string_view(bytes, length), back));
        EXPECT_EQ(u, back);
    }
    // Decoding back would miss a mistake that encoder and decoder share, so one character is
    // compared with fixed bytes. The ASSERT ends the test before unwritten bytes could be read.
    char bytes[4];
    ASSERT_EQ(3u, utf8_encode(0x20AC, bytes));
    EXPECT_EQ("\xe2\x82\xac", std::string(bytes, 3));
}

// The file name from the command line is read by the same rules: an
// overlong slash may not pass for a folder's separator.
TEST(Utf8, FileNameFromTheCommandLine) {
    struct Case {
        const char* path;
        bool taken;
        const char* field;  // as the field holds it, blanks trimmed
    };
    // The literals are split after \xaf because a following b would be read as another hex digit.
    // The euro sign is refused although its bytes are well formed, while the e acute is held as
    // the single byte 0x82.
    for (const Case& c : {Case{"plan.ss", true, "plan.ss"}, Case{"caf\xc3\xa9.ss", true, "caf\x82.ss"},
                          Case{"a\xc0\xaf" "b.ss", false, ""}, Case{"a\xe0\x80\xaf" "b.ss", false, ""},
                          Case{"x\xed\xa0\x80.ss", false, ""}, Case{"cut\xc3", false, ""},
                          Case{"\xe2\x82\xac.ss", false, ""}}) {
        SCOPED_TRACE(c.path);
        // With the state reset for each case, a name taken earlier cannot linger in the field
        // where a refused one must leave it blank.
        start_fresh();
        EXPECT_EQ(c.taken, set_file_name(c.path));
        EXPECT_EQ(c.field, trimmed(file_name));
    }
}

}  // namespace

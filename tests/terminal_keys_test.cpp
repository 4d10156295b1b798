// The terminal's key decoding and attribute looks, without a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"

namespace {

// Keys as short text, so that a failing case shows what came out:
// "c:41" a character byte, "x:48" an extended key, "INT", "SUSP".
std::string describe(const DecodedKey& k) {
    char text[8];
    switch (k.kind) {
        case KeyKind::CHAR: std::snprintf(text, sizeof text, "c:%02X", k.code); return text;
        case KeyKind::EXTENDED: std::snprintf(text, sizeof text, "x:%02X", k.code); return text;
        case KeyKind::INTERRUPT: return "INT";
        case KeyKind::SUSPEND: return "SUSP";
        case KeyKind::NONE: return "NONE";
    }
    return "?";
}

// Feeds each chunk, then lets the wait run out, as when no further byte
// arrives in time.
std::string decode(std::initializer_list<std::string> chunks, bool utf8 = true) {
    KeyDecoder d;
    key_decoder_reset(d, utf8);
    std::string keys;
    auto add = [&keys](const DecodedKey& k) {
        if (!keys.empty()) keys += ' ';
        keys += describe(k);
    };
    for (const std::string& chunk : chunks) {
        for (char c : chunk) {
            DecodedKey out[2];
            const int n = key_decoder_feed(d, uint8_t(c), out);
            for (int i = 0; i < n; ++i) add(out[i]);
        }
        const DecodedKey k = key_decoder_timeout(d);
        if (k.kind != KeyKind::NONE) add(k);
    }
    return keys;
}

struct KeyCase {
    const char* what;
    std::initializer_list<std::string> chunks;
    const char* keys;
};

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    const KeyCase cases[] = {
        {"letter", {"a"}, "c:61"},
        {"CR is Enter", {"\r"}, "c:0D"},
        {"LF is Enter", {"\n"}, "c:0D"},
        {"keypad Enter", {"\x1bOM"}, "c:0D"},
        {"DEL is Backspace", {"\x7f"}, "c:08"},
        {"BS is Backspace", {"\b"}, "c:08"},
        {"lone Esc once the wait runs out", {"\x1b"}, "c:1B"},
        {"cursor keys, normal form", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, "x:48 x:50 x:4B x:4D"},
        {"cursor keys, keypad form", {"\x1bOA\x1bOB\x1bOD\x1bOC"}, "x:48 x:50 x:4B x:4D"},
        {"modifiers keep the key", {"\x1b[1;5A\x1b[1;2D\x1b[3;5~"}, "x:48 x:4B x:53"},
        {"Insert, Delete, PgUp, PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, "x:52 x:53 x:49 x:51"},
        {"Home and End, every form",
         {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
         "x:47 x:4F x:47 x:4F x:47 x:4F x:47 x:4F"},
        {"F1 to F4 in SS3 form", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, "x:3B x:3C x:3D x:3E"},
        {"F5 to F12",
         {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
         "x:3F x:40 x:41 x:42 x:43 x:44 x:85 x:86"},
        {"rxvt F1, shifted xterm F1", {"\x1b[11~\x1b[1;2P"}, "x:3B x:3B"},
        {"Linux console F1 and F5", {"\x1b[[A\x1b[[E"}, "x:3B x:3F"},
        {"keypad digits and signs", {"\x1bOp\x1bOy\x1bOk\x1bOm"}, "c:30 c:39 c:2B c:2D"},
        {"e acute", {"\xc3\xa9"}, "c:82"},
        {"n tilde", {"\xc3\xb1"}, "c:A4"},
        {"A umlaut", {"\xc3\x84"}, "c:8E"},
        {"full block", {"\xe2\x96\x88"}, "c:DB"},
        {"smiley has its own byte", {"\xe2\x98\xba"}, "c:01"},
        {"no-break space", {"\xc2\xa0"}, "c:FF"},
        {"euro sign has none", {"\xe2\x82\xac" "b"}, "c:62"},
        {"emoji has none", {"\xf0\x9f\x98\x80" "b"}, "c:62"},
        {"stray continuation byte", {"\x80" "b"}, "c:62"},
        {"overlong forms", {"\xc0\x80\xe0\x80\x80" "b"}, "c:62"},
        {"encoded surrogate", {"\xed\xa0\x80" "b"}, "c:62"},
        {"broken character keeps the next key", {"\xc3" "a"}, "c:61"},
        {"unknown sequence swallowed whole", {"\x1b[99~x"}, "c:78"},
        {"terminal reports swallowed", {"\x1b[?1;2c\x1b[<0;10;5M\x1b[I\x1b[O"}, ""},
        {"pasted text inside bracket marks", {"\x1b[200~ab\x1b[201~"}, "c:61 c:62"},
        {"late cursor position reports, shifted F3", {"\x1b[5;3R\x1b[24;80R\x1b[1;2R"}, "x:3D"},
        {"back-tab and unknown SS3", {"\x1b[Z\x1bOZ"}, ""},
        {"Esc, then a letter after the wait", {"\x1b", "x"}, "c:1B c:78"},
        {"Esc twice, each after the wait", {"\x1b", "\x1b"}, "c:1B c:1B"},
        {"Esc, then a cursor key after the wait", {"\x1b", "\x1b[A"}, "c:1B x:48"},
        {"sequence cut short is dropped", {"\x1b[", "A"}, "c:41"},
        {"SS3 cut short is dropped", {"\x1bO", "A"}, "c:41"},
        {"character cut short is dropped", {"\xc3", "a"}, "c:61"},
        {"Ctrl-N and Ctrl-O are Insert, Ctrl-F is F10", {"\x0e\x0f\x06"}, "x:52 x:52 x:44"},
        {"Ctrl-C", {"\x03"}, "INT"},
        {"Ctrl-C inside a sequence still counts", {"\x1b[1\x03"}, "INT"},
        {"Ctrl-Z", {"\x1a"}, "SUSP"},
        {"Ctrl-C after Esc still counts", {"\x1b\x03"}, "INT"},
        {"Tab and other control keys are their bytes; Ctrl-@ is nothing",
         {std::string("\t\x01\x00\x1c\x1f", 5)},
         "c:09 c:01 c:1C c:1F"},
    };
    for (const KeyCase& t : cases) EXPECT_EQ(t.keys, decode(t.chunks)) << t.what;
}

// Alt and a key, as kitty, foot and alacritty send it: ESC and the key's
// bytes at once. The chord means nothing, and nothing of it leaks: not the
// Esc (which would cancel an edit), not the letter.
TEST(KeyDecoder, AltChordsAreIgnoredWhole) {
    const KeyCase cases[] = {
        {"Alt-b", {"\x1b" "b"}, ""},
        {"Alt-b, then b", {"\x1b" "bb"}, "c:62"},
        {"Alt-Shift-B, Alt-1, Alt-space", {"\x1b" "B\x1b" "1\x1b "}, ""},
        {"Alt-Enter, Alt-Backspace, Alt-Tab", {"\x1b\r\x1b\x7f\x1b\t"}, ""},
        {"Alt-e acute goes whole", {"\x1b\xc3\xa9" "z"}, "c:7A"},
        {"Alt-euro sign goes whole", {"\x1b\xe2\x82\xac" "z"}, "c:7A"},
        {"Alt-Esc", {"\x1b\x1b"}, ""},
        {"Alt-Up in rxvt's form", {"\x1b\x1b[A" "z"}, "c:7A"},
        {"Alt-F1 in rxvt's form", {"\x1b\x1bOP" "z"}, "c:7A"},
        {"xterm's Alt-Up is Up, as any modified cursor key", {"\x1b[1;3A" "z"}, "x:48 c:7A"},
        {"a lone Esc is still Esc", {"\x1b"}, "c:1B"},
        {"Esc between letters typed apart", {"a", "\x1b", "b"}, "c:61 c:1B c:62"},
    };
    for (const KeyCase& t : cases) EXPECT_EQ(t.keys, decode(t.chunks)) << t.what;
    EXPECT_EQ("", decode({"\x1b\xe9"}, false)) << "Alt-e acute without UTF-8";
}

// A previous program may leave mouse and focus reporting on: a click, a
// wheel notch or leaving the window must not type anything.
TEST(KeyDecoder, MouseAndFocusReportsAreSwallowedWhole) {
    const KeyCase cases[] = {
        {"click and release, old form", {"\x1b[M F.\x1b[M#F."}, ""},
        {"wheel up and down, old form", {"\x1b[M`F.\x1b[MaF."}, ""},
        {"old form far right and down", {"\x1b[M \xff\xff" "z"}, "c:7A"},
        {"old form, then a key at once", {"\x1b[M F.x"}, "c:78"},
        {"SGR form press and release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, ""},
        {"SGR form wheel, large coordinates", {"\x1b[<64;250;120M\x1b[<65;1;1M"}, ""},
        {"urxvt form", {"\x1b[32;10;5M"}, ""},
        {"urxvt form, then keys at once", {"\x1b[32;10;5Mabc"}, "c:61 c:62 c:63"},
        {"Ctrl-C inside an old-form report", {"\x1b[M\x03", "\x1b[M \x03", "\x1b[M F\x03"}, "INT INT INT"},
        {"focus in and out", {"\x1b[I\x1b[O"}, ""},
        {"mouse report cut short is dropped", {"\x1b[M ", "x"}, "c:78"},
    };
    for (const KeyCase& t : cases) EXPECT_EQ(t.keys, decode(t.chunks)) << t.what;
}

TEST(KeyDecoder, PrintableAsciiIsItself) {
    for (int c = 0x20; c < 0x7F; ++c) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "c:%02X", c);
        EXPECT_EQ(expected, decode({std::string(1, char(c))})) << c;
    }
}

TEST(KeyDecoder, WithoutUtf8EachHighByteIsLatin1) {
    EXPECT_EQ("c:82 c:A4 c:8E", decode({"\xe9\xf1\xc4"}, false));
    EXPECT_EQ("", decode({"\xa4"}, false));  // the currency sign has no byte
}

TEST(KeyDecoder, WaitsBrieflyForWhatFollowsEscAndLongerInsideASequence) {
    KeyDecoder d;
    key_decoder_reset(d, true);
    DecodedKey out[2];
    EXPECT_EQ(0, key_decoder_wait_ms(d));
    key_decoder_feed(d, 0x1b, out);
    EXPECT_EQ(ESCAPE_WAIT_MS, key_decoder_wait_ms(d));
    EXPECT_LE(ESCAPE_WAIT_MS, 25);
    key_decoder_feed(d, '[', out);
    EXPECT_EQ(SEQUENCE_WAIT_MS, key_decoder_wait_ms(d));
    EXPECT_EQ(1, key_decoder_feed(d, 'A', out));
    EXPECT_EQ(0, key_decoder_wait_ms(d));
    key_decoder_feed(d, 0xc3, out);
    EXPECT_EQ(SEQUENCE_WAIT_MS, key_decoder_wait_ms(d));
}

// --- Attribute looks ---------------------------------------------------------

struct StyleCase {
    uint8_t attribute;
    Palette palette;
    int fg;  // terminal colour numbers; -1 for the terminal's own colours
    int bg;
    uint8_t flags;
};

TEST(CellStyle, AttributesShowAsPcColours) {
    constexpr uint8_t BOLD = STYLE_BOLD, BLINK = STYLE_BLINK, UNDER = STYLE_UNDERLINE,
                      REV = STYLE_REVERSE, HIDDEN = STYLE_HIDDEN;
    const Palette P16 = Palette::COLOURS_16, P8 = Palette::COLOURS_8, MONO = Palette::MONO;
    const StyleCase cases[] = {
        // Bright white on blue, red on light grey, bright white on cyan.
        {0x1F, P16, 15, 4, 0},
        {0x74, P16, 1, 7, 0},
        {0x3F, P16, 15, 6, 0},
        {0x07, P16, 7, 0, 0},
        {0x62, P16, 2, 3, 0},  // green on brown
        {0x5D, P16, 13, 5, 0},  // light magenta on magenta
        {0x08, P16, 8, 0, 0},  // dark grey
        {0x9F, P16, 15, 4, BLINK},
        {0x00, P16, 7, 0, HIDDEN},
        // With 8 colours bright is bold.
        {0x1F, P8, 7, 4, BOLD},
        {0x74, P8, 1, 7, 0},
        {0x0C, P8, 1, 0, BOLD},
        {0xCE, P8, 3, 1, BOLD | BLINK},
        {0x00, P8, 7, 0, HIDDEN},
        {0x08, P8, 7, 0, 0},
        // As on a monochrome display.
        {0x07, MONO, -1, -1, 0},
        {0x70, MONO, -1, -1, REV},
        {0x0F, MONO, -1, -1, BOLD},
        {0x01, MONO, -1, -1, UNDER},
        {0x09, MONO, -1, -1, UNDER | BOLD},
        {0x00, MONO, -1, -1, HIDDEN},
        {0x87, MONO, -1, -1, BLINK},
        {0x78, MONO, -1, -1, REV | BOLD},
        {0x1F, MONO, -1, -1, REV | BOLD},
    };
    for (const StyleCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(t.attribute) << " palette "
                                        << int(t.palette));
        const CellStyle s = cell_style(t.attribute, t.palette);
        EXPECT_EQ(t.flags, s.flags);
        if (t.fg < 0) {
            EXPECT_EQ(0, s.pair);
            continue;
        }
        ASSERT_GT(s.pair, 0);
        ASSERT_LT(s.pair, palette_pairs(t.palette));
        const PairColours c = pair_colours(t.palette, s.pair);
        EXPECT_EQ(t.fg, c.fg);
        EXPECT_EQ(t.bg, c.bg);
    }
}

TEST(CellStyle, PaletteEntriesAreXtermsCubeAndGreys) {
    const std::pair<int, uint32_t> cases[] = {
        {16, 0x000000}, {21, 0x0000FF}, {46, 0x00FF00}, {196, 0xFF0000}, {231, 0xFFFFFF},
        {59, 0x5F5F5F}, {145, 0xAFAFAF}, {232, 0x080808}, {244, 0x808080}, {255, 0xEEEEEE},
    };
    for (const auto& [entry, rgb] : cases) EXPECT_EQ(rgb, palette_entry_rgb(entry)) << entry;
}

// Worked out by hand: each channel to the nearest cube level (00 5F 87 AF
// D7 FF), unless a grey (08 to EE in steps of 10) comes nearer.
TEST(CellStyle, PcColoursAsTheNearestPaletteEntries) {
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(expected[pc], nearest_palette_entry(PC_RGB[pc])) << "PC colour " << pc;
    EXPECT_EQ(232, nearest_palette_entry(0x0A0A0A));  // the darkest grey, not the cube's black
    EXPECT_EQ(231, nearest_palette_entry(0xF8F8F8));  // the cube's white, past the last grey
}

TEST(CellStyle, ThemeProofPalettesDrawThePcsOwnColours) {
    struct Case {
        uint8_t attribute;
        Palette palette;
        int32_t fg, bg;
        uint8_t flags;
    };
    const Case cases[] = {
        {0x1F, Palette::COLOURS_256, 231, 19, 0},  // bright white on blue
        {0x74, Palette::COLOURS_256, 124, 248, 0},  // red on light grey
        {0x62, Palette::COLOURS_256, 34, 130, 0},  // green on brown
        {0x08, Palette::COLOURS_256, 240, 16, 0},  // dark grey on black
        {0xCE, Palette::COLOURS_256, 227, 124, STYLE_BLINK},
        {0x00, Palette::COLOURS_256, 248, 16, STYLE_HIDDEN},
        {0x1F, Palette::DIRECT, 0xFFFFFF, 0x0000AA, 0},
        {0x6D, Palette::DIRECT, 0xFF55FF, 0xAA5500, 0},
        // Direct colour numbers below 8 are the themed colours 0 to 7.
        {0x07, Palette::DIRECT, 0xAAAAAA, 0x010101, 0},
        {0x70, Palette::DIRECT, 0x010101, 0xAAAAAA, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(t.attribute) << " palette "
                                        << int(t.palette));
        const CellStyle s = cell_style(t.attribute, t.palette);
        EXPECT_EQ(t.flags, s.flags);
        ASSERT_GT(s.pair, 0);
        ASSERT_LT(s.pair, palette_pairs(t.palette));
        const PairColours c = pair_colours(t.palette, s.pair);
        EXPECT_EQ(t.fg, c.fg);
        EXPECT_EQ(t.bg, c.bg);
    }
}

// Two attributes that look different on a PC must not share a look.
TEST(CellStyle, EveryVisibleAttributeHasALookOfItsOwn) {
    for (Palette p : {Palette::COLOURS_16, Palette::COLOURS_8, Palette::COLOURS_256, Palette::DIRECT}) {
        std::set<std::tuple<int, int, int>> seen;
        for (int a = 0; a < 0x80; ++a) {
            const bool black_on_black = (a & 0x77) == 0;
            if (black_on_black) continue;
            const CellStyle s = cell_style(uint8_t(a), p);
            ASSERT_GT(s.pair, 0) << a;
            ASSERT_LT(s.pair, palette_pairs(p)) << a;
            const PairColours c = pair_colours(p, s.pair);
            EXPECT_TRUE(seen.insert({c.fg, c.bg, s.flags}).second) << "attribute " << a;
        }
    }
    EXPECT_LE(palette_pairs(Palette::COLOURS_8), 64);  // all a basic 8-colour terminal has
}

// --- Stand-ins without Unicode -------------------------------------------------

// Every line, corner and block glyph keeps a shape on a terminal without
// Unicode, and every stand-in is a plain printable character.
TEST(Cp437StandIn, EveryBoxAndBlockGlyphHasALineDrawingStandIn) {
    for (int b = 0; b < 256; ++b) {
        const char16_t g = cp437_glyph[b];
        const Cp437StandIn s = cp437_stand_ins[b];
        const bool box_or_block = g >= 0x2500 && g <= 0x259F;
        if (box_or_block) {
            EXPECT_NE(0, s.line_drawing) << "byte " << b;
        }
        if (s.line_drawing || s.ascii) {
            EXPECT_TRUE(s.ascii > 0x20 && s.ascii < 0x7F) << "byte " << b;
        }
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(0, s.line_drawing) << "ASCII shows as itself: " << b;
        }
    }
}

}  // namespace

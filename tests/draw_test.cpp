// The drawing primitives and the notice box on the memory backend.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "support.h"

namespace {

class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        start_fresh();
        // A recognisable background, so that cells left alone can be seen.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                cell_char(r, c) = uint8_t('a' + (r + c) % 26);
                // The largest value is 24 * 3 + 79 = 151, so no attribute overflows its byte.
                cell_attr(r, c) = uint8_t(r * 3 + c);
            }
        before = screen_snapshot();
    }
    // The painted screen, characters and attributes together, for tests that expect nothing to
    // have changed.
    std::string before;
};

TEST_F(Draw, SingleFramePutsEachBorderCellAndLeavesTheRest) {
    const std::string chars_before = before;
    // The bottom and right arguments name the row and column of the shadow. The border itself ends
    // one short of them, at row 13 and column 52.
    draw_frame(10, 28, 14, 53, 0);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            uint8_t want = uint8_t('a' + (r + c) % 26);
            if (r == 10 && c == 28) want = 0xDA;
            else if (r == 10 && c == 52) want = 0xBF;
            else if (r == 13 && c == 28) want = 0xC0;
            else if (r == 13 && c == 52) want = 0xD9;
            else if ((r == 10 || r == 13) && c >= 29 && c <= 51) want = 0xC4;
            else if ((c == 28 || c == 52) && (r == 11 || r == 12)) want = 0xB3;
            else if (c == 53 && r >= 11 && r <= 14) want = 0xB1;
            else if (r == 14 && c >= 29 && c <= 53) want = 0xB1;
            EXPECT_EQ(want, char_at(r, c)) << "row " << r << " col " << c;
            // The frame writes characters only; colours come from a separate fill.
            EXPECT_EQ(uint8_t(r * 3 + c), attr_at(r, c)) << "row " << r << " col " << c;
        }
    }
}

TEST_F(Draw, DoubleFrameOfTheMainCard) {
    draw_frame(3, 0, 23, 78, 1);
    EXPECT_EQ(0xC9, char_at(3, 0));
    EXPECT_EQ(0xBB, char_at(3, 77));
    EXPECT_EQ(0xC8, char_at(22, 0));
    EXPECT_EQ(0xBC, char_at(22, 77));
    for (int c = 1; c <= 76; ++c) {
        EXPECT_EQ(0xCD, char_at(3, c));
        EXPECT_EQ(0xCD, char_at(22, c));
    }
    for (int r = 4; r <= 21; ++r) {
        EXPECT_EQ(0xBA, char_at(r, 0));
        EXPECT_EQ(0xBA, char_at(r, 77));
    }
    for (int r = 4; r <= 23; ++r) EXPECT_EQ(0xB1, char_at(r, 78));
    for (int c = 1; c <= 78; ++c) EXPECT_EQ(0xB1, char_at(23, c));
    // The shadow starts one row below the top and one column in from the left, so these two corner
    // cells keep the background.
    EXPECT_EQ(uint8_t('a' + (3 + 78) % 26), char_at(3, 78));
    EXPECT_EQ(uint8_t('a' + 23 % 26), char_at(23, 0));
    EXPECT_EQ(uint8_t('a' + (10 + 40) % 26), char_at(10, 40));  // interior untouched
}

TEST_F(Draw, FillWritesOnlyNormalAttributeInMono) {
    mono = 1;
    // In mono the colour of the look is replaced by 0x07, while the character is written as given.
    fill_rect(2, 3, 4, 5, 0x20, NOTICE_LOOK);
    for (int r = 2; r <= 4; ++r)
        for (int c = 3; c <= 5; ++c) {
            EXPECT_EQ(0x07, attr_at(r, c));
            EXPECT_EQ(0x20, char_at(r, c));
        }
    EXPECT_EQ(uint8_t(1 * 3 + 3), attr_at(1, 3));
}

TEST_F(Draw, FillWithZeroCharacterOrAttributeLeavesThatByte) {
    fill_rect(0, 0, 0, 1, 0, CARD_LOOK);
    // A zero means "leave this byte": the character stays the background's 'a' here, and further
    // down the attribute stays 1 * 3 + 0 = 3.
    EXPECT_EQ('a', char_at(0, 0));
    EXPECT_EQ(0x1F, attr_at(0, 0));
    fill_rect(1, 0, 1, 0, 'X', Look{0, 0});
    EXPECT_EQ('X', char_at(1, 0));
    EXPECT_EQ(3, attr_at(1, 0));
}

TEST_F(Draw, ToggleBarTwiceRestoresAndOnceFlipsTheHighlight) {
    toggle_bar(0, 0, 24, 79);
    toggle_bar(0, 0, 24, 79);
    EXPECT_EQ(before, screen_snapshot());
    struct Case {
        uint8_t mono;
        uint8_t attr;
        uint8_t highlighted;
    };
    // The highlight is an exclusive or, so a second toggle undoes the first. Colour flips 0x10
    // (0x1F to 0x0F, 0x74 to 0x64) and mono flips 0x77 (0x07 to 0x70).
    for (const Case& t : {Case{0, 0x1F, 0x0F}, Case{1, 0x07, 0x70}, Case{0, 0x74, 0x64}}) {
        mono = t.mono;
        cell_attr(5, 5) = t.attr;
        toggle_bar(5, 5, 5, 5);
        EXPECT_EQ(t.highlighted, attr_at(5, 5));
        toggle_bar(5, 5, 5, 5);
        EXPECT_EQ(t.attr, attr_at(5, 5));
    }
}

TEST_F(Draw, PutTextWritesCharactersOnly) {
    put_text(7, 7, "");
    EXPECT_EQ(before, screen_snapshot());
    put_text(7, 7, "Hi\xB1");
    EXPECT_EQ("Hi\xB1", cells_text(7, 7, 3));
    for (int c = 7; c < 10; ++c) EXPECT_EQ(uint8_t(7 * 3 + c), attr_at(7, c));
}

TEST_F(Draw, SaveAndRestoreBringBackABoxDrawnInBetween) {
    // One 16-bit entry for each cell: 5 rows by 26 columns make 130. The rectangle includes the
    // shadow row and column, because the frame overwrites those as well.
    uint16_t under[130];
    save_rect(10, 28, 14, 53, under);
    fill_rect(10, 28, 13, 52, 0x20, NOTICE_LOOK);
    draw_frame(10, 28, 14, 53, 0);
    EXPECT_NE(before, screen_snapshot());
    restore_rect(10, 28, 14, 53, under);
    EXPECT_EQ(before, screen_snapshot());
}

TEST_F(Draw, NoticeShowsItsLinesWaitsAndLeavesNoTrace) {
    press({'k'});
    std::string shown;
    // Set to 0 first, so the 'k' found below can only be the answer of the notice.
    uint8_t key = 0;
    ASSERT_TRUE(run_until_keys_run_out([&] { key = show_notice("File Error!", 35, "<Press any key>", 33); }));
    EXPECT_EQ('k', key);
    EXPECT_EQ(before, screen_snapshot());

    // An extended key answers with its 0 byte and takes its scan code along.
    press({K_LEFT, 'z'});
    EXPECT_EQ(0, show_notice("File Error!", 35, "<Press any key>", 33));
    EXPECT_EQ('z', read_key());
}

TEST_F(Draw, NoticeBoxLayout) {
    // The box as it stands while the key is awaited.
    bool ran = run_until_keys_run_out([] { show_notice("About to erase data!", 30, "Proceed? (y/N)", 33); });
    ASSERT_TRUE(ran);
    EXPECT_EQ("\xDA\xC4\xC4", cells_text(10, 28, 3));
    EXPECT_EQ("About to erase data!", cells_text(11, 30, 20));
    EXPECT_EQ("Proceed? (y/N)", cells_text(12, 33, 14));
    EXPECT_EQ(0x74, attr_at(11, 30));
    EXPECT_EQ(0xB1, char_at(14, 53));
}

TEST_F(Draw, WritesOutsideTheScreenAreCountedAndDropped) {
    // Columns 78 and 79 take a and b. The c would fall on column 80: it is counted as one stray
    // write and does not wrap to another row.
    put_text(24, 78, "abc");
    EXPECT_EQ(1u, stray_cell_writes);
    EXPECT_EQ("ab", cells_text(24, 78, 2));
}

}  // namespace

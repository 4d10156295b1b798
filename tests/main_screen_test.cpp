// The main screen and the about page over it, as whole-screen snapshots,
// and what the about page leaves behind.
#include <gtest/gtest.h>

#include "support.h"

namespace {

TEST(MainScreen, AboutPageOverTheMainScreenAtStart) {
    start_fresh();
    ASSERT_EQ(-1, run_program());
    expect_snapshot("about_page");
}

TEST(MainScreen, AfterTheAboutPage) {
    start_fresh();
    press({'x'});
    ASSERT_EQ(-1, run_program());
    expect_snapshot("main_screen");
}

TEST(MainScreen, AboutPageCoversOnlyItsBox) {
    start_fresh();
    press({'x'});
    ASSERT_EQ(-1, run_program());
    const std::string main_screen = screen_snapshot();
    std::string under[25];
    for (int r = 0; r < 25; ++r) under[r] = cells_text(r);

    start_fresh();
    ASSERT_EQ(-1, run_program());
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const bool in_box = r >= 4 && r <= 19 && c >= 18 && c <= 60;
            if (in_box) continue;
            // Outside the box only the bar differs: it is not on yet.
            if (r == 9 && c >= 10 && c <= 65) continue;
            EXPECT_EQ(uint8_t(under[r][c]), char_at(r, c)) << r << "," << c;
        }
    EXPECT_EQ(0x1F, attr_at(9, 10)) << "no bar while the about page is up";
}

// Every look, in colour and in monochrome, as whole screens: the list with
// a criterion of each sign under the bar, the sign step of the editor, the
// file-name prompt, a notice and the object screen.
TEST(MainScreen, EveryLookInBothModes) {
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        std::initializer_list<const char*> args;
    };
    const Case cases[] = {
        {"list", {'x'}, {}},
        {"sign_step", {'x', K_DOWN, K_ENTER, K_ENTER, '+', '-'}, {}},
        {"menu", {'x', K_F10, 'S'}, {}},
        {"prompt", {'x', K_F10, 'S', K_ENTER}, {}},
        {"notice", {'x'}, {"\xE2\x82\xAC.ss"}},  // a name code page 437 cannot hold
        {"object_screen", {'x', K_F10, 'I', K_ENTER, K_DOWN}, {}},
    };
    for (const uint8_t mode : {MODE_COLOUR, MODE_MONO}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            start_fresh(mode);
            set_criterion(0, "Quality", 5);
            set_criterion(1, "Price", -3);
            set_object(0, "Alpha", {4, 3}, 1);
            set_object(1, "Bravo", {2, 5}, 1);
            press(c.keys);
            ASSERT_EQ(-1, run_program(c.args));
            expect_snapshot(std::string(mode == MODE_MONO ? "mono_" : "colour_") + c.name);
        }
    }
}

TEST(MainScreen, FileNameShownAfterTheLabel) {
    start_fresh();
    std::snprintf(file_name, sizeof file_name, "%-60s", "C:\\DATA\\CARS.SS");
    press({'x'});
    ASSERT_EQ(-1, run_program());
    EXPECT_EQ("File : C:\\DATA\\CARS.SS", cells_text(5, 2, 22));
}

}  // namespace

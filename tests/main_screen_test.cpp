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

TEST(MainScreen, FileNameShownAfterTheLabel) {
    start_fresh();
    std::snprintf(file_name, sizeof file_name, "%-60s", "C:\\DATA\\CARS.SS");
    press({'x'});
    ASSERT_EQ(-1, run_program());
    EXPECT_EQ("File : C:\\DATA\\CARS.SS", cells_text(5, 2, 22));
}

}  // namespace

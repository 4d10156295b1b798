// Video set-up, the ways out and the command line, on the memory backend.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "support.h"
#include "ui/ui.h"

namespace {

TEST(Video, StartUpAndRestoreMakeTheCallsOfEachStartMode) {
    struct Case {
        uint8_t mode;
        // The calls in the order made, each a BIOS video function in hex with its argument: 00
        // sets the mode, 0F reads it and 01 sets the cursor shape.
        const char* init_calls;
        const char* restore_calls;
        uint8_t mono_after;
        uint16_t final_cursor;
    };
    const Case cases[] = {
        {7, "0F 01:2000", "00:07 0F 00:07 01:2000 01:0C0D", 1, CURSOR_MONO_UNDERLINE},
        {3, "0F 0F 00:03 01:2000 01:2000", "00:03 0F 00:03 01:2000 01:0607", 0, CURSOR_COLOUR_UNDERLINE},
        {2, "0F 00:03 01:2000", "00:02 0F 00:02 01:2000 01:0607", 0, CURSOR_COLOUR_UNDERLINE},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(int(t.mode));
        start_fresh(t.mode);
        video_init();
        EXPECT_EQ(t.init_calls, memory_video_calls());
        EXPECT_EQ(t.mono_after, mono);
        EXPECT_EQ(display_memory(), screen);
        EXPECT_EQ(CURSOR_HIDDEN, memory_cursor_shape());
        EXPECT_TRUE(memory_terminal_held());

        // Empties the list of calls, so that the next comparison sees only those of video_restore.
        // Its first call already sets the start mode, before any 0F could read it: after a start
        // in mode 2 that is 00:02, although video_init had switched to 3.
        memory_platform_reset(t.mode);
        video_restore();
        EXPECT_EQ(t.restore_calls, memory_video_calls());
        EXPECT_EQ(t.final_cursor, memory_cursor_shape());
        EXPECT_FALSE(memory_terminal_held());
    }
}

TEST(Video, MonochromeStartLeavesTheScreenAsItWas) {
    start_fresh(MODE_MONO);
    // A mark in the first cell shows whether video_init clears the screen.
    display_memory()[0] = 'Q';
    video_init();
    EXPECT_EQ('Q', display_memory()[0]);

    start_fresh(MODE_COLOUR);
    display_memory()[0] = 'Q';
    video_init();
    // A cell is a character byte followed by its attribute byte, so a cleared one reads 0x20,
    // 0x07.
    EXPECT_EQ(0x20, display_memory()[0]);
    EXPECT_EQ(0x07, display_memory()[1]);
}

TEST(Video, NoTerminalGivesTheReportAndAFailureStatus) {
    start_fresh();
    memory_refuse_terminal(true);
    int status = -1;
    // The end of the program arrives as an exception carrying the status, so the test can go on to
    // look at the output.
    try {
        video_init();
    } catch (const ProcessExit& e) {
        status = e.status;
    }
    EXPECT_NE(0, status);
    EXPECT_EQ("\r\n\r\nCritical error #0 : Undefinded error. \r\n\tProgram run termanated.\r\n\r\n", memory_stdout());
    // One line on standard error says what really went wrong.
    const std::string& err = memory_stderr();
    // An empty string has no last character for back() to read, so the test must end here.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ('\n', err.back());
    // The first line end is also the last character, so there is exactly one line.
    EXPECT_EQ(err.size() - 1, err.find('\n'));
    EXPECT_FALSE(memory_terminal_held());
}

TEST(Video, InterruptKeyRestoresAndEndsWithStatusZeroAnywhere) {
    // At the about page, on the main screen, and after the bar has moved.
    const std::initializer_list<int> key_lists[] = {
        {K_BREAK},
        {'x', K_BREAK},
        {'x', K_DOWN, K_BREAK},
    };
    for (const auto& keys : key_lists) {
        start_fresh();
        press(keys);
        EXPECT_EQ(0, run_program());
        EXPECT_FALSE(memory_terminal_held());
        EXPECT_EQ(CURSOR_COLOUR_UNDERLINE, memory_cursor_shape());
        // K_BREAK is last in each list, so an empty queue shows that the run did not end before
        // reaching it.
        EXPECT_EQ(0, memory_keys_left());
        EXPECT_TRUE(memory_stdout().empty());
    }
}

}  // namespace

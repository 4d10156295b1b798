// The command menu: selection, each command, and F10 from the main screen.
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "screen/screen.h"
#include "support.h"
#include "temp_dir.h"
#include "ui/ui.h"

namespace {

// Draws the main screen, keeps a copy of its top row, then runs the menu on queued keys and
// compares the row, the boxes and the tables with what the chosen command should leave. The copy
// has to be taken before the menu puts up its highlight, so tests that run the menu repeatedly
// call SetUp again in between. File commands run in a temporary directory, and the last test
// reaches the menu through the whole program.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        start_fresh();
        video_init();
        draw_main_screen();
        menu_row = cells_text(0);
        for (int c = 0; c < 80; ++c) menu_attrs[c] = attr_at(0, c);
    }

    // The items whose four cells show the highlight.
    std::string highlighted_items() {
        std::string items;
        for (int k = 0; k < 6; ++k) {
            bool lit = true;
            // Item k covers columns 6k+2 to 6k+5, so S, with k = 2, covers 14 to 17. All four
            // cells must be flipped; a half-lit item is left out of the result, and two lit items
            // give two letters.
            for (int c = 6 * k + 2; c <= 6 * k + 5; ++c) lit = lit && attr_at(0, c) == (menu_attrs[c] ^ 0x10);
            if (lit) items += "ILSHEW"[k];
        }
        return items;
    }

    bool row0_as_drawn() {
        for (int c = 0; c < 80; ++c)
            if (attr_at(0, c) != menu_attrs[c]) return false;
        return cells_text(0) == menu_row;
    }

    std::string menu_row;
    uint8_t menu_attrs[80];
};

TEST_F(Menu, ArrowsAndLettersMoveTheHighlightOnly) {
    struct Case {
        std::initializer_list<int> keys;
        const char* lit;
    };
    // The arrows stop at both ends: of seven Rights from I, five reach W and two do nothing.
    // Letters jump in either case, and other keys leave the highlight where it is.
    const Case cases[] = {
        {{}, "I"},
        {{K_LEFT}, "I"},
        {{K_RIGHT}, "L"},
        {{K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT}, "W"},
        {{K_RIGHT, K_RIGHT, K_LEFT}, "L"},
        {{'s'}, "S"},
        {{'H'}, "H"},
        {{'w', 'e'}, "E"},
        {{'i'}, "I"},
        {{'W', 'x', K_UP, K_F10, ' '}, "W"},
    };
    for (const Case& t : cases) {
        press(t.keys);
        ASSERT_TRUE(run_until_keys_run_out(run_menu));
        EXPECT_EQ(t.lit, highlighted_items());
        // Nothing ran: no box or prompt stands over the main screen.
        EXPECT_EQ("Criteria", cells_text(7, 10, 8));
        EXPECT_EQ(0x1F, attr_at(11, 30));
        // The run stopped with the menu still open and its highlight on, so the next case needs a
        // fresh row and a fresh copy of it.
        SetUp();
    }
}

TEST_F(Menu, EscRunsNothingAndLeavesNoHighlight) {
    set_criterion(0, "Price", -3);
    press({K_RIGHT, 's', K_ESC});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ(0, memory_keys_left());
    EXPECT_TRUE(row0_as_drawn());
    EXPECT_EQ(-3, criteria[0].weight);
}

TEST_F(Menu, ListWithoutCriteriaShowsTheNotice) {
    press({K_ENTER});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ("No criteria defined !", cells_text(11, 30, 21));
    EXPECT_EQ("<Press any key>", cells_text(12, 33, 15));

    SetUp();
    // Enter runs the List command, where the menu starts, and q closes the notice.
    press({K_ENTER, 'q'});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ(0, memory_keys_left());
    EXPECT_TRUE(row0_as_drawn());
    EXPECT_EQ(0x1F, attr_at(11, 30));
}

TEST_F(Menu, ListWithCriteriaOpensTheObjectScreen) {
    set_criterion(0, "Price", -3);
    press({'i', K_ENTER});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ("Object :", cells_text(6, 3, 8));
    EXPECT_EQ("Ranking :", cells_text(7, 3, 9));
}

TEST_F(Menu, HelpShowsTheHelpPage) {
    press({'h', K_ENTER});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ("To ADD criteria/objects:", cells_text(5, 20, 24));
    EXPECT_EQ("    DELETE key.", cells_text(16, 20, 15));
    EXPECT_EQ("<Press any key>", cells_text(18, 32, 15));
}

TEST_F(Menu, WipeEmptiesBothTablesOnlyWhenAnsweredYes) {
    struct Case {
        int answer;
        bool wiped;
    };
    press({'w', K_ENTER});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ("About to erase data!", cells_text(11, 30, 20));
    EXPECT_EQ("Proceed? (y/N)", cells_text(12, 33, 14));

    // Enter counts as no, so the question cannot be confirmed by pressing Enter twice.
    for (const Case& t : {Case{'n', false}, Case{K_ENTER, false}, Case{K_ESC, false}, Case{'Y', true},
                          Case{'y', true}}) {
        SetUp();
        set_criterion(0, "Price", -3);
        set_criterion(1, "Quality", 5);
        set_object(0, "Alpha", {4, 3}, 3);
        set_object(1, "Bravo", {2, 4}, 14);
        std::memcpy(file_name, "plan.ss", 8);
        press({'w', K_ENTER, t.answer});
        ASSERT_TRUE(run_until_keys_run_out(run_menu));
        EXPECT_EQ(0, memory_keys_left());
        EXPECT_EQ(t.wiped ? 0 : 2, count_criteria(criteria)) << t.answer;
        EXPECT_EQ(t.wiped ? 0 : 2, count_objects(objects)) << t.answer;
        if (t.wiped) {
            static const uint8_t zero[64] = {};
            // The counts alone would miss a left-over name, so whole records are compared. The
            // zero array must be at least as large as either record, because memcmp reads that
            // many bytes from it.
            for (int k = 0; k < MAX_CRITERIA; ++k) EXPECT_EQ(0, std::memcmp(&criteria[k], zero, sizeof(Criterion)));
            for (int j = 0; j < MAX_OBJECTS; ++j) EXPECT_EQ(0, std::memcmp(&objects[j], zero, sizeof(Object)));
        }
        EXPECT_STREQ("plan.ss", file_name);
        EXPECT_TRUE(row0_as_drawn());
    }
}

// Each file test runs in a directory of its own.
class MenuFiles : public Menu {
protected:
    // The tests type bare file names, which resolve against the current directory. The old one has
    // to be noted before the change, since TearDown goes back to it.
    void SetUp() override {
        Menu::SetUp();
        dir = make_temp_dir("siftsort-menu");
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        // Leave the directory before deleting it: Windows refuses to remove a current directory,
        // and elsewhere later tests would start in one that no longer exists.
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::filesystem::path old_dir;
};

TEST_F(MenuFiles, ExitCancelledAtThePromptKeepsRunningAndWritesNothing) {
    press({'e', K_ENTER});
    type("plan.ss");
    press({K_ESC});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ(0, memory_keys_left());
    EXPECT_TRUE(memory_terminal_held());
    EXPECT_FALSE(std::filesystem::exists(dir / "plan.ss"));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(MenuFiles, ExitAfterASaveEndsWithStatusZero) {
    set_criterion(0, "Price", -3);
    press({'e', K_ENTER});
    type("plan.ss");
    press({K_ENTER});
    // run_menu is called directly here so that the exit status can be caught. The -1 stays if the
    // keys run out or the menu returns, and then the check for 0 fails.
    int status = -1;
    try {
        run_menu();
    } catch (const ProcessExit& e) {
        status = e.status;
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(0, status);
    EXPECT_FALSE(memory_terminal_held());
    EXPECT_EQ(CURSOR_COLOUR_UNDERLINE, memory_cursor_shape());
    EXPECT_EQ(1811, std::filesystem::file_size(dir / "plan.ss"));
}

TEST_F(MenuFiles, LoadAndSaveAreReachedFromTheMenu) {
    set_criterion(0, "Price", -3);
    press({'s', K_ENTER});
    type("plan.ss");
    press({K_ENTER});
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    ASSERT_TRUE(std::filesystem::exists(dir / "plan.ss"));
    EXPECT_TRUE(row0_as_drawn());

    // Differs from the saved -3, so that finding -3 afterwards proves the file was read.
    criteria[0].weight = 7;
    press({K_RIGHT, K_ENTER, K_ENTER});  // the prompt offers the same name
    ASSERT_TRUE(run_until_keys_run_out(run_menu));
    EXPECT_EQ(-3, criteria[0].weight);
    EXPECT_EQ(1, edit_ok);
}

TEST(MenuFromMainScreen, F10RedrawsTheWholeScreenAndPutsTheBarOnTheFirstRow) {
    start_fresh();
    set_criterion(0, "Price", -3);
    set_criterion(1, "Quality", 5);
    set_criterion(2, "Support", 2);
    // The x closes the about page, two Downs take the bar from row 9 to row 11, F10 opens the
    // menu, h and Enter show the help page and k closes it. The bar must then be back on row 9,
    // where 0x1F with the highlight bit flipped is 0x0F.
    press({'x', K_DOWN, K_DOWN, K_F10, 'h', K_ENTER, 'k'});
    EXPECT_EQ(-1, run_program());
    // The help page is gone, the screen is whole again, the bar is on row 9.
    EXPECT_EQ("Criteria", cells_text(7, 10, 8));
    EXPECT_EQ(0x0F, attr_at(9, 10));
    EXPECT_EQ(0x1F, attr_at(11, 10));
    EXPECT_EQ(0x1F, attr_at(10, 10));
    EXPECT_EQ(0x3F, attr_at(0, 2));
}

}  // namespace

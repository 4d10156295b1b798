// The criteria list's key loop, run from start-up. The about page takes
// the first key; the list gets the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "support.h"

namespace {

const int ANY = 'x';  // the key that closes the about page

// The keys are queued before the program starts, and the expected -1 means it used them up and was
// left waiting for another. What a test looks at afterwards is therefore the state at that wait. A
// failed ASSERT_EQ leaves only this helper, so the caller's own checks still run.
void run(const std::vector<int>& keys, std::initializer_list<const char*> args = {}) {
    for (int k : keys) press({k});
    ASSERT_EQ(-1, run_program(args));
}

// The row that carries the selection bar: its cells 10..65 all show
// highlighted against the card (the sign cell and the slider positions
// aside, whose colours differ). -1 when no row does, -2 when more than one.
int bar_row() {
    const uint8_t card = mono ? 0x07 : 0x1F;
    // The highlight flips attribute bits: 0x1F ^ 0x10 gives 0x0F in colour, 0x07 ^ 0x77 gives 0x70
    // in monochrome.
    const uint8_t lit = uint8_t(card ^ (mono ? 0x77 : 0x10));
    int found = -1;
    // Ten criteria fill rows 9 to 18; row 19 is looked at too, so a bar that ran one row past the
    // list is found and not taken for a missing one.
    for (int r = 9; r <= 19; ++r) {
        bool all = true;
        for (int c = 10; c <= 65; ++c) {
            // A weight of 1 to 9 puts the marker on column 55 plus its magnitude, so 56 to 64 may
            // hold it, while the slider ends at 55 and 65 are still compared.
            if (c == 52 || (c >= 56 && c <= 64)) continue;
            all = all && attr_at(r, c) == lit;
        }
        if (!all) continue;
        if (found != -1) return -2;
        found = r;
    }
    return found;
}

// Gives the first `count` slots weights that alternate in sign and are not 0: 1, -2, 3, -4 and so
// on to 9 for slot 8, then -1 for slot 9, where k % 9 starts over. `count` may be at most 10, the
// length of `names`.
void preset_criteria(int count) {
    static const char* const names[] = {"Price", "Comfort", "Speed", "Range", "Noise",
                                        "Looks", "Safety", "Space", "Cost", "Service"};
    for (int k = 0; k < count; ++k) set_criterion(k, names[k], int8_t(k % 2 ? -(k % 9 + 1) : k % 9 + 1));
}

// Column 60 is the slider's middle mark, a character drawn whatever the weight, since the marker
// is shown by colour alone. A blank row has a space there.
bool row_holds_criterion(int row) { return char_at(row, 60) == 0x04; }

class CriteriaList : public ::testing::Test {
protected:
    void SetUp() override { start_fresh(); }
};

// Moving the bar.

struct BarCase {
    const char* what;
    int criteria;
    std::vector<int> keys;
    int row;
};

// GoogleTest prints the parameter with this, so a failure names the case in words.
std::ostream& operator<<(std::ostream& os, const BarCase& c) { return os << c.what; }

class BarMoves : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarMoves, BarEndsOnRow) {
    const BarCase& c = GetParam();
    start_fresh();
    preset_criteria(c.criteria);
    std::vector<int> keys{ANY};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    run(keys);
    EXPECT_EQ(c.row, bar_row());
}

const int U = K_UP, D = K_DOWN;

// Both ends stop the bar and do not wrap it. Four Downs over three criteria go 10, 11, 11, 11,
// where wrapping would end on row 10. In the way back, ten Downs reach row 18 with one to spare,
// and nine of the eleven Ups are enough to return to row 9. An empty list keeps the bar on its
// blank row 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarMoves,
    ::testing::Values(BarCase{"at start", 3, {}, 9}, BarCase{"empty list", 0, {}, 9},
                      BarCase{"empty list, Up and Down", 0, {U, D, D, U}, 9}, BarCase{"Up on the first", 3, {U}, 9},
                      BarCase{"Down", 3, {D}, 10}, BarCase{"Down on the last", 3, {D, D, D, D}, 11},
                      BarCase{"Down then Up", 3, {D, D, U}, 10},
                      BarCase{"ten criteria: the bar reaches row 18", 10, {D, D, D, D, D, D, D, D, D}, 18},
                      BarCase{"ten criteria: Down stops on row 18", 10, {D, D, D, D, D, D, D, D, D, D, D, D}, 18},
                      BarCase{"ten criteria: all the way back", 10,
                              {D, D, D, D, D, D, D, D, D, D, U, U, U, U, U, U, U, U, U, U, U}, 9},
                      BarCase{"other keys leave the bar", 3, {D, K_ESC, 'a', K_LEFT, K_RIGHT, K_HOME, K_F1}, 10}));

// Delete.

struct DeleteCase {
    const char* what;
    int criteria;
    std::vector<int> keys;  // after the about page
    std::vector<const char*> names_after;
    int row;
};

std::ostream& operator<<(std::ostream& os, const DeleteCase& c) { return os << c.what; }

class Delete : public ::testing::TestWithParam<DeleteCase> {};

// Checks the result in three places, the table, the rows on the screen and the bar, so a correct
// table under a stale screen still fails.
TEST_P(Delete, RemovesTheSelectedRow) {
    const DeleteCase& c = GetParam();
    start_fresh();
    preset_criteria(c.criteria);
    std::vector<int> keys{ANY};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    run(keys);

    const int n = int(c.names_after.size());
    EXPECT_EQ(n, count_criteria(criteria));
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(c.names_after[k], trimmed(criteria[k].name)) << "slot " << k;
        EXPECT_EQ(c.names_after[k], trimmed(cells_text(9 + k, 10, 40).c_str())) << "row " << 9 + k;
        EXPECT_TRUE(row_holds_criterion(9 + k));
    }
    for (int r = 9 + n; r <= 19; ++r) {
        EXPECT_FALSE(row_holds_criterion(r)) << "row " << r;
        EXPECT_EQ(std::string(56, ' '), cells_text(r, 10, 56)) << "row " << r;
    }
    // `criteria` has an entry beyond the MAX_CRITERIA usable ones. The loop includes it, since a
    // shift that ran too far could leave something there.
    for (int k = n; k <= MAX_CRITERIA; ++k) EXPECT_EQ(0, criteria[k].weight) << "slot " << k;
    EXPECT_EQ(c.row, bar_row());
}

const int X = K_DELETE;

// The bar keeps its row, where the next criterion has moved up, unless that row is now past the
// end; then it goes to the new last row. Deleting three from the bottom takes it from 11 to 10 to
// 9, and the last Delete leaves it on the blank row 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, Delete,
    ::testing::Values(
        DeleteCase{"the last of four", 4, {D, D, D, X}, {"Price", "Comfort", "Speed"}, 11},
        DeleteCase{"the first of four", 4, {X}, {"Comfort", "Speed", "Range"}, 9},
        DeleteCase{"one in the middle", 4, {D, X}, {"Price", "Speed", "Range"}, 10},
        DeleteCase{"the only one", 1, {X}, {}, 9},
        DeleteCase{"on an empty list", 0, {X, X}, {}, 9},
        DeleteCase{"all of three from the bottom", 3, {D, D, X, X, X}, {}, 9},
        DeleteCase{"the last of ten", 10, {D, D, D, D, D, D, D, D, D, X},
                   {"Price", "Comfort", "Speed", "Range", "Noise", "Looks", "Safety", "Space", "Cost"}, 17},
        DeleteCase{"the first of ten", 10, {X},
                   {"Comfort", "Speed", "Range", "Noise", "Looks", "Safety", "Space", "Cost", "Service"}, 9}));

// Removing criterion `slot` of `count` moves every later rating column of
// every object slot down one, in use or not, and clears the last one.
TEST_F(CriteriaList, DeleteShiftsTheRatingColumnOfEveryObjectSlot) {
    struct Case {
        int count;
        int slot;
    };
    // With all ten in use, column 9 must move into column 8.
    const Case cases[] = {{5, 2}, {10, 0}, {10, 4}, {10, 8}, {10, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("criterion " + std::to_string(c.slot) + " of " + std::to_string(c.count));
        start_fresh();
        preset_criteria(c.count);
        // Every slot holds ratings, the unused ones too (left over from
        // removed objects); slots 12 and up are not in use.
        for (int j = 0; j < MAX_OBJECTS; ++j) {
            // A score other than 0 marks a slot as in use, so slots 0 to 11 get 100 down to 89.
            set_object(j, "obj", {}, int16_t(j < 12 ? 100 - j : 0));
            // Neighbouring columns differ, so a missed or doubled shift shows. Object 0 with five
            // criteria holds 1 2 3 4 5, and removing slot 2 must leave 1 2 4 5 0.
            for (int k = 0; k < c.count; ++k) objects[j].rating[k] = int8_t((j + k) % 5 + 1);
        }
        Object before[MAX_OBJECTS + 1];
        std::memcpy(before, objects, sizeof objects);

        std::vector<int> keys = {ANY};
        keys.insert(keys.end(), size_t(c.slot), D);
        keys.push_back(X);
        run(keys);

        for (int j = 0; j < MAX_OBJECTS; ++j) {
            const int8_t* b = before[j].rating;
            for (int k = 0; k < MAX_CRITERIA; ++k) {
                // Columns before the slot stay, those from it up to count - 2 take their right
                // neighbour, and the rest are 0. For slot 8 of 10, column 8 takes the old column 9
                // and column 9 becomes 0.
                const int8_t want = k < c.slot ? b[k] : k < c.count - 1 ? b[k + 1] : 0;
                EXPECT_EQ(want, objects[j].rating[k]) << "object " << j << " column " << k;
            }
            EXPECT_EQ(before[j].score, objects[j].score) << "object " << j;
            EXPECT_EQ(0, std::memcmp(before[j].name, objects[j].name, sizeof before[j].name));
        }
        EXPECT_EQ(0, std::memcmp(&before[MAX_OBJECTS], &objects[MAX_OBJECTS], sizeof(Object)));
        EXPECT_EQ(c.count - 1, count_criteria(criteria));
    }
}

// Insert.

TEST_F(CriteriaList, InsertOnAFullTableDoesNothing) {
    preset_criteria(10);
    set_object(0, "a", {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 7);
    run({ANY});
    // A run without Insert gives the reference screen. The tables are saved after it and put back
    // once start_fresh has run, so the second run begins from the same data and Insert is the one
    // difference.
    const std::string before = screen_snapshot();
    Criterion crit_before[MAX_CRITERIA + 1];
    Object obj_before[MAX_OBJECTS + 1];
    std::memcpy(crit_before, criteria, sizeof criteria);
    std::memcpy(obj_before, objects, sizeof objects);

    start_fresh();
    std::memcpy(criteria, crit_before, sizeof criteria);
    std::memcpy(objects, obj_before, sizeof objects);
    run({ANY, K_INSERT});
    EXPECT_EQ(before, screen_snapshot());
    EXPECT_EQ(0, std::memcmp(crit_before, criteria, sizeof criteria));
    EXPECT_EQ(0, std::memcmp(obj_before, objects, sizeof objects));

    // The loop goes on: the next key moves the bar.
    start_fresh();
    std::memcpy(criteria, crit_before, sizeof criteria);
    run({ANY, K_INSERT, D});
    EXPECT_EQ(10, bar_row());
}

TEST_F(CriteriaList, InsertAcceptedGivesObjectsInUseTheMiddleRating) {
    preset_criteria(2);
    set_object(0, "a", {1, 5}, 40);
    set_object(1, "b", {2, 4}, -3);
    // This mark is a score other than a plain 0, which would mean a free slot, so the object
    // counts as in use and must get a rating too.
    set_object(2, "c", {5, 5}, ZERO_SUM_MARK);
    set_object(3, "gone", {4, 4}, 0);  // not in use
    // The three Enters end the name, sign and priority phases in that order.
    run({ANY, K_INSERT, 'N', 'e', 'w', K_ENTER, K_ENTER, K_ENTER});

    EXPECT_EQ(3, count_criteria(criteria));
    EXPECT_EQ("New", trimmed(criteria[2].name));
    EXPECT_EQ(NEW_CRITERION_WEIGHT, criteria[2].weight);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(DEFAULT_RATING, objects[j].rating[2]) << "object " << j;
    EXPECT_EQ(0, objects[3].rating[2]);
    EXPECT_EQ(1, objects[0].rating[0]);
    EXPECT_EQ(5, objects[0].rating[1]);
    EXPECT_EQ(0, objects[0].rating[3]);
    EXPECT_EQ(40, objects[0].score) << "no rescoring on the main screen";
    EXPECT_TRUE(row_holds_criterion(11));
    EXPECT_EQ(9, bar_row());
}

TEST_F(CriteriaList, InsertAcceptedWithoutTyping) {
    // A cancelled creation first leaves edit_ok at 0; the next Insert must
    // not inherit it.
    set_object(0, "a", {}, 12);
    // Esc ends only the name phase, so two more Enters are needed before the list reads the second
    // Insert.
    run({ANY, K_INSERT, K_ESC, K_ENTER, K_ENTER, K_INSERT, K_ENTER, K_ENTER, K_ENTER});
    EXPECT_EQ(1, count_criteria(criteria));
    EXPECT_EQ(std::string(40, ' '), std::string(criteria[0].name));
    EXPECT_EQ(NEW_CRITERION_WEIGHT, criteria[0].weight);
    EXPECT_EQ(DEFAULT_RATING, objects[0].rating[0]);
    EXPECT_TRUE(row_holds_criterion(9));
}

TEST_F(CriteriaList, InsertOnAnEmptyList) {
    // The new row starts at 5 on the middle mark; the minus makes it -5 and Left takes one off the
    // magnitude, giving -4.
    run({ANY, K_INSERT, 'A', K_ENTER, '-', K_ENTER, K_LEFT, K_ENTER});
    EXPECT_EQ(1, count_criteria(criteria));
    EXPECT_EQ("A", trimmed(criteria[0].name));
    EXPECT_EQ(-4, criteria[0].weight);
    EXPECT_EQ(9, bar_row());
}

TEST_F(CriteriaList, CancelledCreationRemovesTheRowAndLeavesRatings) {
    preset_criteria(2);
    set_object(0, "a", {1, 5}, 40);
    set_object(1, "b", {2, 4}, -3);
    set_object(5, "gone", {4, 4}, 0);
    Object before[MAX_OBJECTS + 1];
    std::memcpy(before, objects, sizeof objects);

    // Esc in the name; the sign and priority phases still wait for Enter.
    run({ANY, K_DOWN, K_INSERT, 'a', 'b', K_ESC, '-', K_ENTER, K_RIGHT, K_ENTER});

    EXPECT_EQ(2, count_criteria(criteria));
    EXPECT_EQ(0, criteria[2].weight);
    EXPECT_EQ(0, std::memcmp(before, objects, sizeof objects));
    EXPECT_FALSE(row_holds_criterion(11));
    EXPECT_EQ(std::string(56, ' '), cells_text(11, 10, 56));
    // Had the phases ended at Esc, the Enter after the minus would have reached the list and
    // opened the editor on row 10, and no bar would be found here.
    EXPECT_EQ(10, bar_row());
    EXPECT_EQ(0, memory_keys_left());
}

TEST_F(CriteriaList, CancelledCreationWaitsForThePriorityPhase) {
    preset_criteria(2);
    run({ANY, K_INSERT, K_ESC, K_ENTER});
    // Still in the priority phase of the new row: no bar, the row shown with
    // the slider highlighted and the marker on the middle mark.
    EXPECT_EQ(-1, bar_row());
    EXPECT_TRUE(row_holds_criterion(11));
    // Highlighting flips colours in place: the marker goes from 0x0F to 0x1F and the cells round
    // it from 0x1F to 0x0F, so here the marker has the card's colour.
    EXPECT_EQ(0x1F, attr_at(11, 60));
    EXPECT_EQ(0x0F, attr_at(11, 59));
}

TEST_F(CriteriaList, InsertWithTheBarOnRow12AndFiveCriteria) {
    preset_criteria(5);
    run({ANY, D, D, D, K_INSERT, 'Z'});
    // The editor runs on the new row 14, which shows "+" and the marker on
    // the middle mark; the bar is off.
    EXPECT_EQ(-1, bar_row());
    EXPECT_EQ(NEW_CRITERION_WEIGHT, criteria[5].weight);
    EXPECT_EQ('+', char_at(14, 52));
    EXPECT_EQ(0x12, attr_at(14, 52));
    EXPECT_EQ(0x0F, attr_at(14, 60));
    EXPECT_EQ("Z", cells_text(14, 10, 1));
    EXPECT_EQ(0x0F, attr_at(14, 10)) << "the name field is highlighted";
    EXPECT_EQ(0x1F, attr_at(14, 11)) << "the line editor's cursor";
    EXPECT_EQ(0x1F, attr_at(12, 10)) << "the bar was taken off row 12";

    start_fresh();
    preset_criteria(5);
    run({ANY, D, D, D, K_INSERT, 'Z', K_ENTER, K_ENTER, K_ENTER});
    EXPECT_EQ(6, count_criteria(criteria));
    EXPECT_EQ("Z", trimmed(criteria[5].name));
    EXPECT_TRUE(row_holds_criterion(14));
    EXPECT_EQ(12, bar_row());
}

// Enter.

TEST_F(CriteriaList, EnterEditsTheSelectedCriterion) {
    preset_criteria(3);
    // The X is expected in front of the name, so End does not take the cursor behind the text.
    // Comfort has weight -2: plus makes it 2 and Left makes it 1.
    run({ANY, D, K_ENTER, K_END, 'X', K_ENTER, '+', K_ENTER, K_LEFT, K_ENTER});
    EXPECT_EQ("XComfort", trimmed(criteria[1].name));
    EXPECT_EQ(1, criteria[1].weight);
    EXPECT_EQ("Price", trimmed(criteria[0].name));
    EXPECT_EQ("Speed", trimmed(criteria[2].name));
    EXPECT_EQ(10, bar_row());
}

TEST_F(CriteriaList, EscInTheNameOfAnExistingCriterionKeepsTheRow) {
    preset_criteria(3);
    set_object(0, "a", {1, 2, 3}, 9);
    Object before[MAX_OBJECTS + 1];
    std::memcpy(before, objects, sizeof objects);
    run({ANY, D, D, K_ENTER, 'q', K_ESC, '-', K_ENTER, K_RIGHT, K_ENTER});
    EXPECT_EQ(3, count_criteria(criteria));
    EXPECT_EQ("Speed", trimmed(criteria[2].name));
    // Esc gives up the name alone; the phases after it still count. Speed had 3, the minus makes
    // it -3 and Right raises the magnitude, giving -4.
    EXPECT_EQ(-4, criteria[2].weight);
    EXPECT_EQ(0, std::memcmp(before, objects, sizeof objects));
    EXPECT_EQ(11, bar_row());
}

TEST_F(CriteriaList, EnterOnTheBlankRowOfAnEmptyListDoesNothing) {
    run({ANY});
    const std::string before = screen_snapshot();
    start_fresh();
    // If Enter opened an editor here, the letter and the second Enter would go into it and change
    // the screen.
    run({ANY, K_ENTER, 'a', K_ENTER});
    EXPECT_EQ(before, screen_snapshot());
    EXPECT_EQ(0, count_criteria(criteria));
}

// Keys that do nothing.

TEST_F(CriteriaList, EscAndOtherKeysDoNothing) {
    preset_criteria(4);
    set_object(0, "a", {1, 2, 3, 4}, 9);
    run({ANY, D});
    const std::string before = screen_snapshot();
    start_fresh();
    preset_criteria(4);
    set_object(0, "a", {1, 2, 3, 4}, 9);
    Object obj_before[MAX_OBJECTS + 1];
    Criterion crit_before[MAX_CRITERIA + 1];
    std::memcpy(obj_before, objects, sizeof objects);
    std::memcpy(crit_before, criteria, sizeof criteria);
    run({ANY, D, K_ESC, K_ESC, 'q', ' ', K_BACKSPACE, 0x44, K_HOME, K_END, K_F1, K_LEFT});
    EXPECT_EQ(before, screen_snapshot());
    EXPECT_EQ(0, std::memcmp(obj_before, objects, sizeof objects));
    EXPECT_EQ(0, std::memcmp(crit_before, criteria, sizeof criteria));
}

TEST_F(CriteriaList, F10ClosingTheAboutPageDoesNotOpenTheMenu) {
    preset_criteria(2);
    run({ANY});
    // The reference closes the page with an ordinary key; an F10 that was handed on to the list
    // would open the menu and change the screen.
    const std::string main_screen = screen_snapshot();
    start_fresh();
    preset_criteria(2);
    run({K_F10});
    EXPECT_EQ(main_screen, screen_snapshot());
    EXPECT_EQ(2, memory_key_reads());
}

// What the rows show.

TEST_F(CriteriaList, SignAndMarkerOfTheExtremes) {
    set_criterion(0, "Low", -1);
    set_criterion(1, "High", 9);
    set_criterion(2, "Mid", 5);
    set_criterion(3, "Minus nine", -9);
    run({ANY, D, D, D, D});  // the bar off the rows looked at: on row 12

    struct Row {
        int row;
        char sign;
        uint8_t sign_attr;
        int marker;
    };
    // The marker column is 55 plus the magnitude: 56 for -1, 64 for 9, 60 for 5. The sign is red
    // on blue for minus and green on blue for plus.
    const Row rows[] = {{9, '-', 0x1C, 56}, {10, '+', 0x12, 64}, {11, '+', 0x12, 60}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.sign, char_at(r.row, 52)) << "row " << r.row;
        EXPECT_EQ(r.sign_attr, attr_at(r.row, 52)) << "row " << r.row;
        for (int c = 55; c <= 65; ++c)
            EXPECT_EQ(c == r.marker ? 0x0F : 0x1F, attr_at(r.row, c)) << "row " << r.row << " column " << c;
        EXPECT_EQ(std::string("\xC3\xC4\xC4\xC4\xC4\x04\xC4\xC4\xC4\xC4\xB4"), cells_text(r.row, 55, 11));
    }
    EXPECT_EQ("Low", trimmed(cells_text(9, 10, 40).c_str()));
    EXPECT_EQ(12, bar_row());
}

TEST_F(CriteriaList, MonoRows) {
    set_criterion(0, "Low", -1);
    set_criterion(1, "High", 9);
    run({ANY}, {"m"});
    ASSERT_EQ(1, mono);
    EXPECT_EQ('-', char_at(9, 52));
    EXPECT_EQ(0x70, attr_at(9, 52)) << "under the bar";
    EXPECT_EQ(0x07, attr_at(9, 56)) << "the marker, highlighted twice";
    EXPECT_EQ(0x07, attr_at(10, 52));
    EXPECT_EQ(0x70, attr_at(10, 64));
    EXPECT_EQ(0x07, attr_at(10, 63));
    EXPECT_EQ(9, bar_row());
}

// The command line, from start-up: monochrome, a file to offer to Save,
// and the answers that end before the screen is taken. No argument here
// names an existing file (the file tests cover loading at start).
struct ArgsCase {
    std::vector<const char*> args;
    uint8_t mono;
    const char* offered;  // the file name the main screen shows
    int status;           // -1: the program runs on and waits for keys
    const char* says;     // the start of what it printed, for an early end
};

std::ostream& operator<<(std::ostream& os, const ArgsCase& c) {
    os << c.args.size() << " argument(s)";
    for (const char* a : c.args) os << " \"" << a << "\"";
    return os;
}

class StartArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(StartArguments, ChooseMonochromeAndTheFile) {
    const ArgsCase& c = GetParam();
    start_fresh();
    press({ANY});
    int status = -2;
    // run_program takes a braced list, which cannot be built from a vector, so each length is
    // written out. The default branch passes exactly two arguments: a case with three would lose
    // its third.
    switch (c.args.size()) {
        case 0: status = run_program({}); break;
        case 1: status = run_program({c.args[0]}); break;
        default: status = run_program({c.args[0], c.args[1]}); break;
    }
    ASSERT_EQ(c.status, status);
    if (c.status != -1) {
        // Help and version end with 0 and go to standard output; an unknown option ends with 2 and
        // goes to standard error.
        const std::string& said = c.status == 0 ? memory_stdout() : memory_stderr();
        EXPECT_EQ(0u, said.find(c.says)) << said;
        EXPECT_FALSE(memory_terminal_held());
        EXPECT_EQ(1, memory_keys_left()) << "it ended before the about page";
        return;
    }
    EXPECT_EQ(c.mono, mono);
    EXPECT_EQ(c.mono ? 0x07 : 0x3F, attr_at(0, 0));
    EXPECT_EQ(c.mono ? 0x0F : 0x31, attr_at(0, 3));
    EXPECT_EQ(c.mono ? 0x07 : 0x1F, attr_at(13, 49));
    EXPECT_EQ(c.mono ? 0x70 : 0x0F, attr_at(9, 49)) << "the bar";
    EXPECT_EQ(c.offered, trimmed(file_name));
    EXPECT_EQ(c.offered, trimmed(cells_text(5, 9, FILE_NAME_WIDTH).c_str()));
    EXPECT_EQ(0, count_criteria(criteria));
}

// A first argument that begins with m or M chooses monochrome, as Mono and mx show, and the second
// is then the file, even when it is m as well. With x before m, neither monochrome nor a file is
// taken. A lone - is a file name, while longer words with a leading - are options, also after m.
// The accented letter in the café name arrives as the two bytes C3 A9 and is offered as the single
// byte 82.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartArguments,
    ::testing::Values(ArgsCase{{}, 0, "", -1, ""}, ArgsCase{{"m"}, 1, "", -1, ""}, ArgsCase{{"M"}, 1, "", -1, ""},
                      ArgsCase{{"Mono"}, 1, "", -1, ""}, ArgsCase{{"mono"}, 1, "", -1, ""},
                      ArgsCase{{"mx"}, 1, "", -1, ""}, ArgsCase{{""}, 0, "", -1, ""},
                      ArgsCase{{"x"}, 0, "x", -1, ""}, ArgsCase{{"-"}, 0, "-", -1, ""}, ArgsCase{{"plan.ss"}, 0, "plan.ss", -1, ""},
                      ArgsCase{{"caf\xC3\xA9.ss"}, 0, "caf\x82.ss", -1, ""},
                      ArgsCase{{"m", "x"}, 1, "x", -1, ""}, ArgsCase{{"m", "m"}, 1, "m", -1, ""},
                      ArgsCase{{"x", "m"}, 0, "", -1, ""},
                      ArgsCase{{"--help"}, 0, "", 0, "Usage: siftsort [m] [FILE]"},
                      ArgsCase{{"-h"}, 0, "", 0, "Usage: siftsort [m] [FILE]"},
                      ArgsCase{{"m", "--help"}, 0, "", 0, "Usage: siftsort [m] [FILE]"},
                      ArgsCase{{"--version"}, 0, "", 0, "siftsort " SIFTSORT_VERSION "\n"},
                      ArgsCase{{"-m"}, 0, "", 2, "siftsort: unknown option '-m'"},
                      ArgsCase{{"--colour"}, 0, "", 2, "siftsort: unknown option '--colour'"},
                      // Nothing of an option acts on the terminal or turns the line round.
                      ArgsCase{{"-\x1b]0;owned\x07\xc2\x9b\xff\xe2\x80\xae\xe2\x81\xa6x"},
                               0,
                               "",
                               2,
                               "siftsort: unknown option '-\\x1b]0;owned\\x07\\xc2\\x9b\\xff\\u202e\\u2066x'; "}));

}  // namespace

// A data file named on the command line, and the rescue file written when
// the terminal goes away with work unsaved.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "datafile/datafile.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const int ANY = 'x';  // closes the about page



// Encodes the live tables as they stand at the call, so it serves both to build files for a test
// and to capture what a run left behind.
Bytes image_of_tables() {
    Bytes b(DATA_FILE_SIZE);
    encode_image(criteria, objects, b.data());
    return b;
}

// Two criteria and one object, as a file image.
Bytes plan_image() {
    start_fresh();
    set_criterion(0, "Price", -3);
    set_criterion(1, "Quality", 5);
    // The score agrees with the weights and ratings: 2*-3 + 4*5 = 14.
    set_object(0, "Alpha", {2, 4}, 14);
    Bytes b = image_of_tables();
    // The global tables were only borrowed. This also drops queued keys, so make the image before
    // pressing keys for a run.
    start_fresh();
    return b;
}

std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    // Sorted because directory_iterator gives its entries in no set order; expected lists must be
    // sorted too.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test an empty working directory of its own. The program is handed relative names, so
// its data and rescue files land here, and listing can take whatever it finds as the test's doing.
class StartAndRescue : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("siftsort-start-" + std::to_string(rd()));
        fs::create_directory(dir);
        fs::current_path(dir);
        start_fresh();
    }
    void TearDown() override {
        // Step out first: a current directory cannot be removed on some systems, Windows among
        // them.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    fs::path previous;
    fs::path dir;
};

// What a start with one argument shows once the about page has closed:
// the notice waiting for its key, or the main screen.
TEST_F(StartAndRescue, FileNamedAtStartLoadsAsLoadWould) {
    struct Case {
        const char* what;
        const char* name;
        Bytes contents;  // empty: no such file
        const char* notice;
        int criteria_after;
    };
    Bytes damaged = plan_image();
    damaged[CRITERIA_OFFSET + 41] = 12;  // a weight out of range
    const std::string long_name(61, 'a');
    const std::vector<Case> cases = {
        {"a data file", "plan.ss", plan_image(), nullptr, 2},
        {"a data file named like the mono argument", "mono", plan_image(), nullptr, 2},
        {"a damaged file", "plan.ss", damaged, "File Error!", 0},
        {"not a data file", "plan.ss", Bytes{'h', 'e', 'l', 'l', 'o', '!'}, "Not an S&S file !", 0},
        {"too short", "plan.ss", Bytes{'S', '&', 'S', '1', 'a', 0}, "File Error!", 0},
        {"a name longer than the field", long_name.c_str(), plan_image(), "File Error!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / c.name);
        // The long-named file is written with good contents as well, so its "File Error!" comes
        // from the name and not from a missing or damaged file.
        if (!c.contents.empty()) write_bytes(c.name, c.contents);
        start_fresh();
        press({ANY});
        ASSERT_EQ(-1, run_program({c.name}));
        // A file called "mono" is loaded as data and leaves the flag alone, whereas "m" before a
        // file name sets it in MonoAndAFileTogether.
        EXPECT_EQ(0, mono);
        if (c.notice) {
            EXPECT_NE(std::string::npos, cells_text(11, 29, 23).find(c.notice)) << cells_text(11, 29, 23);
            EXPECT_EQ("\xBA Criteria \xBA\xB1 \xBA   List   \xBA\xB1", cells_text(2, 2, 27)) << "over the main screen";
            // The user goes on with empty tables once the notices are read.
            press({ANY, ANY});
            // The run that ran out of keys cannot be resumed, so the program starts again: one key
            // closes the about page, the other the notice.
            ASSERT_EQ(-1, run_program({c.name}));
        } else {
            EXPECT_EQ("Price", trimmed(criteria[0].name));
            EXPECT_EQ("Price", trimmed(cells_text(9, 10, 40).c_str()));
        }
        EXPECT_EQ(c.criteria_after, count_criteria(criteria));
        if (std::strlen(c.name) <= FILE_NAME_WIDTH) {
            // The name stays in the file name field even when its load failed. The 61-letter name
            // does not fit and is left out.
            EXPECT_EQ(c.name, trimmed(cells_text(5, 9, FILE_NAME_WIDTH).c_str()));
        }
        fs::remove_all(dir / c.name);
    }
}

// The notice of a name the field cannot take says only "File Error!":
// standard error says why once the program ends, the name shown safely.
TEST_F(StartAndRescue, ANameRefusedAtStartIsExplainedAtTheEnd) {
    const std::string long_name(61, 'a');
    const struct {
        const char* what;
        std::string name;
        std::string said;
    } cases[] = {
        {"an escape sequence", "\x1b[31mred.ss",
         "'\\x1b[31mred.ss': it holds a control character, which the file name field cannot show"},
        {"longer than the field", long_name, "'" + long_name + "': it is longer than the file name field"},
        {"outside code page 437", "\xE2\x82\xAC.ss", "'\xE2\x82\xAC.ss': it holds a character that code page 437 has not"},
        {"not UTF-8", "caf\xE9.ss", "'caf\\xe9.ss': it is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_fresh();
        // One key closes the about page, the next the notice, and K_BREAK ends the program with
        // status 0, so that it gets as far as its closing message.
        press({ANY, ANY, K_BREAK});
        EXPECT_EQ(0, run_program({c.name.c_str()}));
        // The bytes that would act on a terminal or are not UTF-8 come out as codes: byte 1b as
        // the four characters \x1b, e9 as \xe9. The euro sign is sound UTF-8 and is shown as it
        // is, though the field refuses it.
        EXPECT_EQ("siftsort: cannot take the file name " + c.said + "\n", memory_stderr());
    }
    // A name the field takes leaves nothing to say.
    start_fresh();
    press({ANY, K_BREAK});
    EXPECT_EQ(0, run_program({"new.ss"}));
    EXPECT_EQ("", memory_stderr());
}

TEST_F(StartAndRescue, MonoAndAFileTogether) {
    write_bytes("plan.ss", plan_image());
    press({ANY});
    ASSERT_EQ(-1, run_program({"m", "plan.ss"}));
    EXPECT_EQ(1, mono);
    EXPECT_EQ(2, count_criteria(criteria));
}

// Keys that add a criterion named "New" with the defaults.
void add_criterion() { press({K_INSERT, 'N', 'e', 'w', K_ENTER, K_ENTER, K_ENTER}); }

TEST_F(StartAndRescue, HangUpWritesChangedTablesToARescueFileThatReplacesNothing) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        std::vector<std::string> existing;  // files there before
        bool change;
        const char* rescue;  // nullptr: nothing is written
    };
    // The rescue name is the data file's name, or siftsort when there is none, with .save added,
    // and then .1, .2 and so on until a name is free: with siftsort.save and siftsort.save.1
    // taken, it is siftsort.save.2. A data file in a folder that does not exist, such as gone,
    // falls back to siftsort.save in the working directory.
    const std::vector<Case> cases = {
        {"nothing typed, no file", {}, {}, false, nullptr},
        {"a criterion added, no file name", {}, {}, true, "siftsort.save"},
        {"a criterion added to a loaded file", {"plan.ss"}, {"plan.ss"}, true, "plan.ss.save"},
        {"a loaded file left as it was", {"plan.ss"}, {"plan.ss"}, false, nullptr},
        {"an earlier rescue file is kept", {"plan.ss"}, {"plan.ss", "plan.ss.save"}, true, "plan.ss.save.1"},
        {"two earlier rescue files", {}, {"siftsort.save", "siftsort.save.1"}, true, "siftsort.save.2"},
        {"a new name from the command line", {"new.ss"}, {}, true, "new.ss.save"},
        {"a data file's folder that takes no file", {"gone/plan.ss"}, {}, true, "siftsort.save"},
    };
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        // plan.ss must load, so it gets a real image; the other files get bytes that no rescue
        // would write, so that overwriting one shows.
        for (const std::string& name : c.existing) write_bytes(name, name == "plan.ss" ? plan_image() : earlier);
        start_fresh();
        press({ANY});
        if (c.change) add_criterion();
        press({HANGUP_KEY});
        // An initializer_list cannot be made from a vector, so only the first argument is passed
        // on: a case can have one at most.
        const int status = c.args.empty() ? run_program({}) : run_program({c.args[0]});
        EXPECT_EQ(129, status);
        std::vector<std::string> want = c.existing;
        if (c.rescue) want.push_back(c.rescue);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, listing());
        for (const std::string& name : c.existing) {
            if (name != "plan.ss") {
                EXPECT_EQ(earlier, read_bytes(name)) << name;
            }
        }
        if (c.rescue) {
            // The exit is an exception that run_program catches, so the tables are still in memory
            // here and can be compared with the file.
            EXPECT_EQ(image_of_tables(), read_bytes(c.rescue));
            EXPECT_EQ("New", trimmed(criteria[count_criteria(criteria) - 1].name));
            EXPECT_EQ("siftsort: the unsaved work was written to " + std::string(c.rescue) + "\n", memory_stderr());
        } else {
            EXPECT_EQ("", memory_stderr());
        }
    }
}

// Two criteria and two objects, as the supplier comparison the hang-up
// cases start from.
Bytes supplier_image() {
    start_fresh();
    set_criterion(0, "Price", -3);
    set_criterion(1, "Quality", 5);
    set_object(0, "Acme", {2, 4}, 14);
    set_object(1, "Brill", {5, 1}, -10);
    Bytes b = image_of_tables();
    start_fresh();
    return b;
}

// Whatever the screen is doing when the terminal goes away, the rescue file
// holds the changes finished before it, loads, and lies beside the file
// that was loaded. Each case makes a finished change, then starts another
// that the hang-up cuts short.
TEST_F(StartAndRescue, HangUpInTheMiddleOfAnythingKeepsTheFinishedChangesInAFileThatLoads) {
    // The three ENTERs finish the name, the sign and the slider; with fewer the criterion is still
    // being added, as the first cases below show.
    const std::vector<int> add_done = {K_INSERT, 'D', 'o', 'n', 'e', K_ENTER, K_ENTER, K_ENTER};
    const std::vector<int> list = {K_F10, K_ENTER};  // the object screen
    struct Case {
        const char* what;
        std::vector<int> finished;
        std::vector<int> cut_short;
    };
    auto then = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // What is in finished must change the tables, or the check against supplier fails. Counting
    // ENTERs matters: with Done there are three criteria, so an object takes one ENTER for its
    // name and three for its ratings, and "the last rating" stops after three in all.
    const std::vector<Case> cases = {
        {"a criterion being added: its name", add_done, {K_INSERT, 'H', 'a', 'l'}},
        {"a criterion being added: its name entered", add_done, {K_INSERT, 'H', 'a', 'l', K_ENTER}},
        {"a criterion being added: its sign", add_done, {K_INSERT, 'H', K_ENTER, '-'}},
        {"a criterion being added: its slider", add_done, {K_INSERT, 'H', K_ENTER, K_ENTER, K_RIGHT}},
        {"a criterion being changed: its name", add_done, {K_ENTER, 'X', K_ENTER}},
        {"a criterion being changed: its sign", add_done, {K_ENTER, K_ENTER, '-'}},
        {"a criterion being changed: its slider", add_done, {K_ENTER, K_ENTER, K_ENTER, K_LEFT}},
        {"the menu", add_done, {K_F10, K_RIGHT}},
        {"the help page", add_done, {K_F10, 'H', K_ENTER}},
        {"the Save prompt", add_done, {K_F10, 'S', K_ENTER, 'x', 'y'}},
        {"the overwrite question", add_done, {K_F10, 'S', K_ENTER, K_ENTER}},
        {"the Exit prompt", add_done, {K_F10, 'E', K_ENTER}},
        {"the Load prompt", add_done, {K_F10, 'L', K_ENTER, 'q'}},
        {"the notice of a failed Load", add_done, {K_F10, 'L', K_ENTER, 'q', K_ENTER}},
        {"the Wipe question", add_done, {K_F10, 'W', K_ENTER}},
        {"the notice of no criteria", then(add_done, {K_F10, 'W', K_ENTER, 'y'}), list},
        {"the object list", then(add_done, list), {}},
        {"an object being added: its name", then(add_done, list), {K_INSERT, 'Z', 'e'}},
        {"an object being added: a rating", then(add_done, list), {K_INSERT, 'Z', K_ENTER, K_RIGHT}},
        {"an object being added: the last rating",
         then(add_done, list),
         {K_INSERT, 'Z', K_ENTER, K_ENTER, K_ENTER, K_LEFT}},
        {"an object being changed: its name", then(add_done, list), {K_ENTER, 'Q', 'r'}},
        {"an object being changed: a rating", then(add_done, list), {K_ENTER, K_ENTER, K_RIGHT, K_ENTER, K_LEFT}},
        {"an object added, then another begun",
         then(add_done, then(list, {K_INSERT, 'Y', K_ENTER, K_ENTER, K_ENTER, K_ENTER})),
         {K_INSERT, 'Z'}},
        {"a criterion removed, then one begun", {K_DELETE}, {K_INSERT, 'H', K_ENTER}},
    };
    const Bytes supplier = supplier_image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        write_bytes("supplier.ss", supplier);

        // The tables once the finished change is made and nothing else is.
        start_fresh();
        press({ANY});
        for (int k : c.finished) press({k});
        ASSERT_EQ(-1, run_program({"supplier.ss"}));
        const Bytes finished = image_of_tables();
        ASSERT_NE(supplier, finished) << "the case makes no change to keep";

        // The second run repeats the same keys from a fresh start, then adds the unfinished change
        // and the hang-up; the first run has supplied the bytes to expect.
        start_fresh();
        press({ANY});
        for (int k : c.finished) press({k});
        for (int k : c.cut_short) press({k});
        press({HANGUP_KEY});
        EXPECT_EQ(129, run_program({"supplier.ss"}));
        EXPECT_EQ("siftsort: the unsaved work was written to supplier.ss.save\n", memory_stderr());
        // value_or turns a file that cannot be read into an empty image, so the check fails and
        // the case goes on.
        EXPECT_EQ(supplier, read_bytes("supplier.ss").value_or(Bytes{}));
        const Bytes rescued = read_bytes("supplier.ss.save").value_or(Bytes{});
        Criterion crit[MAX_CRITERIA + 1];
        Object objs[MAX_OBJECTS + 1];
        const char* why = "";
        // Decoded into local tables, which leaves the live ones alone; if the image is refused,
        // why tells the reason.
        EXPECT_EQ(ImageStatus::accepted, decode_image(rescued.data(), rescued.size(), crit, objs, &why)) << why;
        // Equal bytes prove that no part of the cut-off change got in: after a half-typed "Hal"
        // the file must still hold only the criteria up to Done.
        EXPECT_EQ(finished, rescued);
    }
}

TEST_F(StartAndRescue, NothingIsRescuedAfterSaveOrWhenTheUserEnds) {
    // Saved, then the terminal goes away: the work is in the file already.
    press({ANY});
    add_criterion();
    press({K_F10, 'S', K_ENTER});
    type("kept.ss\r");
    press({HANGUP_KEY});
    EXPECT_EQ(129, run_program({}));
    // Hanging up still ends with 129, but the saved tables no longer count as changed, so kept.ss
    // stays alone.
    EXPECT_EQ(std::vector<std::string>{"kept.ss"}, listing());

    // Ctrl-C is the user's own choice to drop the work.
    start_fresh();
    press({ANY});
    add_criterion();
    press({K_BREAK});
    EXPECT_EQ(0, run_program({}));
    // kept.ss is left from the first half. The criterion added since was never saved, yet K_BREAK
    // ends with 0 and writes no file.
    EXPECT_EQ(std::vector<std::string>{"kept.ss"}, listing());
    EXPECT_EQ("", memory_stderr());
}

}  // namespace

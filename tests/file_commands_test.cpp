// Save and Load as the user meets them: the prompt, the overwrite question,
// the notices, and what ends up on disk and in the tables. Each test runs
// in a fresh temporary directory.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "file_bytes.h"
#include "datafile/datafile.h"
#include "files_testing.h"
#ifndef _WIN32
#include "other_user.h"
#endif
#include "screen/screen.h"
#include "support.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {


const std::string FILE_ERROR = "notice File Error!@35 / <Press any key>@33";
const std::string NOT_SIFT = "notice Not an S&S file !@32 / <Press any key>@33";
const std::string EXISTS = "notice File already exists!@30 / Overwrite? (y/N)@32";
// The title with the code page 437 box characters that join it to the border. It is 19 bytes long,
// the number of cells read back from row 11, column 29.
const std::string PROMPT_TITLE = "\xB4 Enter file name \xC3";



// The names in a directory, hidden ones included, sorted.
std::vector<std::string> listing(const std::string& dir = ".") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An all-blank string gives an empty result and leaves first as it was, so a caller sets it to 0
// beforehand. For "  ab " the result is "ab" and first becomes 2.
std::string without_outer_blanks(const std::string& s, int* first = nullptr) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(' ');
    if (first) *first = int(a);
    return s.substr(a, b - a + 1);
}

// What the screen shows while a key is awaited: a notice with each line's
// text and column, or the prompt with the name its field shows.
std::string what_is_awaited() {
    // Two corners tell a notice, whose text then lies in columns 29 to 51 of rows 11 and 12.
    // Neither the prompt box nor the lower-case letters of paint_background put a corner in both
    // cells, so they cannot pass for one.
    if (char_at(10, 28) == 0xDA && char_at(13, 52) == 0xD9) {
        int col1 = 0, col2 = 0;
        const std::string line1 = without_outer_blanks(cells_text(11, 29, 23), &col1);
        const std::string line2 = without_outer_blanks(cells_text(12, 29, 23), &col2);
        return "notice " + line1 + "@" + std::to_string(29 + col1) + " / " + line2 + "@" + std::to_string(29 + col2);
    }
    if (cells_text(11, 29, 19) == PROMPT_TITLE) return "prompt [" + without_outer_blanks(cells_text(12, 9, 60)) + "]";
    return "something else";
}

// A background with no box characters, to show what a command left behind.
void paint_background() {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // A cell put back from another row shows by its attribute, which is different in each
            // row, and one from a neighbouring column by its letter. Row 14, column 7 gets 'b', as
            // (14 * 7 + 7) % 26 is 1.
            cell_char(r, c) = uint8_t('a' + (r * 7 + c) % 26);
            cell_attr(r, c) = uint8_t(0x17 + r);
        }
}

// Runs the command once for every prefix of the keys, each time from the
// same start (`setup` restores it), and lists what the screen awaited when
// the keys ran out: so every notice is seen while it waits for its key.
// The last run gets every key and is left in place for further checks.
std::vector<std::string> waits_during(void (*command)(), const std::string& keys, const std::function<void()>& setup) {
    std::vector<std::string> seen;
    // A run with n keys stops where key n + 1 would be read. For the five keys of "a.ss\r" there
    // are six runs: the first five stop at the prompt and become one entry, and the sixth returns.
    for (size_t n = 0; n <= keys.size(); ++n) {
        start_fresh();
        paint_background();
        // Comes before setup, which may arm a fault of its own, and clears one that the run before
        // did not use up.
        files_inject_fault(FileFault::none);
        setup();
        memory_push_text(keys.substr(0, n));
        // Neither of the answers 0 and 1, so a command that returns without setting edit_ok is
        // listed with 85.
        edit_ok = 0x55;
        std::string now;
        try {
            command();
            now = "returned edit_ok=" + std::to_string(edit_ok);
            if (memory_keys_left() != 0) now += " with keys left";
        } catch (const KeysExhausted&) {
            now = what_is_awaited();
        }
        // Typing in the field changes it; the name it opened with is what counts.
        const bool same_prompt = !seen.empty() && now.rfind("prompt", 0) == 0 && seen.back().rfind("prompt", 0) == 0;
        // Folds only prompts that follow one another. Equal notices in a row stay separate, so an
        // answer of two bytes lists its notice twice.
        if (!same_prompt) seen.push_back(now);
        if (now.rfind("returned", 0) == 0) break;
    }
    return seen;
}

std::string field_text() { return std::string(file_name, FILE_NAME_WIDTH); }

// The image of empty tables: 5 bytes of magic, 11 criteria of 42 bytes from offset 5 and 21
// objects of 64 bytes from offset 467, so 5 + 462 + 1344 = 1811. Tests build other files by
// changing bytes at these offsets.
Bytes magic_and_zeros() {
    Bytes b(1811, 0);
    std::memcpy(b.data(), "S&S1a", 5);
    return b;
}

// The tables most tests start from: two criteria, two objects, and
// leftovers in empty slots.
void some_tables() {
    set_criterion(0, "Comfort", 8);
    set_criterion(1, "Cost", -6);
    // Slots without a weight or a score are empty, yet their leftovers, like the reserved byte
    // below, have to survive a save and a load.
    criteria[4].name[0] = 'L';
    set_object(0, "Armchair", {4, 2}, 20);
    set_object(1, "Stool", {1, 5}, ZERO_SUM_MARK);
    set_object(5, "cancelled", {3}, 0);
    objects[1].reserved = 0xA7;
}

// Copies both tables byte for byte, end slots included, at the point where it is declared.
// matches_tables compares that copy with the tables as they are by then. Tests of refused commands
// use it the other way round: they copy what the command left, build the starting tables again and
// compare.
struct Snapshot {
    Criterion crit[MAX_CRITERIA + 1];
    Object objs[MAX_OBJECTS + 1];
    Snapshot() {
        std::memcpy(crit, criteria, sizeof crit);
        std::memcpy(objs, objects, sizeof objs);
    }
    bool matches_tables() const {
        return std::memcmp(crit, criteria, sizeof crit) == 0 && std::memcmp(objs, objects, sizeof objs) == 0;
    }
};

// Works with short relative names by moving the whole process into a new directory, so two of
// these tests cannot run at the same time in one process. mounted stays empty unless a test has
// really mounted something there.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir = fs::current_path();
        dir = make_temp_dir("siftsort-files").string();
        fs::current_path(dir);
        start_fresh();
    }
    void TearDown() override {
        files_inject_fault(FileFault::none);
#ifndef _WIN32
        // The mount has to go before remove_all reaches its directory, which cannot be removed
        // while something is mounted on it. MNT_DETACH takes it away even if it is still in use.
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
#endif
        // Leaves the directory before it is removed, since Windows refuses to remove a process's
        // working directory.
        fs::current_path(previous_dir);
        fs::remove_all(dir);
    }
    fs::path previous_dir;
    std::string dir;
    std::string mounted;
};

TEST_F(FileCommands, PromptBoxOnColourAndMono) {
    for (const bool is_mono : {false, true}) {
        start_fresh(is_mono ? MODE_MONO : MODE_COLOUR);
        mono = is_mono;
        paint_background();
        std::memcpy(file_name, "old.ss", 6);
        const uint8_t fill = is_mono ? 0x07 : 0x30;
        // The highlight flips these bits of the fill: 0x30 ^ 0x10 = 0x20 in colour, and 0x07 ^
        // 0x77 = 0x70, reverse video, in mono.
        const uint8_t mask = is_mono ? 0x77 : 0x10;
        ASSERT_TRUE(run_until_keys_run_out(save_file));

        EXPECT_EQ(PROMPT_TITLE, cells_text(11, 29, 19));
        EXPECT_EQ(0xDA, char_at(11, 7));
        EXPECT_EQ(0xBF, char_at(11, 71));
        EXPECT_EQ(0xC0, char_at(13, 7));
        EXPECT_EQ(0xD9, char_at(13, 71));
        EXPECT_EQ(0xC4, char_at(11, 28));
        EXPECT_EQ(0xC4, char_at(11, 48));
        EXPECT_EQ(0xB3, char_at(12, 7));
        EXPECT_EQ(0xB3, char_at(12, 71));
        // The shadow is the box, rows 11 to 13 and columns 7 to 71, moved one down and one to the
        // right. What shows of it is column 72 from row 12 and row 14 from column 8.
        for (int r = 12; r <= 14; ++r) EXPECT_EQ(SHADOW_CHAR, char_at(r, 72)) << r;
        for (int c = 8; c <= 72; ++c) EXPECT_EQ(SHADOW_CHAR, char_at(14, c)) << c;
        EXPECT_EQ(uint8_t('a' + (14 * 7 + 7) % 26), char_at(14, 7));  // left of the shadow
        EXPECT_EQ(uint8_t('a' + (10 * 7 + 7) % 26), char_at(10, 7));  // above the box
        EXPECT_EQ(' ', char_at(12, 8));
        EXPECT_EQ(fill, attr_at(12, 8));
        EXPECT_EQ(fill, attr_at(12, 70));
        EXPECT_EQ(fill, attr_at(13, 40));
        // The field: columns 9 to 68 highlighted, the cursor cell at 9 not.
        EXPECT_EQ("old.ss", without_outer_blanks(cells_text(12, 9, 60)));
        EXPECT_EQ(fill, attr_at(12, 9));
        EXPECT_EQ(uint8_t(fill ^ mask), attr_at(12, 10));
        EXPECT_EQ(uint8_t(fill ^ mask), attr_at(12, 68));
        EXPECT_EQ(fill, attr_at(12, 69));
    }
}

TEST_F(FileCommands, SaveWithNothingEnteredWritesTheMagicAndZeros) {
    const auto waits = waits_during(save_file, "a.ss\r", [] {});
    EXPECT_EQ((std::vector<std::string>{"prompt []", "returned edit_ok=1"}), waits);
    EXPECT_EQ(magic_and_zeros(), read_bytes("a.ss"));
    EXPECT_EQ(std::vector<std::string>{"a.ss"}, listing());
    EXPECT_EQ("a.ss" + std::string(56, ' '), field_text());
    // The box is gone: every cell is as the background left it.
    const std::string after = screen_snapshot();
    paint_background();
    EXPECT_EQ(screen_snapshot(), after);
}

TEST_F(FileCommands, SaveThenLoadGivesBackEveryRecord) {
    some_tables();
    criteria[10].name[3] = 'e';  // even a leftover in the end slot goes out as it stands
    press({'r', '.', 's', 's', K_ENTER});
    save_file();
    ASSERT_EQ(1, edit_ok);
    const auto saved = read_bytes("r.ss");
    ASSERT_TRUE(saved);
    EXPECT_EQ(1811u, saved->size());
    // Record 10 starts at 5 + 42 * 10 = 425, so its fourth name byte is at offset 428.
    EXPECT_EQ('e', (*saved)[5 + 42 * 10 + 3]);

    // The load will clear this byte, so the snapshot it is compared with must be taken without it.
    criteria[10].name[3] = 0;
    const Snapshot written;
    std::memset(criteria, 0, sizeof criteria);
    std::memset(objects, 0, sizeof objects);
    set_criterion(0, "other", 1);
    press({K_ENTER});  // the field still holds r.ss
    load_file();
    EXPECT_EQ(1, edit_ok);
    // The end slot is the one place a load mends; the rest comes back as saved.
    EXPECT_TRUE(written.matches_tables());
    EXPECT_EQ(ZERO_SUM_MARK, objects[1].score);
    EXPECT_EQ(2, count_objects(objects));
    EXPECT_EQ("cancelled", trimmed(objects[5].name));

    // Load then Save writes the same bytes again, the mended end slot aside.
    press({'2', K_ENTER});
    save_file();
    Bytes expected = *saved;
    expected[5 + 42 * 10 + 3] = 0;
    EXPECT_EQ(expected, read_bytes("2r.ss"));
}

TEST_F(FileCommands, HandMadeFileLoadsIntoTheTables) {
    Bytes b = magic_and_zeros();
    auto put = [&](size_t at, const std::string& s) { std::memcpy(&b[at], s.data(), s.size()); };
    put(5, "Gr\x94\xE1" "e");                     // Größe
    b[5 + 41] = 0xFD;                              // -3
    put(5 + 42, "\x1B[2J\x07\x01\x7F");            // control bytes stay bytes
    b[5 + 42 + 41] = 9;
    put(467, "\xC9\xCD\xBB box");
    b[467 + 51] = 5;
    b[467 + 52] = 1;
    // The score takes bytes 62 and 63 of an object, low byte first, so 0x34 and 0x12 make 0x1234;
    // the ratings start at byte 51.
    b[467 + 62] = 0x34;
    b[467 + 63] = 0x12;
    put(467 + 64, "minus");
    b[467 + 64 + 51] = 2;
    b[467 + 64 + 52] = 2;
    b[467 + 64 + 62] = 0x9C;  // -100
    b[467 + 64 + 63] = 0xFF;
    b[467 + 128 + 51] = 4;    // empty slot with a leftover rating
    write_bytes("h.ss", b);

    // No such criterion is in the file, so a load that only filled the slots in use would leave it
    // standing.
    set_criterion(5, "gone after the load", 2);
    press({'h', '.', 's', 's', K_ENTER});
    load_file();
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ("Gr\x94\xE1" "e", std::string(criteria[0].name));
    EXPECT_EQ(-3, criteria[0].weight);
    EXPECT_EQ("\x1B[2J\x07\x01\x7F", std::string(criteria[1].name));
    EXPECT_EQ(9, criteria[1].weight);
    EXPECT_EQ(0, criteria[5].weight);
    EXPECT_EQ(2, count_criteria(criteria));
    EXPECT_EQ("\xC9\xCD\xBB box", std::string(objects[0].name));
    EXPECT_EQ(0x1234, objects[0].score);
    EXPECT_EQ(5, objects[0].rating[0]);
    EXPECT_EQ(1, objects[0].rating[1]);
    EXPECT_EQ(-100, objects[1].score);
    EXPECT_EQ(0, objects[2].score);
    EXPECT_EQ(4, objects[2].rating[0]);
    EXPECT_EQ(2, count_objects(objects));
    EXPECT_EQ(nullptr, broken_table_rule(criteria, objects));
}

TEST_F(FileCommands, LoadFailuresShowTheirNoticesAndLeaveTheTables) {
    // A valid image with one criterion of weight 4 and one object rated 2, score 4 * 2 = 8. The
    // cases that spoil this image each change one thing, so a refusal has that one cause.
    const Bytes full = [] {
        Bytes b = magic_and_zeros();
        b[5 + 41] = 4;
        b[467 + 51] = 2;
        b[467 + 62] = 8;
        return b;
    }();
    struct Case {
        const char* what;
        std::function<void()> make;
        // The k answers a notice and \x1b leaves the prompt that comes back. A wrong magic needs
        // two k, because the notice about the S&S file is followed by File Error.
        std::string keys;
        std::vector<std::string> waits;
    };
    const std::string again = "prompt [f.ss]";
    const std::string esc = "returned edit_ok=0";
    const std::vector<Case> cases = {
        {"empty file", [] { write_bytes("f.ss", {}); }, "f.ss\rk\x1b", {"prompt []", FILE_ERROR, again, esc}},
        {"four bytes of the magic", [] { write_bytes("f.ss", {'S', '&', 'S', '1'}); }, "f.ss\rk\x1b",
         {"prompt []", FILE_ERROR, again, esc}},
        {"five other bytes", [] { write_bytes("f.ss", {'S', '&', 'S', '1', 'b'}); }, "f.ss\rkk\x1b",
         {"prompt []", NOT_SIFT, FILE_ERROR, again, esc}},
        {"a whole image with another magic",
         [&] {
             Bytes b = full;
             b[0] = 's';
             write_bytes("f.ss", b);
         },
         "f.ss\rkk\x1b", {"prompt []", NOT_SIFT, FILE_ERROR, again, esc}},
        {"the magic alone", [&] { write_bytes("f.ss", {full.begin(), full.begin() + 5}); }, "f.ss\rk\x1b",
         {"prompt []", FILE_ERROR, again, esc}},
        {"the magic and 100 bytes", [&] { write_bytes("f.ss", {full.begin(), full.begin() + 105}); }, "f.ss\rk\x1b",
         {"prompt []", FILE_ERROR, again, esc}},
        {"one byte short", [&] { write_bytes("f.ss", {full.begin(), full.end() - 1}); }, "f.ss\rk\x1b",
         {"prompt []", FILE_ERROR, again, esc}},
        {"a weight out of range",
         [&] {
             Bytes b = full;
             b[5 + 41] = 12;
             write_bytes("f.ss", b);
         },
         "f.ss\rk\x1b", {"prompt []", FILE_ERROR, again, esc}},
        {"a read failing half way",
         [&] {
             write_bytes("f.ss", full);
             // Offset 900 lies among the objects, behind all the criteria, so a load that read
             // straight into the tables would leave them half replaced.
             files_inject_fault(FileFault::read, 900);
         },
         "f.ss\rk\x1b", {"prompt []", FILE_ERROR, again, esc}},
        {"a directory", [] { fs::create_directory("f.ss"); }, "f.ss\rk\x1b", {"prompt []", FILE_ERROR, again, esc}},
        {"no such file", [] {}, "f.ss\rk\x1b", {"prompt []", FILE_ERROR, again, esc}},
        {"an all-blank name", [&] { write_bytes("f.ss", full); }, "   \rk\x1b",
         {"prompt []", FILE_ERROR, "prompt []", esc}},
        {"three failures, then Esc", [] { write_bytes("f.ss", {'x', 'y', 'z', 'z', 'y'}); }, "f.ss\rkk\rkk\rkk\x1b",
         {"prompt []", NOT_SIFT, FILE_ERROR, again, NOT_SIFT, FILE_ERROR, again, NOT_SIFT, FILE_ERROR, again, esc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("f.ss");
        const auto waits = waits_during(load_file, c.keys, [&] {
            some_tables();
            c.make();
        });
        EXPECT_EQ(c.waits, waits);
        Snapshot now;
        start_fresh();
        some_tables();
        EXPECT_TRUE(now.matches_tables()) << "a failed load changed the tables";
    }
}

TEST_F(FileCommands, LoadTakesAFileLongerThanTheImageAndAfterAFailure) {
    const Bytes image = magic_and_zeros();
    // The 500 extra bytes are not zero, so any of them read into the tables would show. The last
    // object slot, objects[20], ends the image and is checked for that below.
    Bytes b(image.size() + 500, 0xEE);
    std::copy(image.begin(), image.end(), b.begin());
    b[5 + 41] = 2;
    b[467 + 51] = 5;
    b[467 + 62] = 10;
    const auto waits = waits_during(load_file, "x.ss\rkg\r", [&] { write_bytes("gx.ss", b); });
    // The second attempt types g in front of the name the field kept.
    EXPECT_EQ((std::vector<std::string>{"prompt []", FILE_ERROR, "prompt [x.ss]", "returned edit_ok=1"}), waits);
    EXPECT_EQ(2, criteria[0].weight);
    EXPECT_EQ(10, objects[0].score);
    EXPECT_EQ(0, objects[1].score);
    EXPECT_EQ(0, objects[20].score);
}

TEST_F(FileCommands, TrailingBlanksAreNotPartOfTheName) {
    press({'t', '.', 's', 's', ' ', ' ', ' ', K_ENTER});
    save_file();
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(std::vector<std::string>{"t.ss"}, listing());

    // A criterion that t.ss does not hold, so a weight of 0 afterwards shows that the load found
    // the file by its trimmed name.
    set_criterion(0, "x", 1);
    press({K_ENTER});
    load_file();
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(0, criteria[0].weight);

    // Blanks inside the name are kept.
    press({'a', ' ', K_ENTER});  // typed at the front: "a t.ss"
    save_file();
    EXPECT_EQ((std::vector<std::string>{"a t.ss", "t.ss"}), listing());
}

TEST_F(FileCommands, CodePage437NameBecomesUtf8OnDisk) {
    // 0x82 is é in code page 437, which is U+00E9 and so C3 A9 in UTF-8. The file name gets the
    // two bytes, while the field keeps the one.
    press({'c', 'a', 'f', 0x82, '.', 's', 's', K_ENTER});
    save_file();
    EXPECT_EQ(1, edit_ok);
    EXPECT_EQ(std::vector<std::string>{"caf\xC3\xA9.ss"}, listing());
    EXPECT_EQ("caf\x82.ss", trimmed(file_name));
}

TEST_F(FileCommands, OnlyYesOverwrites) {
    const Bytes old = {'o', 'l', 'd', 0, 1, 2};
    struct Case {
        const char* what;
        // A std::string with a length of its own, because the answers for Down and Delete begin
        // with a 0 byte that would end a C string.
        std::string answer;
        bool overwrites;
    };
    const std::vector<Case> cases = {
        {"Enter", "\r", false}, {"n", "n", false},       {"N", "N", false}, {"Esc", "\x1b", false},
        {"blank", " ", false},  {"another letter", "x", false}, {"y", "y", true},  {"Y", "Y", true},
        // Down's scan code 50h is a P: it must not land in the prompt.
        {"Down", std::string("\0\x50", 2), false}, {"Delete", std::string("\0\x53", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An answer that refuses leads back to the prompt, so those cases need an Esc to return.
        // The setup writes old again before each run, so the file checked is the work of the last
        // run alone.
        const auto waits = waits_during(save_file, "o.ss\r" + c.answer + (c.overwrites ? "" : "\x1b"),
                                        [&] { write_bytes("o.ss", old); });
        // The notice waits once for each byte of its answer.
        std::vector<std::string> expected = {"prompt []"};
        expected.insert(expected.end(), c.answer.size(), EXISTS);
        if (c.overwrites) {
            expected.push_back("returned edit_ok=1");
            EXPECT_EQ(expected, waits);
            EXPECT_EQ(magic_and_zeros(), read_bytes("o.ss"));
        } else {
            expected.insert(expected.end(), {"prompt [o.ss]", "returned edit_ok=0"});
            EXPECT_EQ(expected, waits);
            EXPECT_EQ(old, read_bytes("o.ss"));
        }
        EXPECT_EQ(std::vector<std::string>{"o.ss"}, listing());
    }
}

TEST_F(FileCommands, DirectoryCountsAsExistingAndCannotBeOverwritten) {
    const auto waits = waits_during(save_file, "d.ss\ryk\x1b", [] {
        fs::remove_all("d.ss");
        fs::create_directory("d.ss");
    });
    EXPECT_EQ((std::vector<std::string>{"prompt []", EXISTS, FILE_ERROR, "prompt [d.ss]", "returned edit_ok=0"}),
              waits);
    EXPECT_TRUE(fs::is_directory("d.ss"));
    // A save that put its file, or a temporary one, inside the directory would show here.
    EXPECT_TRUE(fs::is_empty("d.ss"));
    EXPECT_EQ(std::vector<std::string>{"d.ss"}, listing());
}

TEST_F(FileCommands, SaveIntoAMissingDirectoryFails) {
    const auto waits = waits_during(save_file, "no/such.ss\rk\x1b", [] {});
    EXPECT_EQ((std::vector<std::string>{"prompt []", FILE_ERROR, "prompt [no/such.ss]", "returned edit_ok=0"}), waits);
    EXPECT_TRUE(listing().empty());
}

TEST_F(FileCommands, EscAtTheFirstPromptChangesNothing) {
    for (void (*command)() : {save_file, load_file}) {
        // zz is typed in front of keep.ss and Esc has to drop it. The waits show only the name the
        // field opened with, so field_text is checked as well.
        const auto waits = waits_during(command, "zz\x1b", [] {
            some_tables();
            std::memcpy(file_name, "keep.ss", 7);
            write_bytes("keep.ss", {'k'});
        });
        EXPECT_EQ((std::vector<std::string>{"prompt [keep.ss]", "returned edit_ok=0"}), waits);
        EXPECT_EQ("keep.ss" + std::string(53, ' '), field_text());
        EXPECT_EQ(Bytes{'k'}, read_bytes("keep.ss"));
        EXPECT_EQ(std::vector<std::string>{"keep.ss"}, listing());
        const Snapshot now;
        start_fresh();
        some_tables();
        EXPECT_TRUE(now.matches_tables());
    }
}

TEST_F(FileCommands, FailedSaveLeavesTheOldFileAndNoTemporary) {
    Bytes old(1811);
    // 7 is odd, so the pattern goes through all 256 byte values before it repeats, and a part
    // written over or moved would show.
    for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(i * 7 + 3);
    for (const SaveFault& c : save_faults()) {
        SCOPED_TRACE(c.what);
        const auto replace = waits_during(save_file, "w.ss\ryk\x1b", [&] {
            some_tables();
            write_bytes("w.ss", old);
            files_inject_fault(c.fault, c.after);
        });
        EXPECT_EQ((std::vector<std::string>{"prompt []", EXISTS, FILE_ERROR, "prompt [w.ss]", "returned edit_ok=0"}),
                  replace);
        EXPECT_EQ(old, read_bytes("w.ss"));
        EXPECT_EQ(std::vector<std::string>{"w.ss"}, listing());

        // Now without an old file: no question comes up, and a failed save may not leave even a
        // part of the new file.
        fs::remove("w.ss");
        const auto create = waits_during(save_file, "n.ss\rk\x1b", [&] { files_inject_fault(c.fault, c.after); });
        EXPECT_EQ((std::vector<std::string>{"prompt []", FILE_ERROR, "prompt [n.ss]", "returned edit_ok=0"}), create);
        EXPECT_TRUE(listing().empty());
    }
}

// The notice says whether the old file may be damaged, and standard error
// says why and what is left when the program ends.
TEST_F(FileCommands, AFailedSaveSaysWhatIsLeftInItsNoticeAndAtTheEnd) {
    const std::string DAMAGED = "notice File may be damaged!@31 / <Press any key>@33";
    const Bytes old(2000, 'o');
    enum Before { none, old_file, linked_old_file };
    struct Case {
        const char* what;
        Before before;
        size_t after;  // bytes written before the disk is full
        std::string notice;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"a new file", none, 900, FILE_ERROR, "the disk is full; nothing was written"},
        {"over an old file", old_file, 900, FILE_ERROR, "the disk is full; the old file is as it was"},
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // Windows saves by rename alone; the browser has no hard links
        {"in place, before the first byte", linked_old_file, 0, FILE_ERROR,
         "the disk is full; the old file is as it was"},
        {"in place, half way", linked_old_file, 900, DAMAGED,
         "the disk is full; the file has changed: it was being rewritten in place and may now be incomplete"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        if (c.before != none) write_bytes("w.ss", old);
        // Gives the file a second name. A rename over w.ss would leave other.ss with the old
        // contents, so such a file is rewritten in place, and that is the case in which a failure
        // can spoil it.
        if (c.before == linked_old_file) fs::create_hard_link("w.ss", "other.ss");
        const std::string keys = c.before == none ? "w.ss\rk\x1b" : "w.ss\ryk\x1b";
        const auto waits = waits_during(save_file, keys, [&] {
            some_tables();
            files_inject_fault(FileFault::write, c.after);
        });
        std::vector<std::string> want = {"prompt []", c.notice, "prompt [w.ss]", "returned edit_ok=0"};
        if (c.before != none) want.insert(want.begin() + 1, EXISTS);
        EXPECT_EQ(want, waits);

        // The whole program: the failed Save, then Ctrl-C or a hang-up.
        for (const int end : {int(K_BREAK), HANGUP_KEY}) {
            // Starts from the same files again, because the half-way case has just changed w.ss.
            for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
            if (c.before != none) write_bytes("w.ss", old);
            if (c.before == linked_old_file) fs::create_hard_link("w.ss", "other.ss");
            start_fresh();
            // Insert adds a criterion, N names it, the three Enters take the editor through name,
            // sign and priority, and F10, S and Enter choose Save. The criterion is the unsaved
            // work that a hang-up writes out.
            press({'x', K_INSERT, 'N', K_ENTER, K_ENTER, K_ENTER, K_F10, 'S', K_ENTER});
            memory_push_text(keys);
            press({end});
            files_inject_fault(FileFault::write, c.after);
            const int status = run_program({});
            files_inject_fault(FileFault::none);
            // 129 is 128 + 1, the status a shell gives for a program ended by signal 1, the
            // hang-up.
            EXPECT_EQ(end == K_BREAK ? 0 : 129, status);
            std::string said = "siftsort: Save could not write 'w.ss': " + c.note + "\n";
            if (end == HANGUP_KEY) said += "siftsort: the unsaved work was written to w.ss.save\n";
            EXPECT_EQ(said, memory_stderr());
        }
    }

    // A later Save to the same name that succeeds leaves nothing to say.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    start_fresh();
    press({'x', K_F10, 'S', K_ENTER});
    memory_push_text("w.ss\rk\x1b");
    press({K_F10, 'S', K_ENTER, K_ENTER});  // the field holds the name still
    press({K_BREAK});
    // The fault strikes once, so the first Save fails and the second, under the same name,
    // succeeds.
    files_inject_fault(FileFault::write, 900);
    EXPECT_EQ(0, run_program({}));
    EXPECT_EQ("", memory_stderr());
    EXPECT_TRUE(fs::exists("w.ss"));
}

#ifndef _WIN32
// What POSIX alone has: mounts, symbolic links for anyone, permission bits.
TEST_F(FileCommands, FullDiskLeavesTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    fs::create_directory("small");
    if (mount("tmpfs", "small", "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Set only after the mount has succeeded, so that TearDown unmounts nothing else.
    mounted = dir + "/small";
    Bytes old(1811, 0x61);
    // The old file takes the only page the file system has.
    const auto waits = waits_during(save_file, "small/w.ss\ryk\x1b", [&] { write_bytes("small/w.ss", old); });
    EXPECT_EQ((std::vector<std::string>{"prompt []", EXISTS, FILE_ERROR, "prompt [small/w.ss]", "returned edit_ok=0"}),
              waits);
    EXPECT_EQ(old, read_bytes("small/w.ss"));
    EXPECT_EQ(std::vector<std::string>{"w.ss"}, listing("small"));
}

TEST_F(FileCommands, SymbolicLinksStayAndTheirTargetsGetTheContents) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system stores every link as an absolute path";
#endif
    fs::create_directory("data");
    write_bytes("data/real.ss", {'o', 'l', 'd'});
    fs::create_symlink("data/real.ss", "link.ss");
    // A save that took this target from the working directory would create real.ss beside data,
    // and the last listing would show it.
    fs::create_symlink("real.ss", "data/relative.ss");  // relative to its own directory
    fs::create_symlink("link.ss", "chain.ss");
    // made.ss does not exist yet. The overwrite question is still expected, because the link
    // itself exists, and the save creates made.ss through it.
    fs::create_symlink("made.ss", "dangling.ss");
    struct Case {
        const char* name;
        const char* gets_contents;
    };
    for (const Case c : {Case{"link.ss", "data/real.ss"}, Case{"data/relative.ss", "data/real.ss"},
                         Case{"chain.ss", "data/real.ss"}, Case{"dangling.ss", "made.ss"}}) {
        SCOPED_TRACE(c.name);
        write_bytes("data/real.ss", {'o', 'l', 'd'});
        const auto waits = waits_during(save_file, std::string(c.name) + "\ry", [] {});
        EXPECT_EQ((std::vector<std::string>{"prompt []", EXISTS, "returned edit_ok=1"}), waits);
        EXPECT_EQ(magic_and_zeros(), read_bytes(c.gets_contents));
        // A rename over the link would turn it into a plain file.
        EXPECT_TRUE(fs::is_symlink(c.name));
    }
    EXPECT_EQ("data/real.ss", fs::read_symlink("link.ss").string());
    EXPECT_EQ("real.ss", fs::read_symlink("data/relative.ss").string());
    EXPECT_EQ("link.ss", fs::read_symlink("chain.ss").string());
    EXPECT_EQ("made.ss", fs::read_symlink("dangling.ss").string());
    EXPECT_EQ((std::vector<std::string>{"real.ss", "relative.ss"}), listing("data"));
    EXPECT_EQ((std::vector<std::string>{"chain.ss", "dangling.ss", "data", "link.ss", "made.ss"}), listing());
}

TEST_F(FileCommands, ReplacingKeepsPermissionBitsAndNewFilesFollowTheUmask) {
    for (const mode_t mode : {0640, 0600, 0755, 0604}) {
        SCOPED_TRACE(mode);
        write_bytes("p.ss", {'o'});
        ASSERT_EQ(0, chmod("p.ss", mode));
        waits_during(save_file, "p.ss\ry", [] {});
        ASSERT_EQ(magic_and_zeros(), read_bytes("p.ss"));
        struct stat st;
        ASSERT_EQ(0, stat("p.ss", &st));
        EXPECT_EQ(mode, st.st_mode & 07777);
    }
    for (const mode_t mask : {022, 027, 077, 0}) {
        SCOPED_TRACE(mask);
        fs::remove("n.ss");
        // The umask belongs to the whole process, so it is put back at once, before a check can
        // leave the test.
        const mode_t previous = umask(mask);
        waits_during(save_file, "n.ss\r", [] {});
        umask(previous);
        struct stat st;
        ASSERT_EQ(0, stat("n.ss", &st));
        // 0666 without the bits of the mask: a mask of 027 gives 0640, and 0 gives 0666.
        EXPECT_EQ(0666 & ~mask, st.st_mode & 07777);
    }
}

// Root may write any file, so under root the save is nobody's.
TEST_F(FileCommands, WriteProtectedFileIsNotReplaced) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system has one user and no fork";
#endif
    // The save below runs as another user, who has to be able to enter the directory.
    ASSERT_EQ(0, chmod(dir.c_str(), 0755));
    write_bytes("ro.ss", {'r', 'o'});
    ASSERT_EQ(0, chmod("ro.ss", 0444));
    // The save runs in a child process, whose memory the parent does not share, so each wait is
    // sent over as text with a | after it and compared as one string.
    const auto run = run_without_root([](int tell) {
        for (const std::string& wait : waits_during(save_file, "ro.ss\ryk\x1b", [] {})) tell_parent(tell, wait + "|");
        return true;
    });
    ASSERT_NE(100, run.status) << "cannot become nobody";
    EXPECT_EQ("prompt []|" + EXISTS + "|" + FILE_ERROR + "|prompt [ro.ss]|returned edit_ok=0|", run.said);
    EXPECT_EQ((Bytes{'r', 'o'}), read_bytes("ro.ss"));
    EXPECT_EQ(std::vector<std::string>{"ro.ss"}, listing());
}
#endif

#ifndef _WIN32
TEST_F(FileCommands, SaveRefusesALinkSomeoneElsePlantedInASharedFolder) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system has one user";
#endif
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    fs::create_directory("shared");
    ASSERT_EQ(0, chmod("shared", 01777));
    fs::create_directory("victim");
    write_bytes("victim/precious.txt", {'p'});
    ASSERT_EQ(0, symlink("../victim/precious.txt", "shared/report.ss"));
    // lchown changes the link itself, where chown would follow it and change precious.txt. The
    // save runs as root, so the link belongs to someone else.
    ASSERT_EQ(0, lchown("shared/report.ss", NOBODY, NOGROUP));
    const auto waits = waits_during(save_file, "shared/report.ss\ryk\x1b", [] {});
    EXPECT_EQ((std::vector<std::string>{"prompt []", EXISTS, FILE_ERROR, "prompt [shared/report.ss]",
                                        "returned edit_ok=0"}),
              waits);
    EXPECT_EQ(Bytes{'p'}, read_bytes("victim/precious.txt"));
    EXPECT_EQ(std::vector<std::string>{"report.ss"}, listing("shared"));
}

// The user's own file in a folder they may not write: Save, and so Exit,
// get through.
TEST_F(FileCommands, SaveOfOnesOwnFileInAFolderOneMayNotWrite) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system has one user and no fork";
#endif
    ASSERT_EQ(0, chmod(dir.c_str(), 0755));
    fs::create_directory("locked");
    write_bytes("locked/plan.ss", {'o', 'l', 'd'});
    ASSERT_EQ(0, chown("locked/plan.ss", user_without_root(), group_without_root()));
    // Without write permission on the folder, the user can neither create a file beside plan.ss
    // nor rename one over it, so the save has to write into the file itself.
    ASSERT_EQ(0, chmod("locked", 0555));
    const auto run = run_without_root([](int) {
        start_fresh();
        type("locked/plan.ss");
        press({K_ENTER, 'y'});
        try {
            save_file();
        } catch (const KeysExhausted&) {
            return false;  // still asking: the save failed
        }
        return edit_ok == 1;
    });
    ASSERT_NE(100, run.status) << "cannot become nobody";
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(magic_and_zeros(), read_bytes("locked/plan.ss"));
    EXPECT_EQ(std::vector<std::string>{"plan.ss"}, listing("locked"));
    // TearDown could not remove plan.ss from a folder without write permission unless it ran as
    // root.
    ASSERT_EQ(0, chmod("locked", 0755));
}
#endif

}  // namespace

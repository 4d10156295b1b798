// The command line: help, version, statuses and the messages for files
// that cannot be used; and that no byte of a name escapes its format.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "tool/sheets/csv_reader.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

// The tool's own help must name all five commands, and each of them must answer --help with status
// 0. The text sought ends in the command's own name, so one command cannot pass by printing
// another's usage.
TEST(Command, HelpForTheToolAndEachCommand) {
    const ToolRun help = run_tool_with({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"rank", "why", "sensitivity", "export", "import"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
        const ToolRun sub = run_tool_with({command, "--help"});
        EXPECT_EQ(sub.status, 0) << command;
        EXPECT_NE(sub.out.find(std::string("Usage: siftsort-tool ") + command), std::string::npos) << sub.out;
    }
    EXPECT_NE(run_tool_with({"rank", "--help"}).out.find("--format"), std::string::npos);
    EXPECT_NE(run_tool_with({"import", "--help"}).out.find("--force"), std::string::npos);
}

TEST(Command, Version) {
    const ToolRun run = run_tool_with({"--version"});
    EXPECT_EQ(run.status, 0);
    // "siftsort-tool " is 14 characters with its space, so the version that follows is left open
    // and can change without touching this test. Shorter output gives a shorter substring and a
    // failed comparison, not an exception.
    EXPECT_EQ(run.out.substr(0, 14), "siftsort-tool ");
}

TEST(Command, UsageErrorsGiveStatus2AndPointToHelp) {
    // Status 2 stands for arguments that make no sense, where the tests below expect 1 for a file
    // that cannot be used. The lines are: no command, an unknown one, rank without its file, a
    // format that does not exist, import with one name instead of two, and a bad value for
    // --ratings. The test makes none of the files named, so the arguments alone must lead to the
    // 2.
    const std::vector<std::vector<std::string>> lines{
        {}, {"frobnicate"}, {"rank"}, {"rank", "a.dat", "--format", "xml"}, {"import", "a.csv"},
        {"export", "a.dat", "--ratings", "stars"}};
    for (const auto& args : lines) {
        const ToolRun run = run_tool_with(args);
        // The first line has no arguments, and args[0] of an empty vector would be undefined
        // behaviour.
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The contents are a std::string because some hold zero bytes, where a C string would end. The
// fragment is what the message must say straight after the quoted path.
struct FileCase {
    const char* what;
    std::string bytes;
    const char* fragment;
};

// Encodes empty tables and lets the callback spoil the finished bytes, so the damage is the one
// difference from a normal image. The global tables are left cleared. The callback is a plain
// function pointer, which a lambda converts to only if it captures nothing.
std::string image_with(void (*damage)(uint8_t*)) {
    clear_tables();
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);
    damage(image);
    return std::string(reinterpret_cast<const char*>(image), sizeof image);
}

TEST(Command, FilesThatCannotBeUsedSayWhatToDo) {
    TempDir dir;
    // "S&" is the start of "S&S1a" but too short to be recognised, so it counts as foreign. The
    // third case has the five bytes and 100 zeros, hence 105 in its message. The last two spoil
    // one byte each: a weight of 12, where the largest used here is 9, and a byte 64 * 20 + 62 =
    // 1342 past OBJECTS_OFFSET.
    const FileCase cases[] = {
        {"text", "hello, world\n", "is not a Sift & Sort data file"},
        {"short and foreign", "S&", "is not a Sift & Sort data file"},
        {"cut short", std::string("S&S1a") + std::string(100, '\0'), "is damaged: it is cut short (105 of 1811 bytes)"},
        {"weight out of range", image_with([](uint8_t* b) { b[CRITERIA_OFFSET + 41] = 12; }), "is damaged: "},
        {"end slot in use", image_with([](uint8_t* b) { b[OBJECTS_OFFSET + 64 * 20 + 62] = 1; }), "is damaged: "},
    };
    for (const auto& c : cases) {
        const std::string path = dir.path("file.dat");
        write_text(path, c.bytes);
        for (const char* command : {"rank", "why", "sensitivity", "export"}) {
            const ToolRun run = run_tool_with({command, path});
            EXPECT_EQ(run.status, 1) << c.what;
            // Nothing may reach standard output on failure, or a script that redirects it would
            // keep part of a result.
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_NE(run.err.find("siftsort-tool: '" + path + "' " + c.fragment), std::string::npos)
                << c.what << ": " << run.err;
        }
    }
    const ToolRun missing = run_tool_with({"rank", dir.path("nothing.dat")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such file; check the name"), std::string::npos) << missing.err;
    // An empty name makes the path that of the temporary directory itself.
    const ToolRun directory = run_tool_with({"rank", dir.path("")});
    EXPECT_EQ(directory.status, 1);
    EXPECT_NE(directory.err.find("it is a directory"), std::string::npos) << directory.err;
}

// As the program's Load: what follows the first 1811 bytes is not looked at.
TEST(Command, ALongerFileReadsAsItsFirst1811Bytes) {
    TempDir dir;
    build_worked_example();
    const std::string path = save_tables(dir, "plan.dat");
    const ToolRun whole = run_tool_with({"rank", path});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // The stream is a temporary, destroyed at the end of this statement, so the 300 bytes are
    // flushed and the file closed before the tool reads it again. Append mode leaves the saved
    // bytes as they were.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(300, '\xEE');
    const ToolRun longer = run_tool_with({"rank", path});
    EXPECT_EQ(longer.status, 0) << longer.err;
    EXPECT_EQ(longer.out, whole.out);
}

// Every byte that a name may hold, spread over the names of a data set.
void every_byte_in_names() {
    clear_tables();
    // The literal is split after \x9B because a hex escape takes in as many hex digits as follow:
    // unsplit, it would swallow the 31 too.
    add_criterion("Crit \x1B]0;x\x07 \x9B" "31m", 1);
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += char(b);
    // The 255 bytes in steps of 50 make six objects, five with 50 bytes and a last one with 5. The
    // count of exported records below rests on this.
    for (size_t start = 0; start < bytes.size(); start += 50) add_object(bytes.substr(start, 50), {3});
}

// Tells whether the text holds something a terminal would act on. A line feed is let through, and
// with allow_cr a carriage return too, but just when a line feed follows it. Other bytes below
// 0x20 count as controls, the tab among them. A lone byte from 0x80 up is not reported, as the
// later checks look for whole UTF-8 sequences.
bool has_control(const std::string& text, bool allow_cr) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (b == '\n' || (allow_cr && b == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) continue;
        if (b < 0x20 || b == 0x7F) return true;
        // C1 controls, U+0080 to U+009F, as UTF-8.
        if (b == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) < 0xA0) return true;
        // What turns a line round: U+061C, U+200E/F, U+2028 to U+202E, U+2066 to U+2069.
        const auto next = [&](size_t k) { return i + k < text.size() ? uint8_t(text[i + k]) : 0; };
        if (b == 0xD8 && next(1) == 0x9C) return true;
        // U+202E, for example, is E2 80 AE: the third byte lies in A8 to AE, which covers U+2028
        // to U+202E. Past the end of the text next() gives 0, which matches none of these ranges,
        // so a sequence cut off at the end is not reported.
        if (b == 0xE2 && next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F || (next(2) >= 0xA8 && next(2) <= 0xAE)))
            return true;
        if (b == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return true;
    }
    return false;
}

TEST(Command, NoByteOfANameActsOnTheTerminalOrTheFormat) {
    TempDir dir;
    every_byte_in_names();
    const std::string file = save_tables(dir, "bytes.dat");
    for (const char* command : {"rank", "why", "sensitivity"}) {
        for (const char* format : {"text", "csv", "json", "markdown"}) {
            const ToolRun run = run_tool_with({command, file, "--format", format});
            ASSERT_EQ(run.status, 0) << run.err;
            // CSV is the one format here whose lines may end in CR LF, so a carriage return is
            // allowed for it alone.
            EXPECT_FALSE(has_control(run.out, std::string(format) == "csv")) << command << " " << format;
        }
        json parsed;
        // The parser throws on malformed JSON and on strings that are not valid UTF-8, so this
        // covers both the escaping and the encoding of the names.
        EXPECT_NO_THROW(parsed = json::parse(run_tool_with({command, file, "--format", "json"}).out));
        // Each CSV record holds as many fields as the heading row.
        std::vector<CsvRecord> records;
        std::vector<Problem> problems;
        ASSERT_TRUE(read_csv(run_tool_with({command, file, "--format", "csv"}).out, records, problems));
        EXPECT_TRUE(problems.empty());
        // The names include commas, quotes and line breaks. One that got out unquoted would split
        // a field or a record and change the number of fields.
        for (const auto& r : records) EXPECT_EQ(r.fields.size(), records[0].fields.size()) << command;
    }
    const ToolRun exported = run_tool_with({"export", file});
    EXPECT_FALSE(has_control(exported.out, true));
    std::vector<CsvRecord> records;
    std::vector<Problem> problems;
    ASSERT_TRUE(read_csv(exported.out, records, problems));
    EXPECT_EQ(records.size(), 7u);  // the heading and six objects
}

TEST(Command, TextFitsEightyColumnsWithTheLongestNames) {
    TempDir dir;
    clear_tables();
    // Full tables with names of 40 and 50 characters and priorities at both ends of the range, 9
    // and -9, make the widest input.
    for (int k = 0; k < MAX_CRITERIA; ++k) add_criterion(std::string(40, char('A' + k)), k % 2 ? -9 : 9);
    for (int j = 0; j < MAX_OBJECTS; ++j) {
        std::vector<int> ratings;
        for (int k = 0; k < MAX_CRITERIA; ++k) ratings.push_back(1 + (j + k) % 5);
        add_object(std::string(50, char('a' + j)), ratings);
    }
    const std::string file = save_tables(dir, "wide.dat");
    for (const char* command : {"rank", "why", "sensitivity"}) {
        const ToolRun run = run_tool_with({command, file});
        ASSERT_EQ(run.status, 0) << run.err;
        size_t start = 0;
        while (start < run.out.size()) {
            const size_t end = run.out.find('\n', start);
            const std::string line = run.out.substr(start, end - start);
            int columns = 0;
            // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are those that
            // begin a character. An é, C3 A9, thus counts as one column, not two.
            for (const char ch : line) columns += (uint8_t(ch) & 0xC0) != 0x80;
            EXPECT_LE(columns, 80) << command << ": " << line;
            start = end + 1;
        }
    }
    // Too wide for a column per criterion: each rating on a line of its own.
    const ToolRun rank = run_tool_with({"rank", file});
    // The line breaks at both ends of the text sought show that the name and its rating have the
    // line to themselves.
    EXPECT_NE(rank.out.find("\n               " + std::string(40, 'A') + "  Very low\n"), std::string::npos)
        << rank.out;
}

#ifndef _WIN32  // FIFOs, devices, links and other users
// Each path is tried as the file rank reads, as the sheet import reads and, but for the dangling
// link, as the file import writes. The messages are put together from these fields and compared
// whole.
struct UnreadableCase {
    const char* what;
    std::string path;
    const char* reason;  // then ", not a data file" or ", not a sheet" where it says what the path is
    bool says_what_it_is_not;
    // Added to the message just when import reads the path. It brings its own "; " or is empty.
    const char* sheet_advice;
};

TEST(Command, ANameThatIsNotAFileSaysWhatItIs) {
    TempDir dir;
    // A plain open of a FIFO for reading waits for a writer, and there is none here. The tool has
    // to find out what the path is before it opens it, or the test would hang.
    ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.path("gone").c_str(), dir.path("dangling").c_str()), 0);
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    const UnreadableCase cases[] = {
        {"FIFO", dir.path("pipe"), "it is a FIFO", true,
         "; to import from a pipe, give - and send the sheet to standard input"},
        {"device", "/dev/zero", "it is a device", true, ""},
        {"directory", dir.path(""), "it is a directory", false, ""},
        {"dangling link", dir.path("dangling"), "it is a symbolic link to a file that does not exist", false, ""},
    };
    for (const auto& c : cases) {
        const ToolRun rank = run_tool_with({"rank", c.path});
        EXPECT_EQ(rank.status, 1) << c.what;
        EXPECT_EQ(rank.err, "siftsort-tool: cannot read '" + c.path + "': " + c.reason +
                                (c.says_what_it_is_not ? ", not a data file" : "") + "\n");
        const ToolRun import = run_tool_with({"import", c.path, dir.path("set.dat")});
        EXPECT_EQ(import.status, 1) << c.what;
        EXPECT_EQ(import.err, "siftsort-tool: cannot read '" + c.path + "': " + c.reason +
                                  (c.says_what_it_is_not ? ", not a sheet" : "") + c.sheet_advice + "\n");
        // Nor can any of them be the data file that import writes; a
        // dangling link can, as a save makes the file it points to.
        if (std::string(c.what) == "dangling link") continue;
        // --force keeps the refusal to replace an existing file from answering first, so the
        // message is about the kind of path.
        const ToolRun target = run_tool_with({"import", dir.path("sheet.csv"), c.path, "--force"});
        EXPECT_EQ(target.status, 1) << c.what;
        EXPECT_EQ(target.err, "siftsort-tool: cannot write '" + c.path + "': " + c.reason +
                                  (c.says_what_it_is_not ? ", not a data file" : "") + "\n");
    }
}

TEST(Command, AFileThatMayNotBeReadSaysPermissionDenied) {
    TempDir dir;
    build_worked_example();
    const std::string file = save_tables(dir, "locked.dat");
    write_text(dir.path("locked.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    // The directory open to all, the files to none.
    ASSERT_EQ(chmod(dir.path("").c_str(), 0733), 0);
    // Mode 0 goes on after both files are written, since it would stop the test from writing them
    // as an ordinary user.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.path("locked.csv").c_str(), 0), 0);
    // Run without privileges because root may read a file whatever its mode. Mode 0733 still lets
    // other users pass through the directory and create files in it, so the refusal comes from the
    // file itself.
    const ToolRun rank = run_tool_unprivileged({"rank", file});
    EXPECT_EQ(rank.status, 1);
    EXPECT_EQ(rank.err, "siftsort-tool: cannot read '" + file + "': permission denied\n");
    const ToolRun import = run_tool_unprivileged({"import", dir.path("locked.csv"), dir.path("set.dat")});
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err, "siftsort-tool: cannot read '" + dir.path("locked.csv") + "': permission denied\n");
}
#endif

#ifndef _WIN32  // such names cannot exist on Windows
// Terminal controls in a path: an OSC title sequence ended by BEL, a C1
// CSI as UTF-8, DEL, a byte that is not UTF-8, a line break, and the
// right-to-left override and an isolate, which would show the rest of the
// line backwards.
const std::string HOSTILE = "a\x1b]0;owned\x07 \xc2\x9b" "31m \x7f \xff\nb\xe2\x80\xaegnp.\xe2\x81\xa6";
const std::string SHOWN = "a\\x1b]0;owned\\x07 \\xc2\\x9b31m \\x7f \\xff\\x0ab\\u202egnp.\\u2066";

// Uses read_csv as the check and goes by its result alone; the records and problems are dropped.
bool is_utf8(const std::string& text) {
    std::vector<CsvRecord> records;
    std::vector<Problem> problems;
    return read_csv(text, records, problems);
}

TEST(Command, ImportSaysWhatItWroteInWords) {
    TempDir dir;
    write_text(dir.path("one.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    write_text(dir.path("more.csv"), "Object,Price (-3),Looks (+2)\r\nAlpha,4,1\r\nBravo,2,5\r\nCharlie,3,3\r\n");
    for (const auto& c : {std::pair<std::string, std::string>{"one", "1 criterion, 1 object."},
                          std::pair<std::string, std::string>{"more", "2 criteria, 3 objects."}}) {
        // One sheet has a single criterion and object, the other several of both, so the singular
        // and the plural wording are both compared, to the final line break.
        const std::string file = dir.path(c.first + ".dat");
        const ToolRun run = run_tool_with({"import", dir.path(c.first + ".csv"), file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Wrote '" + file + "': " + c.second + "\n");
    }
}

// A path argument longer than any real one is named by its start, so that
// the message stays a line.
TEST(Command, AHugePathIsShownCutShort) {
    TempDir dir;
    write_text(dir.path("good.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    const std::string huge(200000, 'p');
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"rank", huge}, {"import", dir.path("good.csv"), huge}, {"import", huge, dir.path("set.ss")}}) {
        SCOPED_TRACE(args[0]);
        const ToolRun run = run_tool_with(args);
        EXPECT_EQ(1, run.status);
        // The shortened path takes 1024 + 3 characters and two quotes, 1029 in all, which leaves
        // up to 470 for the rest of the message.
        EXPECT_LT(run.err.size(), 1500u);
        // With the quote right before the first p and the dots right after the last, a cut at any
        // length but 1024 fails.
        EXPECT_NE(std::string::npos, run.err.find("'" + std::string(1024, 'p') + "...'")) << run.err.substr(0, 200);
    }
}

TEST(Command, PathsInMessagesCannotActOnTheTerminal) {
    TempDir dir;
    build_worked_example();
    const std::string good = save_tables(dir, "good.dat");
    // Nothing is made under this bare name, only under the name with a suffix. So the first case
    // finds no such file, and the cases that add "/set.dat" or "/page.html" have no directory to
    // write in.
    const std::string hostile = dir.path(HOSTILE);
    const std::string shown = dir.path(SHOWN);
    write_text(dir.path(HOSTILE + ".txt"), "not a data file");
    save_tables(dir, HOSTILE + ".dat");
    // The rating 9 is outside 1 to 5. It stands on the second line after the six characters of
    // "Alpha,", which gives the 2:7 in the message expected.
    write_text(dir.path(HOSTILE + ".csv"), "Object,Price (-3)\r\nAlpha,9\r\n");
    write_text(dir.path("good.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    // The order matters, as each save takes the tables as they are: the worked example goes out
    // before this, then empty tables as .none, then one criterion without objects as .alone.
    clear_tables();
    save_tables(dir, HOSTILE + ".none");
    add_criterion("Price", -3);
    save_tables(dir, HOSTILE + ".alone");
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"rank", hostile}, "cannot open '" + shown + "': no such file"},
        {{"rank", hostile + ".txt"}, "'" + shown + ".txt' is not a Sift & Sort data file"},
        {{"why", hostile + ".dat", HOSTILE}, "'" + shown + ".dat' has no object named \"" + SHOWN + "\""},
        {{"import", hostile + ".csv", dir.path("set.dat")}, shown + ".csv:2:7: the rating \"9\""},
        {{"import", dir.path("good.csv"), hostile + ".dat"}, "'" + shown + ".dat' already exists"},
        {{"import", dir.path("good.csv"), hostile + "/set.dat"}, "cannot write '" + shown + "/set.dat': "},
        {{"import", dir.path("good.csv"), hostile + ".new"}, "Wrote '" + shown + ".new': 1 criterion, 1 object."},
        {{"stability", hostile + ".none"}, "'" + shown + ".none' holds no criteria"},
        {{"report", hostile + ".alone"}, "'" + shown + ".alone' holds no objects"},
        {{"report", good, "-o", hostile + "/page.html"}, "cannot write '" + shown + "/page.html'"},
        {{"rank", good, HOSTILE}, "argument was not expected: " + SHOWN},
        {{"rank", good, "--format", HOSTILE}, SHOWN},
    };
    for (const auto& c : cases) {
        const ToolRun run = run_tool_with(c.args);
        // Both streams are joined because the "Wrote" message goes to standard output and the
        // errors to standard error.
        const std::string text = run.out + run.err;
        EXPECT_FALSE(has_control(text, false)) << text;
        EXPECT_TRUE(is_utf8(text)) << text;
        // This also covers the line break in the path: has_control lets a line feed through, so a
        // raw one shows up only as the \x0a missing here.
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}
#endif

}  // namespace

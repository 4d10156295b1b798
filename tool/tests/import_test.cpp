// Import of CSV sheets, export, and the round trip between them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

#include "datafile/datafile.h"
#include "model/scoring.h"
#include "model/tables.h"
#include "platform/files.h"
#include "files_testing.h"
#include "tool/sheets/import.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

// Takes exactly `width` bytes from the field and does not stop at a NUL, so a comparison also
// covers the blank padding and, when the width is one more than the name's, the terminator behind
// it.
std::string field_text(const char* field, int width) { return std::string(field, size_t(width)); }

// Blank-fills a name to `width`, counted in code page 437 bytes, one per character. The name must
// not be longer than `width`: the unsigned subtraction would wrap round and ask for an impossibly
// long string.
std::string padded(const std::string& cp437, int width) { return cp437 + std::string(size_t(width) - cp437.size(), ' '); }

TEST(Import, SheetAsASpreadsheetSavesIt) {
    // Byte-order mark, CR LF, quoted fields with a comma and doubled quotes,
    // labels in any case, numbers, an accent, empty columns and rows.
    const std::string sheet =
        "\xEF\xBB\xBF"
        "Object,\"Price, in euro (-3)\",Quality (+5),Support (2),,\r\n"
        "\"Alpha, the first\",4,Medium,low,,\r\n"
        "Bravo,2,HIGH,Very Low,,\r\n"
        "\"Charlie \"\"C\"\"\",5,5, Very high ,,\r\n"
        "Café,1,3,2,,\r\n"
        ",,,,,\r\n"
        "\r\n";
    std::vector<Problem> problems;
    // The streamed message is evaluated only when the assertion fails, so `problems[0]` is not
    // touched after a successful import. It relies on a failed import having reported at least one
    // problem.
    ASSERT_TRUE(import_tables(sheet, problems)) << problems[0].message;
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(count_criteria(criteria), 3);
    // Forty bytes of name plus one: the terminating NUL has to follow the padding directly.
    EXPECT_EQ(field_text(criteria[0].name, 41), padded("Price, in euro", 40) + '\0');
    EXPECT_EQ(field_text(criteria[1].name, 40), padded("Quality", 40));
    EXPECT_EQ(criteria[0].weight, -3);
    EXPECT_EQ(criteria[1].weight, 5);
    EXPECT_EQ(criteria[2].weight, 2);
    // Scored and ranked: Charlie 20, Bravo 16, Café 16, Alpha 7.
    ASSERT_EQ(count_objects(objects), 4);
    EXPECT_EQ(field_text(objects[0].name, 51), padded("Charlie \"C\"", 50) + '\0');
    EXPECT_EQ(field_text(objects[1].name, 50), padded("Bravo", 50));
    // The é takes two bytes in the UTF-8 sheet but one, 82h, in the table, so the name is 4 bytes
    // and 46 blanks follow it.
    EXPECT_EQ(field_text(objects[2].name, 50), padded("Caf\x82", 50));
    EXPECT_EQ(field_text(objects[3].name, 50), padded("Alpha, the first", 50));
    // Very low to Very high count as 1 to 5, in any case and with blanks around them. Bravo is 2 *
    // -3 + 4 * 5 + 1 * 2 = 16, and Café is 1 * -3 + 3 * 5 + 2 * 2 = 16; the tied pair stands in
    // the order of the sheet.
    const int scores[] = {20, 16, 16, 7};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(objects[p].score, scores[p]);
    EXPECT_EQ(objects[1].rating[0], 2);
    EXPECT_EQ(objects[1].rating[1], 4);
    EXPECT_EQ(objects[1].rating[2], 1);
    EXPECT_EQ(broken_table_rule(criteria, objects), nullptr);
}

// Rows of nothing, of commas alone or of a blank count as empty. The one between Alpha and Bravo
// shows that an empty row does not end the sheet either. Bravo leads because -6 is more than -12.
TEST(Import, EmptyRowsAboveTheHeadingsAreIgnored) {
    std::vector<Problem> problems;
    ASSERT_TRUE(import_tables("\r\n,,,\r\n \r\nObject,Price (-3)\r\nAlpha,4\r\n\r\nBravo,2\r\n", problems))
        << problems[0].message;
    ASSERT_EQ(count_criteria(criteria), 1);
    EXPECT_EQ(criteria[0].weight, -3);
    ASSERT_EQ(count_objects(objects), 2);
    EXPECT_EQ(field_text(objects[0].name, 5), "Bravo");
}

TEST(Import, ZeroSumObjectStaysInUse) {
    std::vector<Problem> problems;
    ASSERT_TRUE(import_tables("Object,A (+2),B (-2)\nUp,4,1\nEven,3,3\nDown,1,4\n", problems));
    ASSERT_EQ(count_objects(objects), 3);
    // Even scores 3 * 2 - 3 * 2 = 0, yet its `score` field holds the mark and not a plain 0;
    // `object_score` turns the mark back into 0. Code that needs the sum has to go through that
    // function and not read the field.
    EXPECT_EQ(objects[1].score, ZERO_SUM_MARK);
    EXPECT_EQ(object_score(objects[1]), 0);
    EXPECT_EQ(objects[2].score, -6);
}

// One expected problem. Line and column both count from 1, and `fragment` needs to occur only
// somewhere in the message, so the rest of the wording can change without breaking the case.
struct Expected {
    int line;
    int column;
    const char* fragment;
};

struct ErrorCase {
    const char* what;
    std::string sheet;
    std::vector<Expected> problems;
};

const std::string HEADING = "Object,Price (-3),Quality (+5)\r\n";

std::string many_rows(int n) {
    std::string rows;
    for (int i = 0; i < n; ++i) {
        rows += 'O';
        rows += std::to_string(i);
        rows += ",3,3\r\n";
    }
    return rows;
}

// The loop runs from 0 to 10 inclusive, which makes eleven headings. "Object" has 6 characters and
// each ",Cn (1)" before the last has 7, so heading k starts at column 8 + 7k, and the eleventh at
// 78.
std::string eleven_criteria() {
    std::string heading = "Object";
    for (int k = 0; k <= 10; ++k) heading += std::string(",C") + std::to_string(k) + " (1)";
    return heading + "\r\n";
}

const ErrorCase ERROR_CASES[] = {
    {"empty file", "", {{1, 1, "the file is empty"}}},
    {"first heading", "Thing,Price (-3)\r\n", {{1, 1, "it must be \"Object\""}}},
    {"semicolons", "Object;Price (-3)\r\n", {{1, 1, "not semicolons"}}},
    {"no priority", "Object,Price\r\nA,3\r\n", {{1, 8, "\"Price\" gives no valid priority"}}},
    {"priority 0", "Object,Price (0)\r\n", {{1, 8, "no valid priority"}}},
    {"priority 10", "Object,Price (+10)\r\n", {{1, 8, "no valid priority"}}},
    {"empty heading between", "Object,Price (-3),,Quality (+5)\r\n", {{1, 19, "no valid priority"}}},
    {"criterion name", "Object," + std::string(41, 'x') + " (1)\r\n", {{1, 8, "has 41 characters; the limit is 40"}}},
    {"eleven criteria", eleven_criteria(), {{1, 78, "there are 11 criteria; the limit is 10"}}},
    {"object name", HEADING + std::string(51, 'n') + ",3,3\r\n", {{2, 1, "has 51 characters; the limit is 50"}}},
    {"rating 6", HEADING + "A,6,3\r\n", {{2, 3, "the rating \"6\" on \"Price (-3)\" is not 1 to 5"}}},
    {"rating label", HEADING + "A,3,\"Hgh\"\r\n", {{2, 5, "the rating \"Hgh\" on \"Quality (+5)\""}}},
    {"empty rating", HEADING + "A,,3\r\n", {{2, 3, "the rating \"\""}}},
    {"short row", HEADING + "A,3\r\n", {{2, 4, "the row ends after 1 rating;"}}},
    {"extra value", HEADING + "A,3,3,9\r\n", {{2, 7, "column without a criterion heading"}}},
    {"21 objects", std::string(HEADING).append(many_rows(21)), {{22, 1, "this is object 21; the limit is 20"}}},
    {"unclosed quote", HEADING + "A,3,\"3\r\n", {{2, 5, "never closed"}, {2, 5, "the rating \"3"}}},
    {"text after quote", HEADING + "\"A\"x,3,3\r\n", {{2, 4, "text follows the closing quote"}}},
    {"not UTF-8", HEADING + "Caf\xE9,3,3\r\n", {{2, 4, "not UTF-8"}}},
    {"not in code page 437", HEADING + "Cost \xE2\x82\xAC" "5,3,3\r\n", {{2, 6, "(U+20AC)"}}},
    {"line break in a name, and the lines after it",
     HEADING + "\"Two\nlines\",3,3\r\nC,3,9\r\n",
     {{2, 5, "(U+000A)"}, {4, 5, "the rating \"9\""}}},
    {"CR line ends", "Object,Price (+1)\rA,7\r", {{2, 3, "the rating \"7\""}}},
    {"problems listed in file order",
     "Object,Price (0)\r\n\"A,3\r\n",
     {{1, 8, "no valid priority"}, {2, 1, "never closed"}, {2, 5, "(U+000D)"}, {2, 6, "(U+000A)"},
      {3, 1, "the row ends after 0 ratings"}}},
    {"BOM does not count as a column", "\xEF\xBB\xBFObject,Price\r\n", {{1, 8, "no valid priority"}}},
    {"second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBFObject,Price (-3)\r\n",
     {{1, 1, "the first heading is \"<U+FEFF>Object\"; it must be \"Object\" (the sheet begins with a second "
             "byte-order mark"}}},
    {"empty rows above the headings", "\r\n,,\r\n  ,\r\nObject,Price (-3)\r\nA,9\r\n",
     {{5, 3, "the rating \"9\" on \"Price (-3)\""}}},
    {"only empty rows", "\r\n,,\r\n  \r\n", {{1, 1, "the file holds only empty rows"}}},
};

// GoogleTest finds this through the argument's namespace and prints a failing case by its label
// instead of as raw bytes, so it has to stay in the same namespace as `ErrorCase`.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class ImportErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ImportErrors, EachProblemAtItsLineAndColumn) {
    const ErrorCase& c = GetParam();
    std::vector<Problem> problems;
    EXPECT_FALSE(import_tables(c.sheet, problems));
    // The count must match exactly, so an additional message fails the case as much as a missing
    // one. It is an ASSERT because the loop below indexes both lists with the same `i`.
    ASSERT_EQ(problems.size(), c.problems.size()) << problems.front().message;
    for (size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].at.line, c.problems[i].line) << problems[i].message;
        EXPECT_EQ(problems[i].at.column, c.problems[i].column) << problems[i].message;
        EXPECT_NE(problems[i].message.find(c.problems[i].fragment), std::string::npos) << problems[i].message;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// "priority 10" becomes priority_10. Two labels that differ only in punctuation would collide. The
// cast keeps a negative `char` from reaching `isalnum`, where it is undefined.
INSTANTIATE_TEST_SUITE_P(Cases, ImportErrors, ::testing::ValuesIn(ERROR_CASES), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
    return name;
});

// A cell of a million characters is named by its start: the message stays
// a line, and still says how long the name is where that is the fault.
TEST(Import, AHugeCellIsShownCutShort) {
    const std::string huge(1000000, 'x');
    const struct {
        const char* what;
        std::string sheet;
        const char* fragment;
    } cases[] = {
        {"object name", HEADING + huge + ",3,3\r\n", "has 1000000 characters; the limit is 50"},
        {"heading", "Object," + huge + "\r\n", "gives no valid priority"},
        {"criterion name", "Object," + huge + " (1)\r\n", "has 1000000 characters; the limit is 40"},
        {"rating", HEADING + "A," + huge + ",3\r\n", "is not 1 to 5"},
        {"criterion named in a rating's message", "Object," + huge + " (1)\r\nA,9\r\n", "the rating \"9\" on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Problem> problems;
        EXPECT_FALSE(import_tables(c.sheet, problems));
        // A sheet may give several problems: in the last case the criterion's name is too long and
        // the rating 9 is out of range as well. The fragment has to be in one of the messages,
        // while the length limit holds for each of them.
        bool found = false;
        for (const Problem& p : problems) {
            EXPECT_LT(p.message.size(), 400u) << p.message.substr(0, 400);
            found = found || p.message.find(c.fragment) != std::string::npos;
            // Messages that do not quote the cell are passed over. One that does must show at
            // least 60 of its characters and then the dots, so that the user can still recognise
            // the cell.
            if (p.message.find("xxx") != std::string::npos)
                EXPECT_NE(std::string::npos, p.message.find(std::string(60, 'x') + "...")) << p.message.substr(0, 400);
        }
        EXPECT_TRUE(found) << c.fragment;
    }
}

TEST(Import, ProblemsDoNotCarryControlCharactersToTheTerminal) {
    std::vector<Problem> problems;
    EXPECT_FALSE(import_tables(HEADING + "A,\"\x1B[31m\x07\",3\r\n", problems));
    ASSERT_EQ(problems.size(), 1u);
    // Compared as unsigned, since bytes of 80h and above in UTF-8 text would be negative in a
    // signed `char` and fail the check. The escape and the bell in the cell must not come through
    // as they are, nor may the message contain a line break.
    for (const char ch : problems[0].message) EXPECT_GE(uint8_t(ch), 0x20) << problems[0].message;
}

// GoogleTest makes a new fixture object for each test, so each has its own `dir`. The tables
// `criteria` and `objects` are not part of the fixture; tests that fill them by hand call
// `clear_tables` first.
struct ImportCommand : ::testing::Test {
    TempDir dir;
};

TEST_F(ImportCommand, WritesADataFileThatLoads) {
    const std::string csv = dir.path("sheet.csv");
    const std::string out = dir.path("set.dat");
    write_text(csv, "Object,Price (-3),Quality (+5)\r\nAlpha,4,3\r\nBravo,2,4\r\n");
    const ToolRun run = run_tool_with({"import", csv, out});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string bytes = read_text(out);
    ASSERT_EQ(bytes.size(), DATA_FILE_SIZE);
    // Decoded into local tables, so that the checks below see what the file holds and not what the
    // run may have left in the global ones.
    Criterion c[MAX_CRITERIA + 1];
    Object o[MAX_OBJECTS + 1];
    ASSERT_EQ(decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), c, o), ImageStatus::accepted);
    EXPECT_EQ(count_objects(o), 2);
    EXPECT_EQ(o[0].score, 14);  // Bravo: -6 + 20
    EXPECT_EQ(std::string(o[0].name, 5), "Bravo");
}

TEST_F(ImportCommand, ReportsEveryProblemAndWritesNothing) {
    const std::string csv = dir.path("bad.csv");
    const std::string out = dir.path("set.dat");
    write_text(csv, "Object,Price (-3)\r\nAlpha,9\r\nBravo,0\r\n");
    const ToolRun run = run_tool_with({"import", csv, out});
    EXPECT_EQ(run.status, 1);
    // Each problem is reported as file:line:column, and both bad rows appear: the import does not
    // stop at the first.
    EXPECT_NE(run.err.find(csv + ":2:7: the rating \"9\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(csv + ":3:7: the rating \"0\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(out).good());
}

TEST_F(ImportCommand, RefusesToOverwriteWithoutForce) {
    const std::string csv = dir.path("sheet.csv");
    const std::string out = dir.path("keep.dat");
    write_text(csv, "Object,Price (-3)\r\nAlpha,4\r\n");
    // The old content is not a data file, so the refusal depends on the name being taken and not
    // on what is stored there.
    write_text(out, "precious");
    const ToolRun refused = run_tool_with({"import", csv, out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("already exists; give --force to replace it"), std::string::npos) << refused.err;
    EXPECT_EQ(read_text(out), "precious");
    const ToolRun forced = run_tool_with({"import", csv, out, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_text(out).size(), DATA_FILE_SIZE);
}

TEST_F(ImportCommand, MissingSheet) {
    const ToolRun run = run_tool_with({"import", dir.path("none.csv"), dir.path("set.dat")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no such file"), std::string::npos) << run.err;
}

TEST_F(ImportCommand, ExportShape) {
    build_worked_example();
    const ToolRun run = run_tool_with({"export", save_tables(dir, "example.dat"), "--ratings", "numbers"});
    // Names and headings are quoted and ratings are not, and a positive priority gets its plus
    // sign. The rows come in ranking order: 20, 16, 16 and 7.
    EXPECT_EQ(run.out,
              "\"Object\",\"Price (-3)\",\"Quality (+5)\",\"Support (+2)\"\r\n"
              "\"Charlie\",5,5,5\r\n\"Bravo\",2,4,1\r\n\"Delta\",1,3,2\r\n\"Alpha\",4,3,2\r\n");
    // Reads the file saved for the first run. Without `--ratings` the export writes labels. The 13
    // bytes compared below are the three of the byte-order mark and the ten of "Object"," with its
    // quotes.
    const ToolRun labels = run_tool_with({"export", dir.path("example.dat"), "--bom"});
    EXPECT_EQ(labels.out.substr(0, 13), "\xEF\xBB\xBF\"Object\",\"");
    EXPECT_NE(labels.out.find("\r\n\"Bravo\",Low,High,Very low\r\n"), std::string::npos);
}

// Random names of any code page 437 byte but NUL and FFh (which shows,
// and so exports, as a blank).
std::string random_name(std::mt19937& rng, int width) {
    // Lengths run from the empty name to the full width. The bytes include quotes, commas and
    // those of CR and LF; as the import rejects a real line break in a name, the export has to
    // write such bytes as something else for the round trip to succeed.
    std::uniform_int_distribution<int> length(0, width), byte(1, 254);
    std::string name(size_t(length(rng)), ' ');
    for (auto& ch : name) ch = char(byte(rng));
    return name;
}

TEST_F(ImportCommand, ExportThenImportGivesBackTheSameRanking) {
    // The fixed seed gives the same sets on each run, so a set number printed by a failure can be
    // looked up again.
    std::mt19937 rng(77);
    for (int set = 0; set < 40; ++set) {
        clear_tables();
        std::uniform_int_distribution<int> criteria_count(1, MAX_CRITERIA), object_count(0, MAX_OBJECTS),
            rating(1, 5), weight(-9, 8);
        const int c = criteria_count(rng);
        for (int k = 0; k < c; ++k) {
            const int w = weight(rng);
            // Shifts 0 to 8 up to 1 to 9 and leaves -9 to -1 alone, so every valid priority can
            // occur and 0, which the import rejects, cannot.
            add_criterion(random_name(rng, CRITERION_NAME_WIDTH), w >= 0 ? w + 1 : w);
        }
        const int n = object_count(rng);
        for (int j = 0; j < n; ++j) {
            std::vector<int> ratings;
            for (int k = 0; k < c; ++k) ratings.push_back(set % 2 ? rating(rng) : 3);  // even sets: all tied
            add_object(random_name(rng, OBJECT_NAME_WIDTH), ratings);
        }
        // Saved before `score_and_sort`, so the export starts from tables not yet ranked here; the
        // copies made after sorting are what the import has to arrive at.
        const std::string original = save_tables(dir, "original.dat");
        score_and_sort();
        Criterion ranked_c[MAX_CRITERIA + 1];
        Object ranked_o[MAX_OBJECTS + 1];
        // A copy is needed because `run_tool_with` runs the tool inside this process, where it can
        // change the global tables. The local arrays must be as large as the global ones, since
        // the whole table is copied.
        std::memcpy(ranked_c, criteria, sizeof criteria);
        std::memcpy(ranked_o, objects, sizeof objects);

        // With ties in even sets, this takes turns so that all four combinations occur: 0 tied
        // with labels, 1 random with labels, 2 tied with numbers, 3 random with numbers.
        const ToolRun exported = run_tool_with({"export", original, "--ratings", set % 4 < 2 ? "labels" : "numbers"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        write_text(dir.path("sheet.csv"), exported.out);
        // From the second set on, `copy.dat` exists already, and without `--force` the import
        // would refuse to replace it.
        const ToolRun imported = run_tool_with({"import", dir.path("sheet.csv"), dir.path("copy.dat"), "--force"});
        ASSERT_EQ(imported.status, 0) << imported.err << "\n" << exported.out;

        EXPECT_EQ(run_tool_with({"rank", dir.path("copy.dat"), "--format", "json"}).out,
                  run_tool_with({"rank", original, "--format", "json"}).out)
            << "set " << set;
        const std::string copy = read_text(dir.path("copy.dat"));
        Criterion c2[MAX_CRITERIA + 1];
        Object o2[MAX_OBJECTS + 1];
        ASSERT_EQ(decode_image(reinterpret_cast<const uint8_t*>(copy.data()), copy.size(), c2, o2),
                  ImageStatus::accepted);
        // Compares every byte of the tables, so padding, terminators and unused entries have to
        // match too, not just names and scores.
        EXPECT_EQ(std::memcmp(c2, ranked_c, sizeof c2), 0) << "set " << set;
        EXPECT_EQ(std::memcmp(o2, ranked_o, sizeof o2), 0) << "set " << set;
    }
}

// A sheet of rows without end, as from a device or a runaway program; it
// stops after `limit` bytes in any case, so that an unlimited read ends.
class EndlessSheet : public std::streambuf {
public:
    explicit EndlessSheet(size_t limit) : limit_(limit) {}
    size_t served() const { return served_; }

protected:
    // The stream calls this when its buffer is used up. The first call supplies the heading and
    // later ones a row each. The limit is tested before a row is handed out, so the total can pass
    // it by part of a row.
    int_type underflow() override {
        if (served_ >= limit_) return traits_type::eof();
        const std::string_view row = served_ == 0 ? "Object,Price (-3)\r\n" : "Alpha,4\r\n";
        row.copy(chunk_, row.size());
        setg(chunk_, chunk_, chunk_ + row.size());
        served_ += row.size();
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    size_t limit_;
    // Counts bytes put into the buffer, not bytes the reader has taken from it, so it can run
    // ahead of the reader by up to one row.
    size_t served_ = 0;
    // Has to hold the longest row; the heading line is 19 bytes.
    char chunk_[32];
};

TEST_F(ImportCommand, StandardInputHasTheSizeLimitOfAFile) {
    const size_t limit = 1 << 20;
    write_text(dir.path("large.csv"), "Object,Price (-3)\r\n" + std::string(limit, ' '));
    const ToolRun file = run_tool_with({"import", dir.path("large.csv"), dir.path("set.dat")});
    EXPECT_EQ(file.status, 1);
    const std::string large = dir.path("large.csv");
    EXPECT_EQ(file.err, std::string("siftsort-tool: '").append(large).append(
                            "' is too large to be a sheet of at most 20 objects and 10 criteria (1 MiB or more)\n"));

    // Twice the limit, so that a reader without a limit still comes to an end, and then fails the
    // check on `served` instead of hanging the test.
    EndlessSheet endless(2 * limit);
    std::streambuf* const standard_input = std::cin.rdbuf(&endless);
    const ToolRun piped = run_tool_with({"import", "-", dir.path("set.dat")});
    // Put back before any check and before `endless` is destroyed, as `std::cin` would otherwise
    // keep a dangling pointer. Setting the buffer also clears the stream's error state, so later
    // readers do not inherit an end of file.
    std::cin.rdbuf(standard_input);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "siftsort-tool: standard input is too large to be a sheet of at most 20 objects and 10 "
                         "criteria (1 MiB or more)\n");
    // The 32 is the size of the chunk buffer: bytes of a row that was supplied but not fully read
    // count as served.
    EXPECT_LE(endless.served(), limit + 32) << "read past the limit";
    EXPECT_FALSE(std::filesystem::exists(dir.path("set.dat")));
}

#ifndef _WIN32  // a child process reading a folder as its input
TEST_F(ImportCommand, AFailedReadOfStandardInputSaysSo) {
    // The path of the folder itself becomes the child's standard input. It can be opened, but
    // reading it fails with EISDIR, which must not pass for an empty sheet.
    const ToolRun run = run_tool_process({"import", "-", dir.path("set.dat")}, StandardOutput::captured, dir.path(""));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("siftsort-tool: cannot read standard input: ") + std::strerror(EISDIR) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("set.dat")));
}
#endif

TEST_F(ImportCommand, StandardOutputIsNoDataFile) {
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    const ToolRun run = run_tool_with({"import", dir.path("sheet.csv"), "-"});
    // The dash would be created in the working directory, outside `dir`, so its presence is noted
    // and the file removed before the checks. Status 2 with the hint at the help marks a wrong
    // command line; failures at run time give 1.
    const bool wrote_dash = std::filesystem::exists("-");
    if (wrote_dash) std::filesystem::remove("-");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "siftsort-tool: import writes a data file, not standard output; name the file to write "
                       "(./- for a file named -)\nRun with --help for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(wrote_dash);
}

// The message says what became of the file, in the same words whichever
// command wrote it: nothing written, the old file as it was, or (once it
// was being rewritten in place) that it has changed.
TEST_F(ImportCommand, AFailedWriteSaysWhyAndWhatIsLeft) {
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    build_worked_example();
    const std::string ann = save_tables(dir, "ann.ss");
    const std::string bob = save_tables(dir, "bob.ss");
    // What stands at the target before the run. In the linked case the file has a second name
    // through a hard link, and that is the case in which the tool rewrites it in place.
    enum Before { none, old_file, linked_old_file };
    const struct {
        const char* what;
        std::string target;
        Before before;
        FileFault fault;
        const char* outcome;
    } cases[] = {
        {"no such directory", dir.path("none/set.dat"), none, FileFault::none, "; nothing was written"},
        {"full disk", dir.path("set.dat"), none, FileFault::write, "; nothing was written"},
        {"full disk over an old file", dir.path("set.dat"), old_file, FileFault::write,
         "; the old file is as it was"},
#ifndef _WIN32  // Windows saves by rename alone
        {"full disk in place", dir.path("set.dat"), linked_old_file, FileFault::write,
         "; the file has changed: it was being rewritten in place and may now be incomplete"},
#endif
    };
    const std::string old = "an old file of 200 bytes" + std::string(176, '.');
    // Each case runs through three commands that must fail in the same words. `report` gets no
    // `--force`, yet over an old file it is still expected to fail on writing and not to refuse.
    for (const auto& c : cases)
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"import", dir.path("sheet.csv"), c.target, "--force"},
             {"group", ann, bob, "-o", c.target, "--force", "--copies"},
             {"report", ann, "--within", "1", "-o", c.target}}) {
        SCOPED_TRACE(command[0] + ": " + c.what);
        // Clears what the previous pass left. The second name has to go as well, since creating a
        // hard link fails if the name is taken.
        std::filesystem::remove(c.target);
        std::filesystem::remove(dir.path("other-name.dat"));
        if (c.before != none) write_text(c.target, old);
        if (c.before == linked_old_file) std::filesystem::create_hard_link(c.target, dir.path("other-name.dat"));
        // Switched on only after the old file is set up and off again straight after the run, so
        // that the test's own file work is not hit. The reason is fetched in between, before any
        // other file operation.
        files_inject_fault(c.fault, 100);
        const ToolRun run = run_tool_with(command);
        const std::string reason = file_failure_reason();
        files_inject_fault(FileFault::none);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(run.err, "siftsort-tool: cannot write '" + c.target + "': " + reason + c.outcome + "\n");
        if (c.before == none) {
            EXPECT_FALSE(std::filesystem::exists(c.target));
        } else if (c.before == old_file) {
            EXPECT_EQ(old, read_text(c.target));
        } else {
            // The old content must really be gone here, because the message tells the user that
            // the file has changed.
            EXPECT_NE(old, read_text(c.target));
        }
    }
}

TEST_F(ImportCommand, NamesThatSpreadsheetsWouldRunAreGuardedAndComeBackWhole) {
    clear_tables();
    add_criterion("=SUM(A1:A9)", 3);
    add_criterion("'quoted", -2);
    add_criterion("a=b", 1);
    // The names that begin with an apostrophe get a further one on export, so that taking one off
    // at import restores them: ''two travels as '''two. The last name fills all 50 characters and
    // is 51 with its guard, so the import must not count the guard towards the limit.
    const std::string names[] = {"=HYPERLINK(\"http://x\",\"y\")", "+1", "-2", "@cmd", "'apostrophe",
                                 "''two", "Plain", std::string(1, '=').append(49, 'x')};
    int r = 0;
    for (const auto& name : names) {
        // The remainders keep each rating within 1 to 5: for r = 7 they are 3, 5 and 2.
        add_object(name, {1 + r % 5, 1 + (r + 2) % 5, 1 + (r * 3) % 5});
        ++r;
    }
    const std::string original = save_tables(dir, "formulas.dat");
    score_and_sort();
    Criterion ranked_c[MAX_CRITERIA + 1];
    Object ranked_o[MAX_OBJECTS + 1];
    std::memcpy(ranked_c, criteria, sizeof criteria);
    std::memcpy(ranked_o, objects, sizeof objects);

    const ToolRun exported = run_tool_with({"export", original});
    ASSERT_EQ(exported.status, 0) << exported.err;
    for (const char* field : {"\"'=SUM(A1:A9) (+3)\"", "\"''quoted (-2)\"", "\"a=b (+1)\"",
                              "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "\"'+1\"", "\"'-2\"", "\"'@cmd\"",
                              "\"''apostrophe\"", "\"'''two\"", "\"Plain\""})
        EXPECT_NE(exported.out.find(field), std::string::npos) << field << " in\n" << exported.out;
    // Neither export nor a report in CSV leaves a name that a spreadsheet runs.
    const ToolRun reported = run_tool_with({"rank", original, "--format", "csv"});
    for (const std::string& sheet : {exported.out, reported.out}) {
        std::vector<CsvRecord> records;
        std::vector<Problem> problems;
        ASSERT_TRUE(read_csv(sheet, records, problems));
        // Only quoted fields are checked, as an unquoted number may rightly begin with a minus
        // sign. The test for empty text comes before `f.text[0]` is read.
        for (const auto& record : records)
            for (const auto& f : record.fields)
                EXPECT_TRUE(!f.quoted || f.text.empty() ||
                            std::u32string_view(U"=+-@\t\r").find(f.text[0]) == std::u32string_view::npos)
                    << printable_utf8(f.text);
    }

    write_text(dir.path("formulas.csv"), exported.out);
    const ToolRun imported = run_tool_with({"import", dir.path("formulas.csv"), dir.path("copy.dat")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string copy = read_text(dir.path("copy.dat"));
    Criterion c2[MAX_CRITERIA + 1];
    Object o2[MAX_OBJECTS + 1];
    ASSERT_EQ(decode_image(reinterpret_cast<const uint8_t*>(copy.data()), copy.size(), c2, o2), ImageStatus::accepted);
    // Equal bytes show that the guards were taken off completely and that the ranking was not
    // disturbed by them.
    EXPECT_EQ(std::memcmp(c2, ranked_c, sizeof c2), 0);
    EXPECT_EQ(std::memcmp(o2, ranked_o, sizeof o2), 0);
}

}  // namespace

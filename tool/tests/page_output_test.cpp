// report -o: the page goes through the file layer's one safe replace, and
// never over the data file being reported nor, unless forced, over another.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "files_testing.h"
#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;

bool is_page(const std::string& text) { return text.rfind("<!DOCTYPE html>", 0) == 0; }

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PageOutput, ThePageReplacesOnlyWhatMayBeReplaced) {
    TempDir dir;
    build_worked_example();
    const std::string data = save_tables(dir, "plan.dat");
    const std::string data_text = read_text(data);
    std::string damaged_text = data_text;
    damaged_text[CRITERIA_OFFSET + CRITERION_RECORD_SIZE - 1] = 0;  // the first priority
    struct Case {
        const char* what;
        const char* target;  // under the folder
        std::vector<std::string> more;
        // Contents there first: nullptr none, "data" a data file, "damaged"
        // one whose first priority is 0, "cut" one cut to 1000 bytes.
        const char* before;
        const char* message;  // nullptr: the page is written
    };
    const std::vector<Case> cases = {
        {"a new name", "page.html", {}, nullptr, nullptr},
        {"an old page", "page.html", {}, "<p>old page</p>", nullptr},
        {"a file that is no data file", "notes.txt", {}, "S&S but not a data file", nullptr},
        {"a damaged data file", "other.dat", {}, "damaged", "is a Sift & Sort data file; give --force"},
        {"a data file cut short", "other.dat", {}, "cut", "is a Sift & Sort data file; give --force"},
        {"a damaged data file, forced", "other.dat", {"--force"}, "damaged", nullptr},
        {"the data file being reported", "plan.dat", {}, "", "the data file being reported"},
        {"the data file being reported, forced", "plan.dat", {"--force"}, "", "the data file being reported"},
        {"the data file by another path", "./sub/../plan.dat", {"--force"}, "", "the data file being reported"},
        {"another data file", "other.dat", {}, "data", "is a Sift & Sort data file; give --force"},
        {"another data file, forced", "other.dat", {"--force"}, "data", nullptr},
        {"a missing folder", "no/page.html", {}, nullptr, "cannot write"},
    };
    fs::create_directory(dir.path("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = dir.path(c.target);
        const std::string kind = c.before ? c.before : "";
        if (kind == "data") save_tables(dir, c.target);
        else if (kind == "damaged") write_text(target, damaged_text);
        else if (kind == "cut") write_text(target, data_text.substr(0, 1000));
        else if (c.before && c.before[0] != 0) write_text(target, c.before);
        const std::string before = fs::exists(target) ? read_text(target) : "";
        std::vector<std::string> args = {"report", data, "--within", "1", "-o", target};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ToolRun run = run_tool_with(args);
        if (c.message) {
            EXPECT_EQ(1, run.status);
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
            if (fs::exists(target)) {
                EXPECT_EQ(before, read_text(target));
            }
        } else {
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_TRUE(is_page(read_text(target)));
        }
        EXPECT_EQ(data_text, read_text(data));
        std::error_code error;
        if (!fs::equivalent(target, data, error)) fs::remove(target);
    }
    EXPECT_EQ((std::vector<std::string>{"plan.dat", "sub"}), listing(dir.path("")));
}

// The group's page takes the same road: never over any member's file,
// over another data file only when forced, an old page replaced whole.
TEST(PageOutput, TheGroupsPageReplacesOnlyWhatMayBeReplaced) {
    TempDir dir;
    build_worked_example();
    const std::string first = save_tables(dir, "ann.dat");
    const std::string second = save_tables(dir, "bob.dat");
    const std::string other = save_tables(dir, "other.dat");
    const std::string member_text = read_text(second);
    struct Case {
        std::string target;
        std::vector<std::string> more;
        const char* message;  // nullptr: the page is written
    };
    const std::vector<Case> cases = {
        {second, {"--force"}, "one of the data files being reported"},
        {other, {}, "is a Sift & Sort data file; give --force"},
        {dir.path("page.html"), {}, nullptr},
        {dir.path("page.html"), {}, nullptr},  // now over the old page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> args = {"report", first, second, "--copies", "-o", c.target};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ToolRun run = run_tool_with(args);
        if (c.message) {
            EXPECT_EQ(1, run.status);
            EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        } else {
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_TRUE(is_page(read_text(c.target)));
        }
    }
    EXPECT_EQ(member_text, read_text(second));
    EXPECT_FALSE(is_page(read_text(other)));
    EXPECT_EQ((std::vector<std::string>{"ann.dat", "bob.dat", "other.dat", "page.html"}), listing(dir.path("")));
}

// A full disk half way through the page: the old page stays whole, no
// temporary stays behind, and the message names the disk.
TEST(PageOutput, AFailedWriteKeepsTheOldPage) {
    TempDir dir;
    build_worked_example();
    const std::string data = save_tables(dir, "plan.dat");
    const std::string page = dir.path("page.html");
    struct Case {
        const char* what;
        bool old_page;
        const char* outcome;
    };
    for (const Case c : {Case{"over an old page", true, "the disk is full; the old file is as it was"},
                         Case{"a new page", false, "the disk is full; nothing was written"}}) {
        SCOPED_TRACE(c.what);
        fs::remove(page);
        if (c.old_page) write_text(page, "<p>old page</p>");
        files_inject_fault(FileFault::write, 4000);
        const ToolRun run = run_tool_with({"report", data, "--within", "1", "-o", page});
        files_inject_fault(FileFault::none);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("siftsort-tool: cannot write '" + page + "': " + c.outcome + "\n", run.err);
        if (c.old_page) {
            EXPECT_EQ("<p>old page</p>", read_text(page));
        } else {
            EXPECT_FALSE(fs::exists(page));
        }
        const std::vector<std::string> left = listing(dir.path(""));
        EXPECT_EQ(c.old_page ? 2u : 1u, left.size()) << left.back();
    }
}

#ifndef _WIN32
// A pipe or a device under the name is refused at once, never opened: an
// open for writing would wait for a reader that never comes.
TEST(PageOutput, APipeOrADeviceIsRefusedWithoutWaiting) {
    TempDir dir;
    build_worked_example();
    const std::string data = save_tables(dir, "plan.dat");
    const std::string fifo = dir.path("fifo.html");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const struct {
        std::string target;
        std::string message;
    } cases[] = {
        {fifo, "cannot write '" + fifo + "': it is a FIFO, not a page; to write to standard output, leave out -o"},
        {"/dev/null", "cannot write '/dev/null': it is a device, not a page"},
        {dir.path(""), "it is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // In a child process, which a wait for a reader would keep running.
        const ToolRun run = run_tool_process({"report", data, "-o", c.target});
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    }
    struct stat st;
    ASSERT_EQ(0, stat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#else
// The names Windows keeps for devices are refused by name, in any case
// and with any extension, by every command that writes a file.
TEST(PageOutput, ADevicesNameIsRefusedByName) {
    TempDir dir;
    build_worked_example();
    const std::string data = save_tables(dir, "plan.dat");
    const std::string other = save_tables(dir, "other.dat");
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    for (const std::string name : {"NUL", "con", "COM1.ss", "Lpt9"})
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"report", data, "--within", "1", "-o", name},
             {"group", data, other, "-o", name, "--force", "--copies"},
             {"import", dir.path("sheet.csv"), name, "--force"}}) {
        SCOPED_TRACE(command[0] + " " + name);
        const ToolRun run = run_tool_with(command);
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.err.find("the name is a device's, such as NUL or CON, not a file's")) << run.err;
    }
}
#endif

}  // namespace

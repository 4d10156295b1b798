// import --force and report -o in a shared folder where someone else
// planted a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tool_fixture.h"

#ifndef _WIN32

namespace {

constexpr uid_t nobody = 65534;

// A world-writable sticky folder beside a folder of this user's alone, a
// sheet and the worked example in the tables.
struct SharedAndPrivate {
    TempDir dir;
    std::string shared = dir.path("shared");
    std::string victim = dir.path("victim");
    SharedAndPrivate() {
        EXPECT_EQ(0, mkdir(shared.c_str(), 0700));
        EXPECT_EQ(0, chmod(shared.c_str(), 01777));
        EXPECT_EQ(0, mkdir(victim.c_str(), 0700));
        write_text(dir.path("sheet.csv"), "Object,Price (-3)\nAlpha,2\n");
        build_worked_example();
    }
};

TEST(SharedFolder, NoCommandFollowsALinkSomeoneElsePlanted) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    const SharedAndPrivate folders;
    const TempDir& dir = folders.dir;
    const std::string& shared = folders.shared;
    const std::string& victim = folders.victim;
    const std::string data = save_tables(dir, "plan.dat");
    const std::string planted = shared + "/report.ss";
    const std::vector<std::vector<std::string>> commands = {
        {"import", dir.path("sheet.csv"), planted, "--force"},
        {"report", data, "--within", "1", "-o", planted},
    };
    for (const auto& command : commands)
    for (const char* target : {"../victim/precious.txt", "../victim/made.ss"}) {
        SCOPED_TRACE(command[0] + " " + target);
        write_text(victim + "/precious.txt", "precious");
        std::filesystem::remove(planted);
        ASSERT_EQ(0, symlink(target, planted.c_str()));
        ASSERT_EQ(0, lchown(planted.c_str(), nobody, nobody));

        const ToolRun run = run_tool_with(command);
        EXPECT_NE(0, run.status);
        EXPECT_NE(std::string::npos, run.err.find("report.ss")) << run.err;
        // The link was left alone and no file was there: nothing written,
        // not "the old file is as it was", dangling link or not.
        EXPECT_NE(std::string::npos, run.err.find("; nothing was written\n")) << run.err;
        EXPECT_EQ("precious", read_text(victim + "/precious.txt"));
        EXPECT_FALSE(std::filesystem::exists(victim + "/made.ss"));
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
    }
}

// A link in the middle of the path is held to the same rule as one at its
// end: someone else's `shared/sub -> victim` must not lead a write into
// the victim's folder, while a link of this user's own still leads there.
TEST(SharedFolder, ALinkInTheMiddleOfThePathIsCheckedAsTheLastOneIs) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    const SharedAndPrivate folders;
    const TempDir& dir = folders.dir;
    const std::string& shared = folders.shared;
    const std::string& victim = folders.victim;
    const std::string ann = save_tables(dir, "ann.ss");
    const std::string bob = save_tables(dir, "bob.ss");
    const std::string sub = shared + "/sub";
    const std::vector<std::vector<std::string>> commands = {
        {"group", ann, bob, "-o", sub + "/precious.txt", "--force", "--copies"},
        {"report", ann, "--within", "1", "-o", sub + "/precious.txt"},
        {"import", dir.path("sheet.csv"), sub + "/precious.txt", "--force"},
        {"report", ann, "--within", "1", "-o", sub + "/made.html"},
        {"report", ann, "--within", "1", "-o", sub + "/./../victim/made.html"},
    };
    for (const uid_t planter : {nobody, geteuid()})
    for (const auto& command : commands) {
        const bool someone_else = planter == nobody;
        SCOPED_TRACE(command[0] + " " + command.back() + (someone_else ? " through nobody's link" : " through ours"));
        write_text(victim + "/precious.txt", "precious");
        std::filesystem::remove(victim + "/made.html");
        std::filesystem::remove(sub);
        ASSERT_EQ(0, symlink("../victim", sub.c_str()));
        ASSERT_EQ(0, lchown(sub.c_str(), planter, planter));

        const ToolRun run = run_tool_with(command);
        const bool made = std::filesystem::exists(victim + "/made.html");
        const bool precious = read_text(victim + "/precious.txt") == "precious";
        if (someone_else) {
            EXPECT_NE(0, run.status);
            EXPECT_NE(std::string::npos, run.err.find("a symbolic link in a shared folder")) << run.err;
            EXPECT_TRUE(precious);
            EXPECT_FALSE(made);
        } else {
            EXPECT_EQ(0, run.status) << run.err;
            EXPECT_TRUE(made || !precious);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(sub));
    }
}

}  // namespace

#endif

// import --force and report -o in a shared folder where someone else
// planted a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tool_fixture.h"

#ifndef _WIN32

namespace {

TEST(SharedFolder, NoCommandFollowsALinkSomeoneElsePlanted) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    const uid_t nobody = 65534;
    TempDir dir;
    const std::string shared = dir.path("shared");
    const std::string victim = dir.path("victim");
    ASSERT_EQ(0, mkdir(shared.c_str(), 0700));
    // The mode given to mkdir is cut down by the umask, so chmod sets it in full: writable by
    // everyone, with the sticky bit, as /tmp usually is.
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    ASSERT_EQ(0, mkdir(victim.c_str(), 0700));
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\nAlpha,2\n");
    build_worked_example();
    const std::string data = save_tables(dir, "plan.dat");
    const std::string planted = shared + "/report.ss";
    const std::vector<std::vector<std::string>> commands = {
        {"import", dir.path("sheet.csv"), planted, "--force"},
        {"report", data, "--within", "1", "-o", planted},
    };
    // Each command meets two links, one to an existing file it could overwrite and one to a
    // missing file it could create.
    for (const auto& command : commands)
    for (const char* target : {"../victim/precious.txt", "../victim/made.ss"}) {
        SCOPED_TRACE(command[0] + " " + target);
        write_text(victim + "/precious.txt", "precious");
        // This removes the link itself, not its target, and a missing link on the first round is
        // no error.
        std::filesystem::remove(planted);
        ASSERT_EQ(0, symlink(target, planted.c_str()));
        // lchown changes the owner of the link, where chown would follow it.
        ASSERT_EQ(0, lchown(planted.c_str(), nobody, nobody));

        const ToolRun run = run_tool_with(command);
        EXPECT_NE(0, run.status);
        EXPECT_NE(std::string::npos, run.err.find("report.ss")) << run.err;
        EXPECT_EQ("precious", read_text(victim + "/precious.txt"));
        EXPECT_FALSE(std::filesystem::exists(victim + "/made.ss"));
        // The refused command must also leave the link in place rather than replace it with its
        // output.
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
    }
}

}  // namespace

#endif

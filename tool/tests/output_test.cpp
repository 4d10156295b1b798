// The output reaches its file, or the tool says that it did not: a full
// disk or a closed standard output fails the command, whichever it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/tables.h"
#include "tool/cli/output.h"
#include "tool_fixture.h"

namespace {

// Enough objects and criteria that the text of a report passes the
// output buffer, so that the first write fails while the report goes on.
void build_wide_set() {
    clear_tables();
    for (int k = 0; k < MAX_CRITERIA; ++k) add_criterion(std::string(40, char('A' + k)), k % 2 ? -9 : 9);
    for (int j = 0; j < MAX_OBJECTS; ++j) {
        std::vector<int> ratings;
        for (int k = 0; k < MAX_CRITERIA; ++k) ratings.push_back(1 + (j + k) % 5);
        add_object(std::string(50, char('a' + j)), ratings);
    }
}

TEST(Output, AFailedWriteOfStandardOutputFailsEveryCommand) {
    TempDir dir;
    build_worked_example();
    const std::string small = save_tables(dir, "small.dat");
    const std::string other = save_tables(dir, "other.dat");
    build_wide_set();
    const std::string wide = save_tables(dir, "wide.dat");
    write_text(dir.path("sheet.csv"), "Object,Price (-3)\r\nAlpha,4\r\n");
    const std::string consensus = dir.path("consensus.ss");
    const std::vector<std::vector<std::string>> commands{
        {"rank", small},
        {"stability", small, "--within", "1"},
        {"report", small, "--within", "1"},
        {"group", small, other, "-o", consensus, "--force", "--copies"},
        {"rank", small, "--format", "json"},
        {"rank", wide},
        {"why", small, "--format", "csv"},
        {"sensitivity", wide, "--format", "markdown"},
        {"export", small},
        {"import", dir.path("sheet.csv"), dir.path("set.dat"), "--force"},
        {"--help"},
        {"rank", "--help"},
        {"--version"},
    };
    const struct {
        StandardOutput output;
        int error;
    } failures[] = {{StandardOutput::full, ENOSPC}, {StandardOutput::closed, EBADF}};
    for (const auto& args : commands) {
        const ToolRun written = run_tool_process(args);
        ASSERT_EQ(written.status, 0) << args[0] << ": " << written.err;
        ASSERT_FALSE(written.out.empty()) << args[0];
        for (const auto& failure : failures) {
            const ToolRun run = run_tool_process(args, failure.output);
            EXPECT_EQ(run.status, 1) << args[0] << " " << args.back();
            // A file the command wrote is named, or a rerun of import
            // would find it there and refuse to replace it.
            const std::string file = args[0] == "import" ? args[2] : args[0] == "group" ? consensus : "";
            const std::string written = file.empty() ? "" : "; '" + file + "' was written all the same";
            EXPECT_EQ(run.err, std::string("siftsort-tool: cannot write the output: ") +
                                   std::strerror(failure.error) + written + "\n")
                << args[0] << " " << args.back();
        }
    }
    // The wide report fails in the middle, not only at the end.
    EXPECT_GT(run_tool_process({"rank", wide}).out.size(), 8192u);
}

TEST(Output, EveryByteArrivesInOrder) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string expected;
    {
        DescriptorOutput buffer(fd);
        std::ostream out(&buffer);
        // Pieces smaller than the buffer, one that spans two buffers, single characters.
        for (int i = 0; i < 3000; ++i) {
            const std::string piece = std::to_string(i) + (i % 997 == 0 ? std::string(20000, char('a' + i % 26)) : ",");
            out << piece << char('A' + i % 26);
            expected += piece;
            expected += char('A' + i % 26);
        }
        EXPECT_EQ(finish_output(out), "");
    }
    close(fd);
    EXPECT_EQ(read_text(path), expected);
}

TEST(Output, TheFirstFailureIsTheOneReported) {
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    out << std::string(100000, 'x');
    EXPECT_TRUE(out.bad());
    errno = 0;  // as if later calls had cleared it
    out << "more";
    EXPECT_EQ(finish_output(out), std::strerror(ENOSPC));
    close(fd);
}

}  // namespace

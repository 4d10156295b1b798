// Running out of memory in a command ends it with a message and status 1,
// never with an uncaught exception: each allocation of a whole command is
// made to fail in turn. Not for JSON: the JSON library allocates in its
// destructors, where a failure ends any program.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "tool/cli/output.h"
#include "tool/cli/tool.h"
#include "tool_fixture.h"

namespace {

long allocations_before_failure = -1;  // below 0: none fails
bool allocation_failed = false;

}  // namespace

void* operator new(std::size_t size) {
    if (allocations_before_failure == 0) {
        allocations_before_failure = -1;
        allocation_failed = true;
        throw std::bad_alloc();
    }
    if (allocations_before_failure > 0) --allocations_before_failure;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

// The sorts ask for their buffers this way, and manage without.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }

// The compiler takes free() here for a mismatch with new; it is the
// matching release of the malloc() above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct FailedRun {
    bool failed;  // an allocation did fail during the run
    bool threw;
    int status;
    std::string out;
    std::string err;
};

// Runs the tool with the allocation after `allowed` ones failing; the
// streams write to files, so that they allocate nothing themselves.
FailedRun run_with_failure_after(long allowed, const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<const char*> argv{"siftsort-tool"};
    for (const auto& a : args) argv.push_back(a.c_str());
    const std::string out_path = dir.path("out"), err_path = dir.path("err");
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FailedRun run{false, false, -1, "", ""};
    {
        DescriptorOutput out_buffer(out_fd), err_buffer(err_fd);
        std::ostream out(&out_buffer), err(&err_buffer);
        allocation_failed = false;
        allocations_before_failure = allowed;
        try {
            run.status = run_tool(int(argv.size()), argv.data(), out, err);
        } catch (...) {
            run.threw = true;
        }
        allocations_before_failure = -1;
        run.failed = allocation_failed;
        finish_output(out);
        finish_output(err);
    }
    close(out_fd);
    close(err_fd);
    run.out = read_text(out_path);
    run.err = read_text(err_path);
    return run;
}

TEST(Memory, EveryFailedAllocationEndsTheCommandWithAMessage) {
    TempDir dir;
    build_worked_example();
    const std::string file = save_tables(dir, "example.dat");
    // Small: every run of import syncs the file it writes.
    write_text(dir.path("sheet.csv"), "Object,Price (-3),Quality (+5)\r\nAlpha,4,3\r\nBravo,2,4\r\n");
    const std::vector<std::vector<std::string>> commands{
        {"rank", file},
        {"why", file, "--format", "csv"},
        {"sensitivity", file, "--format", "markdown"},
        {"export", file},
        {"import", dir.path("sheet.csv"), dir.path("set.dat"), "--force"},
    };
    for (const auto& args : commands) {
        const FailedRun whole = run_with_failure_after(-1, args, dir);
        ASSERT_EQ(whole.status, 0) << args[0] << ": " << whole.err;
        long allowed = 0;
        int stopped = 0;
        for (;; ++allowed) {
            const FailedRun run = run_with_failure_after(allowed, args, dir);
            if (!run.failed) break;
            ASSERT_FALSE(run.threw) << args[0] << ": allocation " << allowed;
            // Some failures have a way round them (a sort without its
            // buffer), and then the command does its whole work.
            if (run.status == 0) {
                ASSERT_EQ(run.out, whole.out) << args[0] << ": allocation " << allowed;
                continue;
            }
            ASSERT_EQ(run.status, 1) << args[0] << ": allocation " << allowed;
            std::string said = run.err;
            // Standard error is a text stream on Windows: its lines end in CR LF.
            said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());
            ASSERT_EQ(said, "siftsort-tool: out of memory; the command was stopped\n")
                << args[0] << ": allocation " << allowed;
            ++stopped;
        }
        EXPECT_GT(stopped, 0) << args[0];
    }
}

}  // namespace

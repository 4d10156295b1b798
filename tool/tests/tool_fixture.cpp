/*
 * Lets a test fill the global criteria and objects tables, save them as a data file and run the
 * tool on it: inside the test process, as a separate program, or in a forked child with reduced
 * rights. Each way hands back a ToolRun with the exit status and the text of both output streams.
 * The tables are shared state: criteria go in before objects, because the number of ratings is
 * checked against the criteria present, and save_tables writes whatever the tables hold at that
 * moment.
 */
#include "tool_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "tests/temp_dir.h"
#include "tool/cli/tool.h"

void clear_tables() {
    std::fill(std::begin(criteria), std::end(criteria), Criterion{});
    std::fill(std::begin(objects), std::end(objects), Object{});
}

void add_criterion(const std::string& cp437_name, int weight) {
    // The count doubles as the index of the first free slot, so the table fills from the front. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    const int k = count_criteria(criteria);
    ASSERT_LT(k, MAX_CRITERIA);
    ASSERT_LE(cp437_name.size(), size_t(CRITERION_NAME_WIDTH));
    std::memset(criteria[k].name, ' ', CRITERION_NAME_WIDTH);
    std::memcpy(criteria[k].name, cp437_name.data(), cp437_name.size());
    criteria[k].weight = int8_t(weight);
}

void add_object(const std::string& cp437_name, const std::vector<int>& ratings) {
    const int j = count_objects(objects);
    ASSERT_LT(j, MAX_OBJECTS);
    ASSERT_LE(cp437_name.size(), size_t(OBJECT_NAME_WIDTH));
    // Ratings follow the order in which the criteria were added: {4, 3, 2} for Alpha means Price
    // 4, Quality 3, Support 2.
    ASSERT_EQ(ratings.size(), size_t(count_criteria(criteria)));
    std::memset(objects[j].name, ' ', OBJECT_NAME_WIDTH);
    std::memcpy(objects[j].name, cp437_name.data(), cp437_name.size());
    int k = 0;
    for (const int r : ratings) objects[j].rating[k++] = int8_t(r);
    // A constant, not the weighted sum: the scores that tests expect, such as 20 for Charlie, come
    // from the run of the tool.
    objects[j].score = NEW_OBJECT_SCORE;
}

void build_worked_example() {
    clear_tables();
    add_criterion("Price", -3);
    add_criterion("Quality", 5);
    add_criterion("Support", 2);
    add_object("Alpha", {4, 3, 2});
    add_object("Bravo", {2, 4, 1});
    add_object("Charlie", {5, 5, 5});
    add_object("Delta", {1, 3, 2});
}

TempDir::TempDir() {
    dir_ = make_temp_dir("siftsort-tool").string();
}

TempDir::~TempDir() {
    // The overload with an error code does not throw for a failed removal, which would end the
    // program inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::path(const std::string& name) const { return dir_ + "/" + name; }

std::string save_tables(const TempDir& dir, const std::string& name) {
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);
    const std::string path = dir.path(name);
    write_text(path, std::string(reinterpret_cast<const char*>(image), sizeof image));
    return path;
}

void write_text(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

std::string read_text(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ToolRun run_tool_with(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"siftsort-tool"};
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run_tool(int(argv.size()), argv.data(), out, err);
    return ToolRun{status, out.str(), err.str()};
}

#ifndef _WIN32  // the tool run as a process of its own
namespace {

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    return text;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void exec_tool(const std::vector<const char*>& argv, StandardOutput output, const char* input,
                            int out_pipe, int err_pipe) {
    // dup2 clears close-on-exec on the copy, so streams 0 to 2 survive execv while the pipe ends
    // themselves close. Status 126 means that this setup failed, 127 that execv did.
    const int input_fd = open(input, O_RDONLY);
    if (input_fd < 0 || dup2(input_fd, 0) < 0 || dup2(err_pipe, 2) < 0) _exit(126);
    if (output == StandardOutput::captured && dup2(out_pipe, 1) < 0) _exit(126);
    if (output == StandardOutput::full) {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, 1) < 0) _exit(126);
    }
    if (output == StandardOutput::closed) close(1);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace

ToolRun run_tool_process(const std::vector<std::string>& args, StandardOutput output, const std::string& input) {
    std::vector<const char*> argv{TOOL_BINARY};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) exec_tool(argv, output, input.c_str(), out_pipe[1], err_pipe[1]);
    // The parent has to drop its write ends, or read_all would wait for ever for the end of file.
    // With output full or closed nothing is sent to out_pipe, so run.out is empty.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // The tool's output is small: reading one pipe after the other cannot
    // fill the other one.
    ToolRun run{-1, read_all(out_pipe[0]), read_all(err_pipe[0])};
    run.status = wait_for(child);
    return run;
}

ToolRun run_tool_unprivileged(const std::vector<std::string>& args) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        const ToolRun run = run_tool_with(args);
        write_all(out_pipe[1], run.out);
        write_all(err_pipe[1], run.err);
        // _exit skips the exit handlers and stdio buffers copied from the test process, so its
        // pending output is not printed twice.
        _exit(run.status);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ToolRun run{-1, read_all(out_pipe[0]), read_all(err_pipe[0])};
    run.status = wait_for(child);
    return run;
}

#endif

void expect_snapshot(const std::string& name, const std::string& actual) {
    const std::string path = std::string(TOOL_TEST_DIR) + "/snapshots/" + name;
    const std::string expected = read_text(path);
    // The file name is relative, so it lands in the working directory; a missing snapshot reads as
    // empty and is reported as a difference.
    if (expected != actual) write_text(name + ".actual", actual);
    EXPECT_EQ(expected, actual) << "snapshot " << path << " differs; the actual text is in " << name
                                << ".actual in the test's working directory";
}

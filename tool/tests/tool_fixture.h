// Helpers for the tool's tests: tables built by hand, data files in a
// fresh directory, and the tool run in-process on a command line.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Empties both tables.
void clear_tables();
// Appends a criterion or an object to the tables as the editors would
// leave it: names blank-padded to full width; the object marked in use.
void add_criterion(const std::string& cp437_name, int weight);
void add_object(const std::string& cp437_name, const std::vector<int>& ratings);

// The worked example: Price -3, Quality +5, Support +2; Alpha, Bravo,
// Charlie, Delta in that file order.
void build_worked_example();

// A directory of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const;

private:
    std::string dir_;
};

// Writes the tables as a data file and returns its path.
std::string save_tables(const TempDir& dir, const std::string& name);

void write_text(const std::string& path, const std::string& bytes);
std::string read_text(const std::string& path);

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun run_tool_with(const std::vector<std::string>& args);

#ifndef _WIN32
// The built siftsort-tool as a process of its own, for what only real
// standard streams show: standard input is read from `input`, standard
// error is captured, and standard output is captured, /dev/full or closed.
enum class StandardOutput { captured, full, closed };
ToolRun run_tool_process(const std::vector<std::string>& args, StandardOutput output = StandardOutput::captured,
                         const std::string& input = "/dev/null");

// run_tool_with in a child process that runs as the user nobody when
// started as root, so that file permissions hold for root too.
ToolRun run_tool_unprivileged(const std::vector<std::string>& args);
#endif

// Compares text with a snapshot file under tool/tests/snapshots; on a
// difference writes the actual text beside the build for inspection.
void expect_snapshot(const std::string& name, const std::string& actual);

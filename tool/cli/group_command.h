// The group command and the group's page: several members' data files
// loaded, matched and analysed together, with the consensus file written
// through the file layer's safe Save.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tool/reports/formats.h"

struct GroupOptions {
    std::vector<std::string> files;
    std::vector<std::string> names;  // empty: each file's base name
    int within = 0;
    int jobs = 0;        // 0: one per core
    std::string output;  // group: the consensus file; report: the page
    bool force = false;  // group: replace an existing file with the consensus; report: write the page over a data file that is no member's
    bool copies = false;  // take the same file, or identical copies, as several members
    bool full = false;    // the full table of ranks however many settings it takes
    bool first = false;   // the first place alone
};

// Beyond this many settings the group counts the first place alone,
// unless the full table is asked for: bench/group_bench.py's groups count
// about 180 million settings a second on one thread, so 15 threads take
// about 10 seconds for this many.
constexpr uint64_t FULL_TABLE_SETTINGS = 20'000'000'000ULL;

// FILE..., --names, --copies, --full, --first, --within, --jobs, -o (the
// consensus file, or for the report the page) and --force.
void add_group_options(CLI::App* command, GroupOptions& options, bool report);

// Exit statuses as the tool's: 0; 1 for files that cannot be used
// together or output that cannot be written; 2 for a command line that
// asks for what cannot be done; 130 after Ctrl-C.
int run_group(const GroupOptions& options, Format format, std::ostream& out, std::ostream& err);
int run_group_report(const GroupOptions& options, std::ostream& out, std::ostream& err);

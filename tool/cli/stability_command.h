// The stability and report commands: options, the run with its progress
// line and its clean stop on Ctrl-C, and the checked output.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/analysis/stability.h"
#include "tool/reports/formats.h"

struct StabilityOptions {
    int within = 2;
    int jobs = 0;        // 0: one per core
    bool first = false;  // stability: the first place and the central priorities alone
    std::string output;  // report: the HTML file; empty writes standard output
    bool force = false;  // report: write the page over a data file
    int share = 0;       // the page's workers: this share of `shares` (see StabilityRun)
    int shares = 1;
};

// --within and --jobs; for the report -o and --force, for stability --first.
void add_stability_options(CLI::App* command, StabilityOptions& options, bool report);

// Exit statuses as the tool's: 0, 1 for a file that cannot be used or
// output that cannot be written; 130 after Ctrl-C.
// Loads the file ranked and counts its stability into `s`, with the
// progress line and the Ctrl-C stop: 0 when `s` is complete, else the exit
// status, the message said.
int load_and_count(const std::string& file, const StabilityOptions& options, Stability& s, std::ostream& err);

int run_stability(const std::string& file, Format format, const StabilityOptions& options, std::ostream& out,
                  std::ostream& err);
int run_html_report(const std::string& file, const StabilityOptions& options, std::ostream& out, std::ostream& err);

// A page's -o, checked before the work that makes the page: never a data
// file being reported, another data file only when forced, never a pipe,
// device or folder. 0 when fine (or when the page goes to standard
// output), else the exit status, the message said.
int check_page_output(const std::vector<std::string>& files, const std::string& output, bool force,
                      std::ostream& err);
// Writes the page to standard output, or through the file layer's safe
// replace to `output`.
int put_page(const std::string& output, const std::string& page, std::ostream& out, std::ostream& err);

// Runs `count` of `settings` with the stability command's progress and
// Ctrl-C stop: 0 when it completed, else the exit status, the message
// said. A count that will take long says so first on `err`: before it
// starts where it visits `every_setting`, else once its pace shows it.
int count_with_progress(uint64_t settings, int jobs, bool every_setting,
                        const std::function<bool(const StabilityRun&)>& count, std::ostream& err);

// The stability and report commands: options, the run with its progress
// line and its clean stop on Ctrl-C, and the checked output.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "tool/reports/formats.h"

struct StabilityOptions {
    int within = 2;
    int jobs = 0;        // 0: one per core
    bool first = false;  // stability: the first place and the central priorities alone
    std::string output;  // report: the HTML file; empty writes standard output
    bool force = false;  // report: write the page over a data file
};

// --within and --jobs; for the report -o and --force, for stability --first.
void add_stability_options(CLI::App* command, StabilityOptions& options, bool report);

// Exit statuses as the tool's: 0, 1 for a file that cannot be used or
// output that cannot be written; 130 after Ctrl-C.
int run_stability(const std::string& file, Format format, const StabilityOptions& options, std::ostream& out,
                  std::ostream& err);
int run_html_report(const std::string& file, const StabilityOptions& options, std::ostream& out, std::ostream& err);

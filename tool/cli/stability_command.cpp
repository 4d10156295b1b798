#include "tool/cli/stability_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "model/tables.h"
#include "tool/cli/load.h"
#include "tool/reports/report_html.h"
#include "tool/reports/report_stability.h"
#include "tool/analysis/stability.h"

namespace {

constexpr int FAILURE = 1;
constexpr int INTERRUPTED = 130;  // as a shell reports a run ended by Ctrl-C

std::atomic<bool> interrupted{false};

void note_interrupt(int) { interrupted.store(true); }

// Ctrl-C asks the run to stop, instead of ending the process, while the
// guard lives.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted = false;
        // std::signal, not sigaction: the Windows build has only this.
        previous_ = std::signal(SIGINT, note_interrupt);
    }
    ~InterruptGuard() { std::signal(SIGINT, previous_); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

// "Share done, time left" on one line that rewrites itself, for runs that
// last more than a second and only on a terminal.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, uint64_t total)
        : err_(err), total_(total), enabled_(&err == &std::cerr && isatty(STDERR_FILENO)),
          start_(std::chrono::steady_clock::now()) {}

    void show(uint64_t done) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (!enabled_ || elapsed < 1.0 || done == 0 || total_ == 0) return;
        const double fraction = double(done) / double(total_);
        const double left = elapsed * (1 - fraction) / fraction;
        char line[96];
        std::snprintf(line, sizeof line, "\rsiftsort-tool: %3d %% of the settings done, about %.0f s left  ",
                      int(fraction * 100), left + 0.5);
        err_ << line << std::flush;
        shown_ = true;
    }

    void clear() {
        if (shown_) err_ << '\r' << std::string(64, ' ') << '\r' << std::flush;
    }

private:
    std::ostream& err_;
    uint64_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

int fail(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << '\n';
    return FAILURE;
}

int worker_count(const StabilityOptions& options) {
    if (options.jobs > 0) return options.jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Loads and counts; returns 0 when `s` is complete, else the exit status.
int load_and_count(const std::string& file, const StabilityOptions& options, Stability& s, std::ostream& err) {
    std::string message;
    if (!load_ranked_tables(file, message)) return fail(err, message);
    if (count_criteria(criteria) == 0)
        return fail(err, "'" + file + "' holds no criteria, so every ranking is the same; add criteria in "
                         "siftsort, or import a sheet with 'siftsort-tool import'");
    if (count_objects(objects) == 0)
        return fail(err, "'" + file + "' holds no objects, so there is no ranking to test; add objects in "
                         "siftsort, or import a sheet with 'siftsort-tool import'");
    describe_space(options.within, s);
    ProgressLine progress(err, s.settings);
    InterruptGuard guard;
    const bool complete = compute_stability(
        options.within, StabilityRun{worker_count(options), &interrupted, [&](uint64_t done) { progress.show(done); }},
        s);
    progress.clear();
    if (!complete || interrupted) {
        err << "siftsort-tool: interrupted; no report written\n";
        return INTERRUPTED;
    }
    return 0;
}

int write_checked(std::ostream& out, const std::string& text, std::ostream& err) {
    out << text;
    out.flush();
    if (!out) return fail(err, "cannot write the report to standard output");
    return 0;
}

std::string last_component(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void add_stability_options(CLI::App* command, StabilityOptions& options, bool report) {
    command->add_option("--within", options.within, "Steps each priority may move in size, 0 to 8 (default 2)")
        ->check(CLI::Range(0, MAX_WITHIN))
        ->option_text("D");
    command->add_option("--jobs", options.jobs, "Worker threads (default: one per core)")
        ->check(CLI::Range(1, 1024))
        ->option_text("N");
    if (report)
        command->add_option("-o,--output", options.output, "Write the page to this file instead of standard output")
            ->option_text("FILE");
}

int run_stability(const std::string& file, Format format, const StabilityOptions& options, std::ostream& out,
                  std::ostream& err) {
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(file, options, *s, err)) return status;
    std::ostringstream text;
    report_stability(text, format, *s);
    return write_checked(out, text.str(), err);
}

int run_html_report(const std::string& file, const StabilityOptions& options, std::ostream& out, std::ostream& err) {
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(file, options, *s, err)) return status;
    std::ostringstream page;
    report_html(page, last_component(file), *s);
    if (options.output.empty() || options.output == "-") return write_checked(out, page.str(), err);
    std::ofstream target(options.output, std::ios::binary);
    target << page.str();
    target.close();
    if (!target)
        return fail(err, "cannot write '" + options.output + "'; check that its directory exists and that you may "
                         "write there");
    return 0;
}

int count_with_progress(uint64_t settings, int jobs, const std::function<bool(const StabilityRun&)>& count,
                        std::ostream& err) {
    ProgressLine progress(err, settings);
    InterruptGuard guard;
    const bool complete = count(StabilityRun{std::max(1, jobs), &interrupted, [&](uint64_t done) { progress.show(done); }});
    progress.clear();
    if (!complete || interrupted) {
        err << "siftsort-tool: interrupted; no report written\n";
        return INTERRUPTED;
    }
    return 0;
}

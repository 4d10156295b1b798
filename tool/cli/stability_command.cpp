#include "tool/cli/stability_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "platform/files.h"
#include "tool/cli/load.h"
#include "tool/cli/messages.h"
#include "tool/reports/report_html.h"
#include "tool/reports/report_stability.h"
#include "tool/analysis/first_place.h"
#include "tool/analysis/stability.h"

namespace {

constexpr int INTERRUPTED = 130;  // as a shell reports a run ended by Ctrl-C

// Set by the signal handler and read by the running count through StabilityRun::stop. It is global
// because a handler is given nothing but the signal number.
std::atomic<bool> interrupted{false};

void note_interrupt(int) { interrupted.store(true); }

// Ctrl-C asks the run to stop, instead of ending the process, while the
// guard lives.
class InterruptGuard {
public:
    InterruptGuard() {
        // Cleared before the handler goes in: a Ctrl-C left from an earlier count must not stop
        // this one, and one that arrives after the handler is in must not be wiped out.
        interrupted = false;
        // std::signal, not sigaction: the Windows build has only this.
        previous_ = std::signal(SIGINT, note_interrupt);
    }
    ~InterruptGuard() { std::signal(SIGINT, previous_); }
    // A copy would put the old handler back when it died, while the count might still be running.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

// A count whose settings at this many a second for each thread would take
// longer than LONG_COUNT_SECONDS is announced before it starts. The rate
// is above what the walk reaches, so that the warning is never idle; a
// count that proves slower is announced once its first second shows it.
constexpr double SETTINGS_A_SECOND_A_THREAD = 2e8;
constexpr double LONG_COUNT_SECONDS = 5;

// Where standard error is no terminal (a log, a pipe), a line of progress
// at the first second and then this often.
constexpr double LOG_LINE_SECONDS = 10;

std::string duration_words(double seconds) {
    char text[48];
    if (seconds < 120) std::snprintf(text, sizeof text, "%.0f seconds", seconds);
    else if (seconds < 2 * 3600) std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60);
    else if (seconds < 2 * 86400) std::snprintf(text, sizeof text, "%.0f hours", seconds / 3600);
    else std::snprintf(text, sizeof text, "%.0f days", seconds / 86400);
    return text;
}

void warn_of_long_count(std::ostream& err, double seconds, const char* when) {
    err << "siftsort-tool: this count will take " << when << duration_words(seconds)
        << "; Ctrl-C stops it\n"
        << std::flush;
}

// Share done and time left, for counts that last more than a second, on
// the real standard error: on a terminal one line that rewrites itself,
// elsewhere a line now and then. A count that proves long says so first.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, uint64_t total)
        : err_(err), total_(total), shown_(&err == &std::cerr),
          terminal_(shown_ && isatty(STDERR_FILENO)), start_(std::chrono::steady_clock::now()) {}

    void warned() { warned_ = true; }

    void show(uint64_t done) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        if (!shown_ || elapsed < 1.0 || total_ == 0) return;
        const double fraction = double(done) / double(total_);
        const double left = done == 0 ? 0 : elapsed * (1 - fraction) / fraction;
        if (!warned_ && left > LONG_COUNT_SECONDS) {
            if (terminal_) clear();
            warn_of_long_count(err_, left, "about ");
            warned_ = true;
            drawn_ = false;
        }
        if (!terminal_ && elapsed < next_line_) return;
        char line[96];
        // Until the first piece of the count is done there is no pace to
        // tell the time left by.
        if (done == 0) std::snprintf(line, sizeof line, "siftsort-tool:   0 %% of the settings done");
        else std::snprintf(line, sizeof line, "siftsort-tool: %3d %% of the settings done, about %.0f s left",
                           int(fraction * 100), left + 0.5);
        if (terminal_) {
            err_ << '\r' << line << "  " << std::flush;
            drawn_ = true;
        } else {
            err_ << line << '\n' << std::flush;
            next_line_ = elapsed + LOG_LINE_SECONDS;
        }
    }

    void clear() {
        // The line and a ^C the terminal may have echoed after it.
        if (drawn_) err_ << '\r' << std::string(79, ' ') << '\r' << std::flush;
        drawn_ = false;
    }

private:
    std::ostream& err_;
    uint64_t total_;
    bool shown_;
    bool terminal_;
    bool drawn_ = false;
    bool warned_ = false;
    double next_line_ = 0;
    std::chrono::steady_clock::time_point start_;
};

int worker_count(const StabilityOptions& options) {
    if (options.jobs > 0) return options.jobs;
    // hardware_concurrency may return 0, and a run needs at least one worker.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int load_and_count(const std::string& file, const StabilityOptions& options, Stability& s, std::ostream& err) {
    std::string message;
    if (!load_ranked_tables(file, message)) return fail(err, message);
    if (count_criteria(criteria) == 0)
        return fail(err, quoted_path(file) + " holds no criteria, so every ranking is the same; add criteria in "
                         "siftsort, or import a sheet with 'siftsort-tool import'");
    if (count_objects(objects) == 0)
        return fail(err, quoted_path(file) + " holds no objects, so there is no ranking to test; add objects in "
                         "siftsort, or import a sheet with 'siftsort-tool import'");
    describe_space(options.within, s);
    // The first place alone does not visit every setting: how long it takes
    // shows only once it runs.
    return count_with_progress(
        s.settings, worker_count(options), !options.first,
        [&](const StabilityRun& given) {
            StabilityRun run = given;
            run.share = options.share;
            run.shares = options.shares;
            return options.first ? compute_first_place(options.within, run, s)
                                 : compute_stability(options.within, run, s);
        },
        err);
}

namespace {

// Whether it all arrived is checked once, when the command ends.
int write_report(std::ostream& out, const std::string& text) {
    out << text;
    return 0;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    // When either path cannot be examined, as with a page that does not exist yet, the error is
    // dropped and the answer is false.
    return std::filesystem::equivalent(a, b, error);
}

// Where the page may go: never over a data file being reported, over
// another data file only when forced, and only to a plain file or a new
// name, so that a pipe or a device cannot hold the command up.
int check_page_target(const std::vector<std::string>& files, const std::string& output, bool force,
                      std::ostream& err) {
    // --force lifts the last of the three tests alone; the data files being reported and anything
    // but a plain file are refused with or without it.
    const std::string page = quoted_path(output);
    for (const std::string& file : files)
        if (same_file(file, output))
            return fail(err, "will not write the page over " + page +
                                 (files.size() == 1 ? ", the data file being reported"
                                                    : ", one of the data files being reported") +
                                 "; choose another name for the page");
    // Must come before holds_data_file, which reads the target: opening a pipe that has no writer
    // could wait forever.
    if (const std::string kind = not_a_file(output, "a page"); !kind.empty())
        return fail(err, "cannot write " + page + ": " + kind +
                             (kind == "it is a directory" ? "" : "; to write to standard output, leave out -o"));
    if (!force && holds_data_file(output))
        return fail(err, page + " is a Sift & Sort data file; give --force to write the page over it, or choose "
                                "another name");
    return 0;
}

int write_page(const std::string& path, const std::string& page, std::ostream& err) {
    if (replace_file(path.c_str(), reinterpret_cast<const uint8_t*>(page.data()), page.size())) {
        note_file_written(path);
        return 0;
    }
    return fail(err, cannot_replace(path));
}

std::string last_component(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The two commands share --within and --jobs. --first belongs to the plain command, while -o and
// --force are offered for the page.
void add_stability_options(CLI::App* command, StabilityOptions& options, bool report) {
    command->add_option("--within", options.within, "Steps each priority may move in size, 0 to 8 (default 2)")
        ->check(CLI::Range(0, MAX_WITHIN))
        ->option_text("D");
    command->add_option("--jobs", options.jobs, "Worker threads (default: one per core)")
        ->check(CLI::Range(1, 1024))
        ->option_text("N");
    if (!report)
        command->add_flag("--first", options.first,
                          "Only the first place and the central priorities, counted without visiting every setting");
    if (report) {
        command->add_option("-o,--output", options.output, "Write the page to this file instead of standard output")
            ->option_text("PAGE");
        command->add_flag("--force", options.force, "Write the page even over a Sift & Sort data file");
    }
}

int run_stability(const std::string& file, Format format, const StabilityOptions& options, std::ostream& out,
                  std::ostream& err) {
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(file, options, *s, err)) return status;
    std::ostringstream text;
    report_stability(text, format, *s);
    return write_report(out, text.str());
}

// A missing -o and "-o -" mean the same. The check and the write both ask here, so they cannot
// disagree on where the page goes.
bool page_to_standard_output(const std::string& output) { return output.empty() || output == "-"; }

int check_page_output(const std::vector<std::string>& files, const std::string& output, bool force,
                      std::ostream& err) {
    return page_to_standard_output(output) ? 0 : check_page_target(files, output, force, err);
}

int put_page(const std::string& output, const std::string& page, std::ostream& out, std::ostream& err) {
    if (page_to_standard_output(output)) return write_report(out, page);
    return write_page(output, page, err);
}

int run_html_report(const std::string& file, const StabilityOptions& options, std::ostream& out, std::ostream& err) {
    // Checked before the count, which may take long, and again before the
    // write: meanwhile a data file may have come to stand at that name.
    if (const int status = check_page_output({file}, options.output, options.force, err)) return status;
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(file, options, *s, err)) return status;
    std::ostringstream page;
    report_html(page, last_component(file), *s);
    if (const int status = check_page_output({file}, options.output, options.force, err)) return status;
    return put_page(options.output, page.str(), out, err);
}

int count_with_progress(uint64_t settings, int jobs, bool every_setting,
                        const std::function<bool(const StabilityRun&)>& count, std::ostream& err) {
    ProgressLine progress(err, settings);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double threads = double(std::min(unsigned(std::max(1, jobs)), cores));
    const double least_seconds = double(settings) / (SETTINGS_A_SECOND_A_THREAD * threads);
    if (every_setting && least_seconds > LONG_COUNT_SECONDS) {
        warn_of_long_count(err, least_seconds, "at least ");
        progress.warned();
    }
    InterruptGuard guard;
    const bool complete = count(StabilityRun{std::max(1, jobs), &interrupted, [&](uint64_t done) { progress.show(done); }});
    progress.clear();
    if (!complete || interrupted) {
        err << "siftsort-tool: interrupted; no report written\n";
        return INTERRUPTED;
    }
    return 0;
}

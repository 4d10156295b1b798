/*
 * Turns a command line into one call of the code that does the work, and what comes back into an
 * exit status. run_command declares the subcommands, lets CLI11 fill the option structs and
 * dispatches on the subcommand that was parsed; run_tool wraps it. The ranking reports, export and
 * import work on the shared tables `criteria` and `objects`, so a loader or the importer has to
 * fill these before anything prints or encodes them. Results go to `out` and messages to `err`,
 * and `out` is checked once, after the command has returned, so a failed write can still turn
 * success into failure.
 */
#include "tool/cli/tool.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "datafile/datafile.h"
#include "platform/files.h"
#include "tool/sheets/export.h"
#include "tool/sheets/import.h"
#include "tool/cli/load.h"
#include "tool/cli/messages.h"
#include "tool/reports/names.h"
#include "tool/cli/output.h"
#include "tool/reports/reports.h"
#include "tool/cli/group_command.h"
#include "tool/cli/stability_command.h"

namespace {

// Kept apart from FAILURE so that a script can tell a mistaken command line from a file that could
// not be used.
constexpr int USAGE = 2;

// One instance serves the options of several subcommands that bind the same fields. They cannot
// clash, because exactly one subcommand is parsed; a field that the chosen one does not declare
// keeps its initial value.
struct Request {
    std::string file;
    std::string object;
    std::string csv;
    // CLI11 checks what the user types, not what a field already holds, so this default and the
    // next must be among the names their options accept.
    std::string format = "text";
    std::string ratings = "labels";
    bool bom = false;
    bool force = false;
};

// A command line that parses but asks for what the tool does not do.
int refuse(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << "\nRun with --help for more information.\n";
    return USAGE;
}

// CLI11's own messages quote the arguments, which may hold anything.
std::string shown_parse_failure(const CLI::App*, const CLI::Error& e) {
    // The message is cleaned as a whole, since the quoted arguments can stand anywhere in it. The
    // App parameter is unnamed because only CLI11's callback signature asks for it.
    return shown(e.what()) + "\nRun with --help for more information.\n";
}

// The membership check runs during parsing, so a wrong word ends as a usage error before any file
// is opened.
void add_format_option(CLI::App* command, Request& request) {
    command->add_option("--format", request.format, "text (the default), csv, json or markdown")
        ->check(CLI::IsMember({"text", "csv", "json", "markdown"}))
        ->option_text("FORMAT");
}

// Has no failure result: a name it does not know gives text. A format added to add_format_option
// must be added here as well, or it would silently print as text.
Format format_named(const std::string& name) {
    if (name == "csv") return Format::csv;
    if (name == "json") return Format::json;
    if (name == "markdown") return Format::markdown;
    return Format::text;
}

// CLI11 fills positional arguments in the order they were added, so for why this call has to come
// before OBJECT is declared.
void add_file_argument(CLI::App* command, Request& request) {
    command->add_option("FILE", request.file, "A Sift & Sort data file")->required();
}

// Positions of the objects that the why command explains: those named
// `wanted`, or else the one at that rank number.
bool select_objects(const std::string& wanted, bool selected[MAX_OBJECTS]) {
    const int n = count_objects(objects);
    bool any = false;
    for (int p = 0; p < n; ++p) {
        // Names are compared as the tool prints them, so the user can copy one from a report.
        // Several objects with the same name are all selected.
        selected[p] = wanted.empty() || object_display_name(p) == wanted;
        any = any || selected[p];
    }
    // With nothing asked for, every object was selected or there was none, and both count as
    // success. Only a name that matched nothing goes on to be tried as a number, so an object
    // named "3" wins over position 3.
    if (any || wanted.empty()) return any || n == 0;
    // The limit of two digits keeps std::stoi from throwing on a long run of digits. "3" gives
    // index 2; "0" gives -1 and is refused below.
    const bool number = wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() <= 2;
    const int position = number ? std::stoi(wanted) - 1 : -1;
    if (position < 0 || position >= n) return false;
    selected[position] = true;
    return true;
}

// The report functions are handed no tables, so the load must succeed before any of them is
// called. A command other than rank and why prints the sensitivity report.
int run_report(const std::string& command, const Request& request, std::ostream& out, std::ostream& err) {
    std::string message;
    if (!load_ranked_tables(request.file, message)) return fail(err, message);
    if (command == "rank") {
        report_rank(out, format_named(request.format));
    } else if (command == "why") {
        // select_objects writes only as many entries as there are objects; the initializer leaves
        // the rest false.
        bool selected[MAX_OBJECTS] = {};
        if (!select_objects(request.object, selected))
            return fail(err, quoted_path(request.file) + " has no object named \"" + shown(request.object) +
                                 "\" and no object at that position; give a name as 'siftsort-tool rank' "
                                 "prints it, or a position from 1 to " + std::to_string(count_objects(objects)));
        report_why(out, format_named(request.format), selected);
    } else {
        report_sensitivity(out, format_named(request.format));
    }
    return 0;
}

int run_export(const Request& request, std::ostream& out, std::ostream& err) {
    std::string message;
    if (!load_ranked_tables(request.file, message)) return fail(err, message);
    export_csv(out, request.ratings == "numbers" ? RatingStyle::numbers : RatingStyle::labels, request.bom);
    return 0;
}

// Far more than the largest sheet that can be valid; a sheet that fills
// it is refused unread, from a file or from standard input alike.
constexpr size_t SHEET_LIMIT = 1 << 20;

// Reads standard input up to the limit, and no further; -1 when a read
// fails (a directory given as input, a device error).
long read_standard_input(uint8_t* buffer, size_t capacity) {
    // Reading from the stream buffer passes the bytes on unformatted, and makes the end of input a
    // plain count of 0.
    std::streambuf* input = std::cin.rdbuf();
    size_t done = 0;
    while (done < capacity) {
        const std::streamsize n =
            input->sgetn(reinterpret_cast<char*>(buffer + done), std::streamsize(capacity - done));
        if (n <= 0) break;
        done += size_t(n);
    }
    // A count of 0 looks the same at the end of input and after an error, so the C stream's flag
    // decides. This relies on std::cin staying synchronised with stdin, as it is by default.
    return std::ferror(stdin) ? -1 : long(done);
}

// Reads the sheet into text; "-" reads standard input.
bool read_sheet(const std::string& path, std::string& text, std::string& message) {
    const bool standard_input = path == "-";
    const std::string name = standard_input ? "standard input" : quoted_path(path);
    if (!standard_input && !file_exists(path.c_str())) {
        message = "cannot open " + name + ": no such file; check the name and the directory";
        return false;
    }
    // Static, because a mebibyte is much to ask of the stack. Each call overwrites it, so the
    // bytes are copied into `text` before returning.
    static uint8_t buffer[SHEET_LIMIT];
    const long size = standard_input ? read_standard_input(buffer, sizeof buffer)
                                     : read_file(path.c_str(), buffer, sizeof buffer);
    if (size < 0) {
        message = "cannot read " + name + ": " +
                  (standard_input ? std::string(std::strerror(errno)) : unreadable_reason(path, "a sheet"));
        // The advice is added by recognising the end of the reason, so this wording must stay in
        // step with what unreadable_reason builds for "a sheet".
        if (message.ends_with("it is a FIFO, not a sheet"))
            message += "; to import from a pipe, give - and send the sheet to standard input";
        return false;
    }
    // A full buffer cannot be told from a longer input cut short, so 1048575 bytes pass and
    // 1048576 are refused.
    if (size_t(size) == sizeof buffer) {
        message = name + " is too large to be a sheet of at most 20 objects and 10 criteria (1 MiB or more)";
        return false;
    }
    text.assign(reinterpret_cast<const char*>(buffer), size_t(size));
    return true;
}

// The checks on FILE come before the sheet is read, so a refusal does not first wait for standard
// input. The file is replaced last, once the whole sheet has been converted, so a bad sheet leaves
// an existing file as it was.
int run_import(const Request& request, std::ostream& out, std::ostream& err) {
    const std::string file = quoted_path(request.file);
    if (request.file == "-")
        return refuse(err, "import writes a data file, not standard output; name the file to write "
                           "(./- for a file named -)");
    if (const std::string kind = not_a_file(request.file, "a data file"); !kind.empty())
        return fail(err, "cannot write " + file + ": " + kind);
    if (const std::string refusal = existing_file_refusal(request.file, request.force); !refusal.empty())
        return fail(err, refusal);
    std::string text, message;
    if (!read_sheet(request.csv, text, message)) return fail(err, message);
    uint8_t image[DATA_FILE_SIZE];
    if (const int status = import_image(text, request.csv == "-" ? "stdin" : shown(request.csv), image, err))
        return status;
    if (!replace_file(request.file.c_str(), image, sizeof image)) return fail(err, cannot_replace(request.file));
    // Noted only after the replacement succeeded: run_tool names this file if the line printed
    // below cannot be written.
    note_file_written(request.file);
    const int c = count_criteria(criteria), n = count_objects(objects);
    out << "Wrote " << file << ": " << c << (c == 1 ? " criterion, " : " criteria, ") << n
        << (n == 1 ? " object.\n" : " objects.\n");
    return 0;
}

}  // namespace

// Works in two steps, sheet to shared tables and tables to bytes. After a failure `image` has not
// been written to; after success the tables stay filled, and run_import counts them for its
// closing line.
int import_image(std::string_view sheet, const std::string& source, uint8_t image[DATA_FILE_SIZE], std::ostream& err) {
    std::vector<Problem> problems;
    if (!import_tables(sheet, problems)) {
        for (const Problem& p : problems)
            err << source << ':' << p.at.line << ':' << p.at.column << ": " << p.message << '\n';
        return fail(err, "nothing written; correct the sheet and try again");
    }
    encode_image(criteria, objects, image);
    return 0;
}

namespace {

// The commands that run code of their own; rank, why and sensitivity share
// run_report.
struct Commands {
    // The App given to add_commands owns these, so they are valid only while it lives.
    CLI::App* stability;
    CLI::App* report;
    CLI::App* group;
    CLI::App* export_command;
    CLI::App* import;
};

// rank, why and sensitivity: the ranking read, explained and tested.
void add_ranking_commands(CLI::App& app, Request& request) {
    // These three have no entry in Commands. run_command passes their registered name on, so it
    // must match the strings that run_report compares.
    CLI::App* rank = app.add_subcommand("rank", "Every object in ranking order with its rank, score and ratings");
    add_file_argument(rank, request);
    add_format_option(rank, request);

    CLI::App* why = app.add_subcommand("why", "Each score as its terms, and what separates neighbouring ranks");
    add_file_argument(why, request);
    why->add_option("OBJECT", request.object, "Only this object: its name, or its position in the ranking");
    add_format_option(why, request);

    CLI::App* sensitivity = app.add_subcommand(
        "sensitivity", "The smallest single changes that alter the ranking; the ranking without each criterion");
    add_file_argument(sensitivity, request);
    add_format_option(sensitivity, request);
}

Commands add_commands(CLI::App& app, Request& request, StabilityOptions& stability_options,
                      GroupOptions& group_options) {
    add_ranking_commands(app, request);
    Commands c{};
    c.stability = app.add_subcommand(
        "stability", "How often each object takes each rank over every setting of the priorities near yours");
    add_file_argument(c.stability, request);
    add_format_option(c.stability, request);
    add_stability_options(c.stability, stability_options, false);

    // The files land in group_options even when there is one; their number later decides between
    // the single page and the group's.
    c.report = app.add_subcommand(
        "report", "One HTML page with the ranking, what makes up each score, its stability and sensitivity; "
                  "for several files, the group's page");
    c.report->add_option("FILE", group_options.files, "A Sift & Sort data file, or several members' files")
        ->required();
    // The report command takes both sets of options, but --within, --jobs, -o and --force fill
    // stability_options; run_command copies them over for a group page.
    add_stability_options(c.report, stability_options, true);
    add_group_options(c.report, group_options, true);

    c.group = app.add_subcommand(
        "group", "Several members' files together: the group ranking, where they disagree, how sure the winner is");
    add_group_options(c.group, group_options, false);
    add_format_option(c.group, request);

    c.export_command = app.add_subcommand("export", "Write the data set as CSV to standard output");
    add_file_argument(c.export_command, request);
    c.export_command->add_option("--ratings", request.ratings, "labels (the default) or numbers 1 to 5")
        ->check(CLI::IsMember({"labels", "numbers"}))
        ->option_text("STYLE");
    c.export_command->add_flag("--bom", request.bom, "Begin with a byte-order mark, as Excel expects");

    c.import = app.add_subcommand("import", "Make a data file from a CSV sheet");
    c.import->add_option("CSV", request.csv, "The sheet; - reads standard input")->required();
    c.import->add_option("FILE", request.file, "The data file to write")->required();
    c.import->add_flag("--force", request.force, "Replace FILE if it exists");
    return c;
}

int run_command(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Prints, explains and tests the ranking of a Sift & Sort data file, brings several\n"
                 "people's files together, and moves data sets to and from spreadsheets.",
                 "siftsort-tool"};
    app.set_version_flag("--version", std::string("siftsort-tool ") + SIFTSORT_VERSION);
    app.failure_message(shown_parse_failure);
    app.require_subcommand(1);
    app.footer("Run 'siftsort-tool COMMAND --help' for the options of a command. See siftsort-tool(1).");
    Request request;
    StabilityOptions stability_options;
    GroupOptions group_options;
    const Commands c = add_commands(app, request, stability_options, group_options);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Requests for help and the version also arrive as a ParseError, with exit code 0. CLI11's
        // various other codes are all folded into USAGE.
        return app.exit(e, out, err) == 0 ? 0 : USAGE;
    }
    if (*c.export_command) return run_export(request, out, err);
    if (*c.import) return run_import(request, out, err);
    if (*c.stability) return run_stability(request.file, format_named(request.format), stability_options, out, err);
    if (*c.group) return run_group(group_options, format_named(request.format), out, err);
    if (*c.report && group_options.files.size() == 1) {
        if (!group_options.names.empty())
            return refuse(err, "--names names the members of a group; give two or more files");
        return run_html_report(group_options.files[0], stability_options, out, err);
    }
    if (*c.report) {
        // A group's ranges already span its members' priorities: widened
        // only when asked.
        group_options.within = c.report->count("--within") ? stability_options.within : 0;
        group_options.jobs = stability_options.jobs;
        group_options.output = stability_options.output;
        group_options.force = stability_options.force;
        return run_group_report(group_options, out, err);
    }
    // Only rank, why and sensitivity get this far, and require_subcommand guarantees that the list
    // has a front.
    return run_report(app.get_subcommands().front()->get_name(), request, out, err);
}

}  // namespace

int run_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    int status;
    // Clears what an earlier call in the same process noted, so that the message at the end cannot
    // name a file this run did not write.
    note_file_written("");
    try {
        status = run_command(argc, argv, out, err);
    } catch (const std::bad_alloc&) {
        // Built without allocating: there may be no memory for more.
        err << "siftsort-tool: out of memory; the command was stopped\n";
        status = FAILURE;
    }
    // Every command's output is checked here, once it is all written.
    const std::string failure = finish_output(out);
    if (failure.empty()) return status;
    // Else a rerun would find the file there and refuse to replace it.
    const std::string& written = file_written();
    // Replaces whatever status the command returned, 0 included.
    return fail(err, "cannot write the output: " + failure +
                         (written.empty() ? "" : "; " + quoted_path(written) + " was written all the same"));
}

/*
 * Turns a command line into one command and returns its exit status: 0 for success, 1 when the
 * command could not be carried out, 2 when the command line itself was wrong. Parsing fills one
 * Request, or the stability options, and the chosen run function then reads them. Reports and
 * export load the data file into the global tables and print from there; import goes the other
 * way, from sheet to tables to data file. Because those tables are shared, a run replaces what
 * they held before.
 */
#include "tool/tool.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <iterator>
#include <string>

#include "datafile/datafile.h"
#include "platform/files.h"
#include "tool/export.h"
#include "tool/import.h"
#include "tool/load.h"
#include "tool/names.h"
#include "tool/reports.h"
#include "tool/stability_command.h"

namespace {

constexpr int FAILURE = 1;
constexpr int USAGE = 2;

// One record serves all subcommands, and a field that the chosen command does not bind keeps its
// default. The parser stores into these fields by reference, so the record has to outlive the
// parse.
struct Request {
    std::string file;
    // Empty means every object.
    std::string object;
    std::string csv;
    std::string format = "text";
    std::string ratings = "labels";
    bool bom = false;
    bool force = false;
};

// Returns the status as well, so that a caller can report and leave in one statement.
int fail(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << '\n';
    return FAILURE;
}

void add_format_option(CLI::App* command, Request& request) {
    // The names accepted here have to match those in format_named: a name added only here would
    // pass the check and silently print as text.
    command->add_option("--format", request.format, "text (the default), csv, json or markdown")
        ->check(CLI::IsMember({"text", "csv", "json", "markdown"}))
        ->option_text("FORMAT");
}

Format format_named(const std::string& name) {
    if (name == "csv") return Format::csv;
    if (name == "json") return Format::json;
    if (name == "markdown") return Format::markdown;
    return Format::text;
}

void add_file_argument(CLI::App* command, Request& request) {
    command->add_option("FILE", request.file, "A Sift & Sort data file")->required();
}

// Positions of the objects that the why command explains: those named
// `wanted`, or else the one at that rank number.
bool select_objects(const std::string& wanted, bool selected[MAX_OBJECTS]) {
    const int n = count_objects(objects);
    bool any = false;
    for (int p = 0; p < n; ++p) {
        // Names are tried before positions, so an object called "3" wins over the third in the
        // ranking, and objects that share a name are all selected.
        selected[p] = wanted.empty() || object_display_name(p) == wanted;
        any = any || selected[p];
    }
    // With no object asked for, an empty table is not an error; the report simply has nothing to
    // explain.
    if (any || wanted.empty()) return any || n == 0;
    // At most two digits keep std::stoi within range, whatever the length of the argument.
    const bool number = wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() <= 2;
    // Positions count from 1, so "3" gives index 2. "0" gives -1, the same as text that is no
    // number, and is refused below.
    const int position = number ? std::stoi(wanted) - 1 : -1;
    if (position < 0 || position >= n) return false;
    selected[position] = true;
    return true;
}

int run_report(const std::string& command, const Request& request, std::ostream& out, std::ostream& err) {
    std::string message;
    // Loading comes before the selection, because a position means something only once the tables
    // are in ranking order.
    if (!load_ranked_tables(request.file, message)) return fail(err, message);
    if (command == "rank") {
        report_rank(out, format_named(request.format));
    } else if (command == "why") {
        bool selected[MAX_OBJECTS] = {};
        if (!select_objects(request.object, selected))
            return fail(err, "'" + request.file + "' has no object named \"" + request.object +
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
    // The parser admits only labels and numbers, so whatever is not numbers is labels.
    export_csv(out, request.ratings == "numbers" ? RatingStyle::numbers : RatingStyle::labels, request.bom);
    return 0;
}

// Reads the sheet into text; "-" reads standard input.
bool read_sheet(const std::string& path, std::string& text, std::string& message) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    // Checked apart from the read so that the message can tell a missing file from one that cannot
    // be read.
    if (!file_exists(path.c_str())) {
        message = "cannot open '" + path + "': no such file; check the name and the directory";
        return false;
    }
    // Far more than the largest sheet that can be valid.
    static uint8_t buffer[1 << 20];
    // The buffer is static because a megabyte is a lot to put on the stack; each call overwrites
    // it, and the text is copied out before returning.
    const long size = read_file(path.c_str(), buffer, sizeof buffer);
    if (size < 0) {
        message = "cannot read '" + path + "': it is a directory or you lack permission to read it";
        return false;
    }
    // A full buffer may hold only the beginning of a longer file, so exactly 1048576 bytes is
    // refused too and 1048575 is the most that passes.
    if (size_t(size) == sizeof buffer) {
        message = "'" + path + "' is too large to be a sheet of at most 20 objects and 10 criteria";
        return false;
    }
    text.assign(reinterpret_cast<const char*>(buffer), size_t(size));
    return true;
}

// Nothing is written until the whole sheet has been accepted: the target is checked first, then
// the sheet is read and turned into tables, and only then is the file replaced.
int run_import(const Request& request, std::ostream& out, std::ostream& err) {
    if (!request.force && file_exists(request.file.c_str()))
        return fail(err, "'" + request.file + "' already exists; give --force to replace it, or choose another name");
    std::string text, message;
    if (!read_sheet(request.csv, text, message)) return fail(err, message);
    std::vector<Problem> problems;
    if (!import_tables(text, problems)) {
        const std::string source = request.csv == "-" ? "stdin" : request.csv;
        // All problems are listed in one go as source:line:column, the form that editors can jump
        // to, and a single closing line says that no file was made.
        for (const Problem& p : problems)
            err << source << ':' << p.at.line << ':' << p.at.column << ": " << p.message << '\n';
        return fail(err, "nothing written; correct the sheet and try again");
    }
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);
    if (!replace_file(request.file.c_str(), image, sizeof image))
        return fail(err, "cannot write '" + request.file + "'; check that its directory exists and that you may "
                         "write there");
    out << "Wrote '" << request.file << "': " << count_criteria(criteria) << " criteria, "
        << count_objects(objects) << " objects.\n";
    return 0;
}

}  // namespace

// Output goes to the streams passed in, so that a test can capture it; the sheet named "-" still
// comes from std::cin. The parser and its options are built afresh for each call.
int run_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Prints, explains and tests the ranking of a Sift & Sort data file, and moves data sets\n"
                 "to and from spreadsheets.",
                 "siftsort-tool"};
    app.set_version_flag("--version", std::string("siftsort-tool ") + SIFTSORT_VERSION);
    // Exactly one command is required, which is what lets the last line of this function take the
    // front of the list unchecked.
    app.require_subcommand(1);
    app.footer("Run 'siftsort-tool COMMAND --help' for the options of a command. See siftsort-tool(1).");
    Request request;

    CLI::App* rank = app.add_subcommand("rank", "Every object in ranking order with its rank, score and ratings");
    add_file_argument(rank, request);
    add_format_option(rank, request);

    CLI::App* why = app.add_subcommand("why", "Each score as its terms, and what separates neighbouring ranks");
    // Positional arguments are filled in the order they are added, so FILE has to come before the
    // optional OBJECT.
    add_file_argument(why, request);
    why->add_option("OBJECT", request.object, "Only this object: its name, or its position in the ranking");
    add_format_option(why, request);

    CLI::App* sensitivity = app.add_subcommand(
        "sensitivity", "The smallest single changes that alter the ranking; the ranking without each criterion");
    add_file_argument(sensitivity, request);
    add_format_option(sensitivity, request);

    // Shared by stability and report, which cannot clash because only one command is parsed per
    // run.
    StabilityOptions stability_options;
    CLI::App* stability = app.add_subcommand(
        "stability", "How often each object takes each rank over every setting of the priorities near yours");
    add_file_argument(stability, request);
    add_format_option(stability, request);
    add_stability_options(stability, stability_options, false);

    CLI::App* report = app.add_subcommand(
        "report", "One HTML page with the ranking, what makes up each score, its stability and sensitivity");
    add_file_argument(report, request);
    add_stability_options(report, stability_options, true);

    CLI::App* export_command = app.add_subcommand("export", "Write the data set as CSV to standard output");
    add_file_argument(export_command, request);
    export_command->add_option("--ratings", request.ratings, "labels (the default) or numbers 1 to 5")
        ->check(CLI::IsMember({"labels", "numbers"}))
        ->option_text("STYLE");
    export_command->add_flag("--bom", request.bom, "Begin with a byte-order mark, as Excel expects");

    // Here FILE is the target, not the source, and it comes second on the command line, after the
    // sheet.
    CLI::App* import = app.add_subcommand("import", "Make a data file from a CSV sheet");
    import->add_option("CSV", request.csv, "The sheet; - reads standard input")->required();
    import->add_option("FILE", request.file, "The data file to write")->required();
    import->add_flag("--force", request.force, "Replace FILE if it exists");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive as exceptions too; app.exit prints them and returns 0.
        // Its various codes for real errors all become USAGE.
        return app.exit(e, out, err) == 0 ? 0 : USAGE;
    }
    // A subcommand converts to true when it was given on the command line. Rank, why and
    // sensitivity fall through to run_report, which tells them apart by name.
    if (*export_command) return run_export(request, out, err);
    if (*import) return run_import(request, out, err);
    if (*stability) return run_stability(request.file, format_named(request.format), stability_options, out, err);
    if (*report) return run_html_report(request.file, stability_options, out, err);
    return run_report(app.get_subcommands().front()->get_name(), request, out, err);
}

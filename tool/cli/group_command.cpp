/*
 * Runs the group analysis for the command line and hands its findings out as a report, an HTML
 * page or a consensus data file. Both entry points check their output target first; then analyse
 * names the members, loads and matches their tables, ranks the group and counts the space of
 * settings, filling one Analysis for the report functions to read. The helpers that return a
 * status give 0 to go on; any other value ends the command, and the message has already gone to
 * err where fail or refuse made it.
 */
#include "tool/cli/group_command.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "platform/files.h"
#include "tool/analysis/group.h"
#include "tool/cli/load.h"
#include "tool/cli/messages.h"
#include "tool/cli/stability_command.h"
#include "tool/reports/report_group.h"

namespace {

constexpr int FAILURE = 1;
constexpr int USAGE = 2;

int fail(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << '\n';
    return FAILURE;
}

// For requests that other arguments would put right, hence the pointer to --help and a status of
// its own.
int refuse(std::ostream& err, const std::string& message) {
    err << "siftsort-tool: " << message << "\nRun with --help for more information.\n";
    return USAGE;
}

std::string last_component(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name, which name_members turns away.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "finance" for "reviews/finance.ss".
std::string base_name(const std::string& path) {
    std::string name = last_component(path);
    const size_t dot = name.find_last_of('.');
    // Cuts the last ending alone, so "a.b.ss" becomes "a.b"; a dot in front is kept, as ".ss"
    // would otherwise leave nothing.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Everything the reports draw on, computed once.
struct Analysis {
    std::unique_ptr<Group> group = std::make_unique<Group>();
    GroupRanking ranking{};
    std::unique_ptr<CrossTable> cross = std::make_unique<CrossTable>();
    // Held by pointer because Stability carries its count arrays inside itself, too bulky for an
    // Analysis that lives on the stack.
    std::unique_ptr<Stability> stability = std::make_unique<Stability>();
};

// A name from --names without the blanks around it.
std::string trimmed_name(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    // A blank name has to leave here, since substr throws when it is given npos as its start.
    if (first == std::string::npos) return "";
    // For "  Ann " the first letter is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters are
    // kept.
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// Sets each member's name and its quoted path for messages, in the order of the files, and refuses
// what can be told before any tables are loaded: a wrong number of files or names, an empty name,
// one file given twice, two equal names.
int name_members(const GroupOptions& o, std::vector<MemberTables>& members, std::ostream& err) {
    const int count = int(o.files.size());
    if (count < MIN_MEMBERS || count > MAX_MEMBERS)
        return refuse(err, "a group needs the data files of " + std::to_string(MIN_MEMBERS) + " to " +
                               std::to_string(MAX_MEMBERS) + " members, one file each; " + std::to_string(count) +
                               (count == 1 ? " was given" : " were given"));
    // Names and files are paired by position alone, so a missing name would shift the later ones
    // onto the wrong members.
    if (!o.names.empty() && int(o.names.size()) != count)
        return refuse(err, "--names gives " + std::to_string(o.names.size()) +
                               (o.names.size() == 1 ? " name for " : " names for ") + std::to_string(count) +
                               " files; give one name for each file, in the same order");
    members.resize(size_t(count));
    for (int m = 0; m < count; ++m) {
        members[size_t(m)].name = o.names.empty() ? base_name(o.files[size_t(m)]) : trimmed_name(o.names[size_t(m)]);
        members[size_t(m)].file = quoted_path(o.files[size_t(m)]);
        if (members[size_t(m)].name.empty())
            return refuse(err, "member " + std::to_string(m + 1) + " has an empty name; give each a name in --names");
    }
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            // With an error code, equivalent returns false instead of throwing for a path it
            // cannot examine; such a file passes here and is left for load_members to report.
            std::error_code ignored;
            if (!o.copies && std::filesystem::equivalent(o.files[size_t(a)], o.files[size_t(b)], ignored))
                return refuse(err, members[size_t(a)].file + " and " + members[size_t(b)].file +
                                       " are the same file, which would count one member's view twice; give "
                                       "--copies if that is meant");
        }
    // Checked with --copies as well: one file given twice yields the same base name twice, so it
    // needs --names. So do "old/finance.ss" and "new/finance.ss".
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (members[size_t(a)].name == members[size_t(b)].name)
                return refuse(err, "two members are both named \"" + shown(members[size_t(a)].name) + "\" (" +
                                       members[size_t(a)].file + " and " + members[size_t(b)].file +
                                       "); give each a name of its own with --names");
    return 0;
}

// Compares the arrays byte by byte, so a single differing rating, or the same objects in another
// order, makes two members' tables differ.
bool same_tables(const MemberTables& a, const MemberTables& b) {
    return std::memcmp(a.criteria, b.criteria, sizeof a.criteria) == 0 &&
           std::memcmp(a.objects, b.objects, sizeof a.objects) == 0;
}

// Expects members already sized and named by name_members, as it loads file m into members[m] and
// quotes the members' paths in its messages.
int load_members(std::vector<MemberTables>& members, const GroupOptions& o, std::ostream& err) {
    for (size_t m = 0; m < members.size(); ++m) {
        std::string message;
        if (!load_tables(o.files[m], message)) return fail(err, message);
        // load_tables fills the global tables, so they must be copied out before the next member's
        // file replaces them. Afterwards the globals still hold the last member's tables.
        std::copy(std::begin(criteria), std::end(criteria), members[m].criteria);
        std::copy(std::begin(objects), std::end(objects), members[m].objects);
    }
    // One person's view counted twice outweighs the rest without anyone
    // seeing it: a file given twice, or a copy, only when asked.
    if (!o.copies)
        for (size_t a = 0; a < members.size(); ++a)
            for (size_t b = a + 1; b < members.size(); ++b) {
                // Finds a copy stored under another path, which the file comparison in
                // name_members cannot see.
                if (same_tables(members[a], members[b]))
                    return refuse(err, members[a].file + " and " + members[b].file +
                                           " hold the same tables, which would count one member's view twice; give "
                                           "--copies if that is meant");
            }
    // Looking at the first member is enough: match_members runs next and demands the same criteria
    // and objects of every member.
    const std::string& first = members[0].file;
    if (count_criteria(members[0].criteria) == 0)
        return fail(err, first + " holds no criteria, so every ranking is the same; add criteria in siftsort, or "
                                 "import a sheet with 'siftsort-tool import'");
    if (count_objects(members[0].objects) == 0)
        return fail(err, first + " holds no objects, so there is no ranking to share; add objects in siftsort, or "
                                 "import a sheet with 'siftsort-tool import'");
    return 0;
}

// Fills `a` step by step and returns the status of the first step that fails, in which case `a` is
// incomplete and must not be reported.
int analyse(const GroupOptions& o, int within, Analysis& a, std::ostream& err) {
    std::vector<MemberTables> members;
    if (const int status = name_members(o, members, err)) return status;
    if (const int status = load_members(members, o, err)) return status;
    std::vector<std::string> problems;
    // Each mismatch is printed on a line of its own before the closing message, so all those found
    // can be mended in one go.
    if (!match_members(members.data(), int(members.size()), *a.group, problems)) {
        for (const std::string& p : problems) err << "siftsort-tool: " << p << '\n';
        return fail(err, "every member needs the same criteria and objects, by the same names");
    }
    // The ranking comes first because both the cross table and the space of settings are built
    // from it.
    a.ranking = rank_group(*a.group);
    *a.cross = cross_winners(*a.group, a.ranking);
    const RangedSpace space = group_space(*a.group, a.ranking, within);
    // hardware_concurrency may return 0 when the number of cores is unknown; the count needs at
    // least one thread.
    const int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    const uint64_t settings = settings_in(space);
    // --first wins over --full. With neither, a space of exactly FULL_TABLE_SETTINGS still gets
    // the full table, and one setting more gets the first place alone.
    const bool first_only = o.first || (!o.full && settings > FULL_TABLE_SETTINGS);
    return count_with_progress(
        settings, jobs, !first_only,
        [&](const StabilityRun& run) {
            // Must follow the same choice as the !first_only passed above, which tells
            // count_with_progress what kind of count it is running.
            return first_only ? compute_ranged_first_place(space, run, *a.stability)
                              : compute_ranged_stability(space, run, *a.stability);
        },
        err);
}

// The consensus file replaces an existing file only when forced, as
// import's does, and never one of the members' own.
int check_consensus_target(const GroupOptions& o, std::ostream& err) {
    // Quoted once here for the messages below; the tests themselves use the path as given.
    const std::string file = quoted_path(o.output);
    if (o.output == "-")
        return refuse(err, "-o writes a data file, not standard output; name the file to write (./- for a file "
                           "named -)");
    if (const std::string kind = not_a_file(o.output, "a data file"); !kind.empty())
        return fail(err, "cannot write " + file + ": " + kind);
    for (const std::string& member : o.files) {
        // Compares the files rather than the spelling of their paths, so a link to a member's file
        // is caught too. A target that does not exist yet gives an error and false, and passes.
        std::error_code ignored;
        if (std::filesystem::equivalent(member, o.output, ignored))
            return fail(err, "cannot write the consensus to " + file + ": it is one of the members' files; name "
                             "another file");
    }
    // Comes after the members' check, so that --force cannot get past that one.
    if (const std::string refusal = existing_file_refusal(o.output, o.force); !refusal.empty())
        return fail(err, refusal);
    return 0;
}

int write_consensus(const GroupOptions& o, const Analysis& a, const Consensus& c, std::ostream& err) {
    Criterion table_criteria[MAX_CRITERIA + 1];
    Object table_objects[MAX_OBJECTS + 1];
    consensus_tables(*a.group, a.ranking, c, table_criteria, table_objects);
    // The whole image is encoded in memory before replace_file is called, so the target is not
    // touched while the tables are still being built.
    uint8_t image[DATA_FILE_SIZE];
    encode_image(table_criteria, table_objects, image);
    if (!replace_file(o.output.c_str(), image, sizeof image)) return fail(err, cannot_replace(o.output));
    // Reached only once the file has been replaced, so a failed write is never noted as written.
    note_file_written(o.output);
    return 0;
}

// The page's heading: the files, or with --names the members alone, so
// that a page shared by name names no file.
std::string page_heading(const GroupOptions& o, const Group& g) {
    // The names are taken by the files' index, so g.member must keep the order in which the files
    // were given.
    std::string text = o.names.empty() ? "Data files: " : "Members: ";
    for (size_t i = 0; i < o.files.size(); ++i)
        text += (i ? ", " : "") + (o.names.empty() ? last_component(o.files[i]) : g.member[i]);
    return text;
}

}  // namespace

// Binds the options to fields of `options`, which must therefore outlive the parsing. For the
// report command, the files and the fields whose options are not added here have to be filled in
// by the caller.
void add_group_options(CLI::App* command, GroupOptions& options, bool report) {
    if (!report) command->add_option("FILE", options.files, "The members' data files, one each")->required();
    // The comma splits one argument into several names, so "Ann, Bob" arrives as "Ann" and " Bob";
    // trimmed_name later drops the blank.
    command->add_option("--names", options.names, "The members' names, in the order of the files (default: "
                                                  "each file's base name)")
        ->delimiter(',')
        ->option_text("A,B,...");
    command->add_flag("--copies", options.copies,
                      "Take the same file, or identical copies, as several members (refused otherwise)");
    command->add_flag("--full", options.full,
                      "Count the full table of ranks however many settings it takes (by default beyond 20 billion "
                      "settings only the first place is counted)");
    if (report) return;  // the report's own --within, --jobs, -o and --force serve
    command->add_option("--within", options.within,
                        "Steps to widen each criterion's range of the members' priorities, 0 to 8 (default 0)")
        ->check(CLI::Range(0, 8))
        ->option_text("D");
    command->add_option("--jobs", options.jobs, "Worker threads (default: one per core)")
        ->check(CLI::Range(1, 1024))
        ->option_text("N");
    command->add_option("-o,--output", options.output, "Also write the consensus as a data file")
        ->option_text("CONSENSUS.ss");
    command->add_flag("--force", options.force, "Replace the consensus file if it exists");
    command->add_flag("--first", options.first, "Count only the first place and the central priorities");
}

int run_group(const GroupOptions& options, Format format, std::ostream& out, std::ostream& err) {
    // Checked before the analysis, so that a long count is not spent on a target that would be
    // refused.
    if (!options.output.empty())
        if (const int status = check_consensus_target(options, err)) return status;
    Analysis a;
    if (const int status = analyse(options, options.within, a, err)) return status;
    // Stays null without -o, and the report receives that null. It is declared out here because
    // the findings point to it until the report is done.
    std::unique_ptr<Consensus> consensus;
    if (!options.output.empty()) {
        consensus = std::make_unique<Consensus>(consensus_of(*a.group, a.ranking));
        // Written before the report is made, so a failed write ends the command with nothing sent
        // to `out`.
        if (const int status = write_consensus(options, a, *consensus, err)) return status;
    }
    // The report is gathered in full first and reaches `out` in one piece.
    std::ostringstream text;
    report_group(text, format,
                 GroupFindings{*a.group, a.ranking, *a.cross, *a.stability, options.within, consensus.get(),
                               options.output});
    out << text.str();
    return 0;
}

int run_group_report(const GroupOptions& options, std::ostream& out, std::ostream& err) {
    // The members' files go along with the page's target, so both are known before the count
    // begins.
    if (const int status = check_page_output(options.files, options.output, options.force, err)) return status;
    Analysis a;
    if (const int status = analyse(options, options.within, a, err)) return status;
    std::ostringstream page;
    // The page comes without a consensus file, hence the null pointer and the empty path;
    // options.output names the page here.
    report_group_html(page, page_heading(options, *a.group),
                      GroupFindings{*a.group, a.ranking, *a.cross, *a.stability, options.within, nullptr, ""});
    return put_page(options.output, page.str(), out, err);
}

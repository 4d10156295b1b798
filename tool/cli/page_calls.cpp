// The tool's commands as C functions, for the page's decision panel (the
// tool built for WebAssembly, see cmake/web.cmake). Each runs the code of
// one siftsort-tool command on files in the module's own in-memory folder
// and keeps what the command would print: the page shows the very bytes
// the command line does. Counts run on the calling thread (a Web Worker's).
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "platform/files.h"
#include "tool/cli/group_command.h"
#include "tool/cli/load.h"
#include "tool/cli/messages.h"
#include "tool/cli/stability_command.h"
#include "tool/cli/tool.h"
#include "tool/analysis/stability.h"
#include "tool/reports/report_stability.h"
#include "tool/reports/reports.h"
#include "tool/sheets/export.h"

namespace {

// What the last call printed: its standard output, its standard error,
// and for the stability call the same count as JSON.
std::string output_text;
std::string error_text;
std::string detail_text;

// The page's formats by number, in the order of Format.
Format format_of(int number) {
    switch (number) {
    case 1: return Format::csv;
    case 2: return Format::json;
    case 3: return Format::markdown;
    default: return Format::text;
    }
}

struct Call {
    std::ostringstream out;
    std::ostringstream err;
    Call() {
        output_text.clear();
        error_text.clear();
        detail_text.clear();
    }
    int done(int status) {
        output_text = out.str();
        error_text = err.str();
        return status;
    }
};

// "a.ss\nb.ss" as the list of files.
std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool load_for(const char* path, Call& call) {
    std::string message;
    if (load_ranked_tables(path, message)) return true;
    fail(call.err, message);
    return false;
}

}  // namespace

extern "C" {

// rank FILE --format F
int page_tool_rank(const char* path, int format) {
    Call call;
    if (!load_for(path, call)) return call.done(1);
    report_rank(call.out, format_of(format));
    return call.done(0);
}

// why FILE --format F: every object explained.
int page_tool_why(const char* path, int format) {
    Call call;
    if (!load_for(path, call)) return call.done(1);
    bool selected[MAX_OBJECTS];
    for (bool& s : selected) s = true;
    report_why(call.out, format_of(format), selected);
    return call.done(0);
}

// sensitivity FILE --format F
int page_tool_sensitivity(const char* path, int format) {
    Call call;
    if (!load_for(path, call)) return call.done(1);
    report_sensitivity(call.out, format_of(format));
    return call.done(0);
}

// stability FILE --within D [--first], as text; the same count as JSON in
// the detail.
int page_tool_stability(const char* path, int within, int first) {
    Call call;
    StabilityOptions options;
    options.within = within;
    options.jobs = 1;
    options.first = first != 0;
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(path, options, *s, call.err)) return call.done(status);
    report_stability(call.out, Format::text, *s);
    std::ostringstream json;
    report_stability(json, Format::json, *s);
    detail_text = json.str();
    return call.done(0);
}

// One share of stability FILE --within D [--first]: the counts as they
// lie in memory, for page_tool_space_report to add up. Every share of one
// count takes the same `shares`.
int page_tool_space_share(const char* path, int within, int first, int share, int shares) {
    Call call;
    StabilityOptions options;
    options.within = within;
    options.jobs = shares;  // the split, the same in every share; the count itself runs here alone
    options.first = first != 0;
    options.share = share;
    options.shares = shares;
    auto s = std::make_unique<Stability>();
    if (const int status = load_and_count(path, options, *s, call.err)) return call.done(status);
    call.out.write(reinterpret_cast<const char*>(s.get()), sizeof(Stability));
    return call.done(0);
}

// The shares' counts in `parts_path` added up, reported as
// page_tool_stability reports a count made at once.
int page_tool_space_report(const char* path, int within, int first, const char* parts_path) {
    Call call;
    if (!load_for(path, call)) return call.done(1);
    auto total = std::make_unique<Stability>();
    *total = Stability{};
    describe_space(within, *total);
    total->first_only = first != 0;
    static Stability part;
    std::string parts(1 << 20, '\0');
    const long size = read_file(parts_path, reinterpret_cast<uint8_t*>(parts.data()), parts.size());
    if (size <= 0 || size % long(sizeof part) != 0 || size_t(size) == parts.size()) {
        fail(call.err, "the shares of the count did not arrive whole");
        return call.done(1);
    }
    for (long at = 0; at < size; at += long(sizeof part)) {
        std::memcpy(&part, parts.data() + at, sizeof part);
        for (int p = 0; p < total->objects; ++p) {
            for (int r = 0; r < total->objects; ++r) total->count[p][r] += part.count[p][r];
            for (int k = 0; k < total->criteria; ++k) total->first_priority_sum[p][k] += part.first_priority_sum[p][k];
        }
    }
    report_stability(call.out, Format::text, *total);
    std::ostringstream json;
    report_stability(json, Format::json, *total);
    detail_text = json.str();
    return call.done(0);
}

// report FILE --within D: the page on standard output.
int page_tool_report(const char* path, int within) {
    Call call;
    StabilityOptions options;
    options.within = within;
    options.jobs = 1;
    return call.done(run_html_report(path, options, call.out, call.err));
}

// export FILE [--ratings numbers] [--bom]
int page_tool_export(const char* path, int numbers, int byte_order_mark) {
    Call call;
    if (!load_for(path, call)) return call.done(1);
    export_csv(call.out, numbers ? RatingStyle::numbers : RatingStyle::labels, byte_order_mark != 0);
    return call.done(0);
}

// import SHEET: the data file's 1811 bytes as the output, or the problems.
int page_tool_import(const char* sheet_path) {
    Call call;
    static uint8_t sheet[1 << 20];
    const long size = read_file(sheet_path, sheet, sizeof sheet);
    if (size < 0 || size_t(size) == sizeof sheet) {
        fail(call.err, "cannot read " + quoted_path(sheet_path) + " as a sheet");
        return call.done(1);
    }
    uint8_t image[DATA_FILE_SIZE];
    const std::string_view text(reinterpret_cast<const char*>(sheet), size_t(size));
    if (const int status = import_image(text, shown(sheet_path), image, call.err)) return call.done(status);
    call.out.write(reinterpret_cast<const char*>(image), sizeof image);
    return call.done(0);
}

// group FILE... --within D --format F, the files one a line.
int page_tool_group(const char* paths, int within, int format) {
    Call call;
    GroupOptions options;
    options.files = lines_of(paths);
    options.within = within;
    options.jobs = 1;
    return call.done(run_group(options, format_of(format), call.out, call.err));
}

// report FILE... (the group's page), the files one a line.
int page_tool_group_report(const char* paths, int within) {
    Call call;
    GroupOptions options;
    options.files = lines_of(paths);
    options.within = within;
    options.jobs = 1;
    return call.done(run_group_report(options, call.out, call.err));
}

const char* page_tool_output() { return output_text.data(); }
int page_tool_output_size() { return int(output_text.size()); }
const char* page_tool_errors() { return error_text.c_str(); }
const char* page_tool_detail() { return detail_text.c_str(); }

}  // extern "C"

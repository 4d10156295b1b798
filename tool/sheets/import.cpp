/*
 * Turns CSV text into the global tables of criteria and objects, then scores and sorts them.
 * import_tables clears both tables, lets read_csv split the text, finds the heading row and reads
 * the criteria before the objects, because the number of headed columns decides how each row is
 * checked. The readers write straight into the tables and gather problems in one list instead of
 * stopping at the first, so a user sees them together. Scoring waits until the whole sheet has
 * passed; after a failure the tables may be empty or partly filled.
 */
#include "tool/sheets/import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/scoring.h"
#include "model/tables.h"
#include "platform/cp437.h"
#include "tool/reports/formats.h"

namespace {

// Only space and tab count; any other character, a no-break space for one, is content.
bool is_blank(char32_t u) { return u == ' ' || u == '\t'; }

// Returns a view into the caller's characters, not a copy; heading_priority relies on this to work
// out where the trimmed part began.
std::u32string_view trimmed(std::u32string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Stored names are padded with spaces, so those at the end carry nothing and must not count
// towards the width limit.
size_t length_without_trailing_blanks(std::u32string_view s, size_t length) {
    while (length > 0 && s[length - 1] == ' ') --length;
    return length;
}

// Folds A to Z and leaves other letters alone, whatever the locale.
char32_t ascii_lower(char32_t u) { return u >= 'A' && u <= 'Z' ? u + 32 : u; }

// The cast through uint8_t keeps a byte above 127 from becoming a huge value where char is signed.
bool same_words(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(char32_t(uint8_t(b[i])))) return false;
    return true;
}

// How much of a cell a message repeats: a name of a million characters
// is named by its start, not repeated whole.
constexpr size_t SHOWN_CHARACTERS = 60;

std::string shown_cell(std::u32string_view text) {
    // Cuts by characters before the conversion to UTF-8, so no sequence is split: 60 characters
    // are shown whole, 61 as the first 60 and "...".
    if (text.size() <= SHOWN_CHARACTERS) return printable_utf8(text);
    return printable_utf8(text.substr(0, SHOWN_CHARACTERS)) + "...";
}

std::string quoted(std::u32string_view text) { return "\"" + shown_cell(text) + "\""; }

// A name as export wrote it, less the apostrophe that keeps spreadsheets
// from reading it as a formula.
CsvField unguarded(const CsvField& f) {
    // Works on a copy. The character and its position are removed together, since store_name looks
    // up where[i] for text[i].
    CsvField name = f;
    if (!name.text.empty() && name.text.front() == char32_t(FORMULA_GUARD)) {
        name.text.erase(0, 1);
        name.where.erase(name.where.begin());
    }
    return name;
}

void report(std::vector<Problem>& problems, SourcePosition at, std::string message) {
    problems.push_back({at, std::move(message)});
}

// Stores the first `length` characters of the field as a name of `width`
// characters: code page 437, blank-padded, NUL after, as the line editor
// leaves a name.
void store_name(const CsvField& f, size_t length, char* name, int width, const char* what,
                std::vector<Problem>& problems) {
    // `name` needs room for width + 1 characters. It is blanked before the checks, so that a
    // refused name still leaves a well-formed, blank one.
    std::memset(name, ' ', size_t(width));
    name[width] = 0;
    if (length > size_t(width)) {
        report(problems, f.start, std::string(what) + " " + quoted(f.text.substr(0, length)) + " has " +
                                      std::to_string(length) + " characters; the limit is " +
                                      std::to_string(width));
        return;
    }
    // Goes on after a character that cannot be stored, so each is reported at its own place; its
    // position in the name stays blank.
    for (size_t i = 0; i < length; ++i) {
        const int byte = cp437_from_unicode(f.text[i]);
        if (byte < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(f.text[i]));
            report(problems, f.where[i], std::string(what) + " holds the character " +
                                             quoted(f.text.substr(i, 1)) + " (" + code +
                                             "), which code page 437 cannot hold; replace it");
        } else {
            name[i] = char(byte);
        }
    }
}

constexpr const char* HEADING_FORM = "write each criterion heading as its name and priority, such as "
                                     "\"Price (-3)\"; a priority is -9 to -1 or +1 to +9";

// The priority in "Name (+5)"; 0 when the heading has none that is valid.
int heading_priority(std::u32string_view heading, size_t& name_length) {
    const std::u32string_view t = trimmed(heading);
    // The last bracket counts, so a name may hold brackets itself: "Size (cm) (+5)" is named "Size
    // (cm)".
    const size_t open = t.rfind('(');
    if (t.empty() || t.back() != ')' || open == std::u32string_view::npos) return 0;
    std::u32string_view number = trimmed(t.substr(open + 1, t.size() - open - 2));
    int sign = 1;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        sign = number[0] == '-' ? -1 : 1;
        number.remove_prefix(1);
    }
    // Exactly one digit from 1 to 9, so 0, 10 and 05 are refused and 0 is free to mean "none". A
    // missing sign reads as plus.
    if (number.size() != 1 || number[0] < '1' || number[0] > '9') return 0;
    // The length is counted from the start of the untrimmed heading, as store_name needs. In
    // "Price (-3)" the bracket is at 6, and dropping the space before it gives 5. It is not set
    // when the priority is refused.
    const size_t lead = size_t(t.data() - heading.data());
    name_length = length_without_trailing_blanks(heading, lead + open);
    return sign * int(number[0] - '0');
}

bool check_first_heading(const CsvRecord& header, std::vector<Problem>& problems) {
    const CsvField& first = header.fields[0];
    if (same_words(trimmed(first.text), "Object")) return true;
    std::string message = "the first heading is " + quoted(first.text) + "; it must be \"Object\"";
    // A sheet saved with semicolons arrives as one long field, such as "Object;Price (-3)", which
    // explains the failure better than the wrong heading does.
    if (first.text.find(';') != std::u32string::npos) message += " (fields must be separated by commas, not semicolons)";
    if (!first.text.empty() && first.text.front() == BYTE_ORDER_MARK)
        message += " (the sheet begins with a second byte-order mark; save it again, or remove the mark)";
    report(problems, first.start, message);
    return false;
}

// The criteria from the heading row; returns how many columns have a
// heading, which may pass the limit.
int read_criteria(const CsvRecord& header, std::vector<Problem>& problems) {
    // Empty headings after the last filled one are ignored; an empty one between two others is
    // kept and reported as having no priority.
    int last = 0;
    for (size_t j = 1; j < header.fields.size(); ++j)
        if (!trimmed(header.fields[j].text).empty()) last = int(j);
    for (int j = 1; j <= last; ++j) {
        const CsvField f = unguarded(header.fields[size_t(j)]);
        // Reported once, at the first column too many. The full count is still returned, so that
        // read_ratings does not call the values below those columns unheaded.
        if (j > MAX_CRITERIA) {
            report(problems, f.start, "there are " + std::to_string(last) + " criteria; the limit is " +
                                          std::to_string(MAX_CRITERIA));
            break;
        }
        Criterion& c = criteria[j - 1];
        size_t name_length = 0;
        c.weight = int8_t(heading_priority(f.text, name_length));
        if (c.weight == 0) {
            report(problems, f.start, "the heading " + quoted(f.text) + " gives no valid priority; " + HEADING_FORM);
            c.weight = 1;  // keeps the run of criteria unbroken while the rest is checked
            continue;
        }
        store_name(f, name_length, c.name, CRITERION_NAME_WIDTH, "the criterion name", problems);
    }
    return last;
}

// Takes a digit or a label in any case, less the padding of the label table; 0 means neither.
int rating_value(std::u32string_view text) {
    const std::u32string_view t = trimmed(text);
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '5') return int(t[0] - '0');
    for (int r = 1; r <= 5; ++r) {
        std::string label = rating_label[r];
        while (!label.empty() && label.back() == ' ') label.pop_back();
        if (same_words(t, label)) return r;
    }
    return 0;
}

std::string criterion_for_message(const CsvRecord& header, int column) {
    return shown_cell(trimmed(header.fields[size_t(column)].text));
}

void read_ratings(const CsvRecord& header, int headed, const CsvRecord& row, Object& o,
                  std::vector<Problem>& problems) {
    const int columns = std::min(headed, MAX_CRITERIA);
    const int given = int(row.fields.size()) - 1;
    if (given < columns) {
        // Placed at the end of the row, where the missing ratings would stand. The ratings that
        // are there are still checked.
        report(problems, row.end, "the row ends after " + std::to_string(given) + " rating" +
                                      (given == 1 ? "" : "s") + "; give a rating for each of the " +
                                      std::to_string(columns) + " criteria");
    }
    for (int j = 1; j <= std::min(given, columns); ++j) {
        const CsvField& f = row.fields[size_t(j)];
        const int r = rating_value(f.text);
        if (r == 0)
            report(problems, f.start, "the rating " + quoted(f.text) + " on \"" + criterion_for_message(header, j) +
                                          "\" is not 1 to 5 or one of Very low, Low, Medium, High, Very high");
        o.rating[j - 1] = int8_t(r);
    }
    // Starts after the last headed column, not after the last stored one, and reports just the
    // first stray value in a row.
    for (size_t j = size_t(headed) + 1; j < row.fields.size(); ++j) {
        if (!trimmed(row.fields[j].text).empty()) {
            report(problems, row.fields[j].start, "this value stands in a column without a criterion heading; "
                                                  "remove it or give the column a heading such as \"Price (-3)\"");
            break;
        }
    }
}

void read_objects(const std::vector<CsvRecord>& records, size_t header, int headed, std::vector<Problem>& problems) {
    int n = 0;
    bool over_limit = false;
    for (size_t i = header + 1; i < records.size(); ++i) {
        const CsvRecord& row = records[i];
        // Empty rows take no place in the table and do not count towards the limit.
        if (blank_record(row)) continue;
        Object spare{};  // checks the rows past the limit without storing them
        Object& o = n < MAX_OBJECTS ? objects[n] : spare;
        if (n == MAX_OBJECTS && !over_limit) {
            report(problems, row.fields[0].start,
                   "this is object " + std::to_string(n + 1) + "; the limit is " + std::to_string(MAX_OBJECTS));
            over_limit = true;
        }
        const CsvField name = unguarded(row.fields[0]);
        store_name(name, length_without_trailing_blanks(name.text, name.text.size()), o.name, OBJECT_NAME_WIDTH,
                   "the object name", problems);
        read_ratings(records[header], headed, row, o, problems);
        o.score = NEW_OBJECT_SCORE;  // in use until scored
        ++n;
    }
}

}  // namespace

// True only when the tables are filled and scored. `problems` may already hold entries from the
// caller; these are left as they are.
bool import_tables(std::string_view csv, std::vector<Problem>& problems) {
    std::fill(std::begin(criteria), std::end(criteria), Criterion{});
    std::fill(std::begin(objects), std::end(objects), Object{});
    std::vector<CsvRecord> records;
    // Success is judged by whether the list has grown, because read_csv can report bad quoting and
    // still return true.
    const size_t before = problems.size();
    if (!read_csv(csv, records, problems)) return false;
    // Empty rows are ignored everywhere, above the headings too.
    size_t header = 0;
    while (header < records.size() && blank_record(records[header])) ++header;
    if (header == records.size()) {
        report(problems, {1, 1}, std::string(records.empty() ? "the file is empty" : "the file holds only empty rows") +
                                     "; its first row must hold the headings: \"Object\" and one "
                                     "per criterion, such as \"Price (-3)\"");
        return false;
    }
    if (!check_first_heading(records[header], problems)) return false;
    const int headed = read_criteria(records[header], problems);
    read_objects(records, header, headed, problems);
    if (problems.size() != before) {
        // Problems were added by stage, headings before rows; sorting puts this sheet's own in
        // reading order, and those at the same position keep the order they were found in.
        std::stable_sort(problems.begin() + long(before), problems.end(), [](const Problem& a, const Problem& b) {
            return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
        });
        return false;
    }
    score_and_sort();
    return true;
}

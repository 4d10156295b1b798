// Reading CSV as spreadsheets write it (RFC 4180): fields separated by
// commas, quoted when they hold a comma, a quote or a line break, quotes
// inside doubled; records end in CR LF, LF or CR; UTF-8 text, with or
// without a byte-order mark. Every character keeps its line and column, so
// that each problem can be shown where it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SourcePosition {
    int line;    // from 1
    int column;  // from 1, in characters
};

struct Problem {
    SourcePosition at;
    std::string message;
};

struct CsvField {
    SourcePosition start;               // where the field begins (its quote, if quoted)
    bool quoted;
    std::u32string text;                // the value, unquoted
    std::vector<SourcePosition> where;  // the source position of each character of text
};

struct CsvRecord {
    std::vector<CsvField> fields;
    SourcePosition end;  // just after the last field
};

// Appends the records of `text` to `records`. Malformed quoting is reported
// and read as well as it can be; text that is not UTF-8 stops the reading
// (false), since no position after it can be trusted.
bool read_csv(std::string_view text, std::vector<CsvRecord>& records, std::vector<Problem>& problems);

// A record of empty or blank fields, none of them quoted: what a
// spreadsheet writes for an empty row.
bool blank_record(const CsvRecord& record);

constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

// Text for a message: control characters shown as U+FFFD, so that a
// message cannot act on the terminal, and characters that show nothing
// (a byte-order mark, zero-width and direction marks) named, such as
// <U+FEFF>, so that the user sees what is there.
std::string printable_utf8(std::u32string_view text);

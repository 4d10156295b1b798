/*
 * Turns CSV bytes into records in two passes. The first decodes the whole text and pairs each
 * character with its line and column; the second cuts those characters into fields and records,
 * moving one shared index that each step leaves on the next unread character. Faulty quoting is
 * added to the problem list and reading goes on, while bytes that are not UTF-8 end it before any
 * record is made. The helpers after it judge whether a row is empty and make sheet text fit to
 * print in a message.
 */
#include "tool/sheets/csv_reader.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

struct Decoded {
    std::u32string chars;
    std::vector<SourcePosition> where;  // one more than chars: the end of the text
};

bool decode(std::string_view text, Decoded& d, std::vector<Problem>& problems) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    SourcePosition at{1, 1};
    for (size_t i = 0; i < text.size();) {
        char32_t u;
        const size_t length = utf8_decode(text.substr(i), u);
        if (length == 0) {
            problems.push_back({at, "the file is not UTF-8 text; save the sheet as CSV with the "
                                    "character set UTF-8 (Unicode)"});
            return false;
        }
        d.chars += u;
        d.where.push_back(at);
        i += length;
        // i is already past u, so text[i] is the following byte. In CR LF only the LF breaks the
        // line: for "a", CR, LF, "b" the positions are 1:1, 1:2, 1:3 and 2:1.
        const bool line_break = u == '\n' || (u == '\r' && (i >= text.size() || text[i] != '\n'));
        at = line_break ? SourcePosition{at.line + 1, 1} : SourcePosition{at.line, at.column + 1};
    }
    // Makes where[i] valid at the end of the text too, which read_field and read_csv rely on for a
    // last empty field and for the end of the last record.
    d.where.push_back(at);
    return true;
}

bool ends_field(char32_t u) { return u == ',' || u == '\r' || u == '\n'; }

// Reads one field starting at i; leaves i on the separator or the end.
CsvField read_field(const Decoded& d, size_t& i, std::vector<Problem>& problems) {
    const size_t n = d.chars.size();
    // A quote opens a quoted field only as the very first character; after a space it is ordinary
    // text.
    CsvField field{d.where[i], i < n && d.chars[i] == '"', {}, {}};
    if (field.quoted) {
        ++i;
        for (;;) {
            if (i >= n) {
                problems.push_back({field.start, "this quote is never closed; end the field with a quote"});
                return field;
            }
            if (d.chars[i] == '"') {
                // A doubled quote stands for one: "a""b" in the sheet gives a"b, and the kept
                // quote takes the position of the first of the pair.
                if (i + 1 < n && d.chars[i + 1] == '"') {
                    field.text += '"';
                    field.where.push_back(d.where[i]);
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field.text += d.chars[i];
            field.where.push_back(d.where[i]);
            ++i;
        }
        if (i < n && !ends_field(d.chars[i]))
            problems.push_back({d.where[i], "text follows the closing quote; put the whole field in quotes "
                                            "and double the quotes inside it"});
    }
    // Reads the whole of an unquoted field. After a closing quote it picks up stray text, so "ab"c
    // is reported at the c and still read as abc.
    while (i < n && !ends_field(d.chars[i])) {
        field.text += d.chars[i];
        field.where.push_back(d.where[i]);
        ++i;
    }
    return field;
}

}  // namespace

bool read_csv(std::string_view text, std::vector<CsvRecord>& records, std::vector<Problem>& problems) {
    Decoded d;
    if (!decode(text, d, problems)) return false;
    const size_t n = d.chars.size();
    size_t i = 0;
    // A line break at the very end starts no further record, but an empty line within the text
    // gives a record with one empty field. Every record has at least one field.
    while (i < n) {
        CsvRecord record;
        for (;;) {
            record.fields.push_back(read_field(d, i, problems));
            if (i < n && d.chars[i] == ',') {
                // After a comma another field is always read, even at the end of the text, so "a,"
                // gives two fields, the second empty.
                ++i;
                continue;
            }
            break;
        }
        record.end = d.where[i];
        if (i < n && d.chars[i] == '\r') {
            ++i;
            if (i < n && d.chars[i] == '\n') ++i;
        } else if (i < n && d.chars[i] == '\n') {
            ++i;
        }
        records.push_back(std::move(record));
    }
    return true;
}

bool blank_record(const CsvRecord& record) {
    for (const auto& field : record.fields) {
        // An empty pair of quotes counts as content, and so does a tab; only unquoted spaces are
        // blank.
        if (field.quoted) return false;
        for (const char32_t u : field.text)
            if (u != ' ') return false;
    }
    return true;
}

static bool shows_nothing(char32_t u) {
    return u == BYTE_ORDER_MARK || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2060 && u <= 0x2064) || (u >= 0x2066 && u <= 0x2069);
}

std::string printable_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t u : text) {
        if (shows_nothing(u)) {
            char name[16];
            std::snprintf(name, sizeof name, "<U+%04X>", unsigned(u));
            out += name;
            continue;
        }
        // Line breaks and tabs are replaced as well, so a quoted field that spans lines still
        // prints on one line.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = 0xFFFD;
        char bytes[4];
        out.append(bytes, utf8_encode(u, bytes));
    }
    return out;
}

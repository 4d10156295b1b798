/*
 * Lays out tables and single lines as text, CSV or Markdown and writes them to a stream. A text
 * table takes two passes: column_widths measures header and rows in terminal columns, not bytes,
 * then print_text_row pads the cells to those widths. The header sets the number of columns; short
 * rows are filled with empty cells and surplus cells are left out. Markdown cells are escaped
 * while printing, whereas CSV fields are joined as they come.
 */
#include "tool/reports/formats.h"

#include <algorithm>

#include "tool/reports/names.h"

namespace {

std::vector<int> column_widths(const Table& table) {
    std::vector<int> widths(table.header.size(), 0);
    for (size_t c = 0; c < table.header.size(); ++c) widths[c] = text_columns(table.header[c]);
    for (const auto& row : table.rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], text_columns(row[c]));
    return widths;
}

bool is_right_aligned(const Table& table, size_t column) {
    return column < table.right_aligned.size() && table.right_aligned[column];
}

void print_text_row(std::ostream& out, const Table& table, const std::vector<std::string>& cells,
                    const std::vector<int>& widths, int indent) {
    std::string line(size_t(indent), ' ');
    for (size_t c = 0; c < widths.size(); ++c) {
        const std::string& cell = c < cells.size() ? cells[c] : std::string();
        // The widths must come from this same table: a cell wider than its column would make the
        // difference negative, and size_t would turn that into a huge length.
        const std::string pad(size_t(widths[c] - text_columns(cell)), ' ');
        if (c > 0) line += "  ";
        line += is_right_aligned(table, c) ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
}

// Byte offset of the code point that starts column `column` of the text.
size_t offset_of_column(std::string_view text, int column) {
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and take no column. In "éa" the é has
        // two bytes, so column 1 starts at offset 2.
        if ((uint8_t(text[i]) & 0xC0) == 0x80) continue;
        if (seen == column) return i;
        ++seen;
    }
    return text.size();
}

}  // namespace

int text_table_width(const Table& table, int indent) {
    const std::vector<int> widths = column_widths(table);
    int width = indent;
    // Columns of 5 and 3 at indent 2 give 2 + 5 + 2 + 3 = 12.
    for (size_t c = 0; c < widths.size(); ++c) width += widths[c] + (c > 0 ? 2 : 0);
    return width;
}

void print_text_table(std::ostream& out, const Table& table, int indent) {
    const std::vector<int> widths = column_widths(table);
    print_text_row(out, table, table.header, widths, indent);
    for (const auto& row : table.rows) print_text_row(out, table, row, widths, indent);
}

void print_wrapped(std::ostream& out, std::string_view line, int indent, int hanging) {
    int margin = indent;
    // Both margins must stay below TEXT_WIDTH: without room nothing would be cut off, and the loop
    // would not end.
    while (margin + text_columns(line) > TEXT_WIDTH) {
        const int room = TEXT_WIDTH - margin;
        const size_t limit = offset_of_column(line, room);
        // The search includes limit itself, so at margin 0 words filling exactly 80 columns stay
        // together and the blank after them is dropped.
        size_t cut = line.rfind(' ', limit);
        const bool at_blank = cut != std::string_view::npos && cut > 0;
        // A word longer than the room is split at the start of a code point.
        if (!at_blank) cut = limit;
        out << std::string(size_t(margin), ' ') << line.substr(0, cut) << '\n';
        line.remove_prefix(at_blank ? cut + 1 : cut);
        margin = hanging;
    }
    out << std::string(size_t(margin), ' ') << line << '\n';
}

bool read_as_formula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string csv_text(std::string_view text) {
    std::string field = "\"";
    // The guard goes inside the quotes: =1+2 becomes "'=1+2".
    if (read_as_formula(text) || text.starts_with(FORMULA_GUARD)) field += FORMULA_GUARD;
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

void print_csv_row(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) out << (i > 0 ? "," : "") << fields[i];
    out << "\r\n";
}

std::string markdown_text(std::string_view text) {
    static constexpr std::string_view markup = "\\`*_[]<>|~&#";
    std::string escaped;
    for (const char c : text) {
        if (markup.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void print_markdown_table(std::ostream& out, const Table& table) {
    out << '|';
    for (const auto& cell : table.header) out << ' ' << markdown_text(cell) << " |";
    out << "\n|";
    for (size_t c = 0; c < table.header.size(); ++c) out << (is_right_aligned(table, c) ? "---:|" : "---|");
    out << '\n';
    for (const auto& row : table.rows) {
        out << '|';
        for (size_t c = 0; c < table.header.size(); ++c)
            out << ' ' << (c < row.size() ? markdown_text(row[c]) : std::string()) << " |";
        out << '\n';
    }
}

std::string signed_number(int value) {
    std::string text = value > 0 ? "+" : "";
    text += std::to_string(value);
    return text;
}

std::string steps_text(int steps) { return std::to_string(steps) + (steps == 1 ? " step" : " steps"); }

// Building blocks of the output formats: aligned text that fits 80
// columns, CSV fields, Markdown tables.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

enum class Format { text, csv, json, markdown };

constexpr int TEXT_WIDTH = 80;

struct Table {
    std::vector<std::string> header;
    std::vector<bool> right_aligned;  // per column; missing entries are left-aligned
    std::vector<std::vector<std::string>> rows;
};

// Columns as wide as their widest cell, two blanks apart, trailing blanks cut.
void print_text_table(std::ostream& out, const Table& table, int indent);
int text_table_width(const Table& table, int indent);

// Breaks the line at blanks so that no line passes TEXT_WIDTH columns;
// the lines after the first are indented by `hanging`.
void print_wrapped(std::ostream& out, std::string_view line, int indent, int hanging);

// Spreadsheets take a field that begins with one of = + - @ Tab CR for a
// formula, quoted or not, and run it when the sheet opens.
bool read_as_formula(std::string_view text);
// What stops that: a leading apostrophe, which spreadsheets read as "this
// is text". Import removes one, so a text that begins with it gets one
// more and comes back whole.
constexpr char FORMULA_GUARD = '\'';

// A CSV text field: always quoted, quotes doubled, and guarded by an
// apostrophe when it would be read as a formula or begins with one.
std::string csv_text(std::string_view text);
// Fields already formatted (see csv_text), ending in CR LF.
void print_csv_row(std::ostream& out, const std::vector<std::string>& fields);

// Text that Markdown shows as it is: its markup characters escaped.
std::string markdown_text(std::string_view text);
// Cells are escaped here.
void print_markdown_table(std::ostream& out, const Table& table);

std::string signed_number(int value);  // "+25", "-15", "0"
std::string steps_text(int steps);     // "1 step", "3 steps"

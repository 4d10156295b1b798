// Reading a data file for the tool's commands.
#pragma once

#include <string>

// Reads the data file into the global tables with the same loader and
// checks as the program's Load, then scores and sorts the objects exactly
// as the object screen does when it opens. On failure the tables are
// unspecified and `message` says what is wrong and what to do.
bool load_ranked_tables(const std::string& path, std::string& message);

// The same without the sort: the objects in the file's own order.
bool load_tables(const std::string& path, std::string& message);

// True when the file begins as a data file does, whether or not the rest
// loads: a damaged or cut-short data file is still someone's decision,
// which no output may replace unasked.
bool holds_data_file(const std::string& path);

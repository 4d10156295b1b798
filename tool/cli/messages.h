// Pieces of the tool's messages that come from outside it: paths and
// arguments as the user typed them, and why a file cannot be read.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

// The exit status of a command that could not do what it was asked.
constexpr int FAILURE = 1;

// Says on `err` why the command failed, as the tool's: returns FAILURE.
int fail(std::ostream& err, const std::string& message);

// The text with every byte that could act on a terminal shown as \xNN:
// C0 controls, DEL, C1 controls and bytes that are not UTF-8. Line breaks
// too, so that a path cannot start a line of its own; and the controls that
// turn a line round (U+202E and its kin) as \uNNNN.
std::string shown(std::string_view text);

// A path in a message: shown, between single quotes; one longer than any
// real path is cut short, with "..." after.
std::string quoted_path(std::string_view path);

// What stands under `path` when it is neither a regular file nor missing,
// for a message: "it is a directory", "it is a device, not a data file";
// "" for a regular file or no file.
std::string not_a_file(const std::string& path, const char* what);

// Why `path` cannot be read as `what` ("a data file", "a sheet"), once an
// open or a read has failed: "it is a directory", "it is a FIFO, not a
// data file", "permission denied", ...
std::string unreadable_reason(const std::string& path, const char* what);

// Notes a file the command wrote, so that a failure to print its report
// afterwards still says the file is there; "" forgets it.
void note_file_written(const std::string& path);
// The file noted last, "" when none.
const std::string& file_written();

// The message of a failed replace_file of `path`: why, and what it left.
std::string cannot_replace(const std::string& path);

// Why a command that writes a new data file does not write it over an
// existing one: "'x.ss' already exists; give --force ...", or "" when
// nothing is there or `force` was given.
std::string existing_file_refusal(const std::string& path, bool force);

// siftsort-tool: the ranking of a data file on the command line.
#pragma once

#include <ostream>

// Runs the tool on its command line, writing to out and err instead of the
// standard streams. Returns the exit status: 0 success, 1 failure, 2 a
// command line that cannot be understood.
int run_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

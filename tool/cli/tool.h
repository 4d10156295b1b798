// siftsort-tool: the ranking of a data file on the command line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "datafile/datafile.h"

// Runs the tool on its command line, writing to out and err instead of the
// standard streams. Returns the exit status: 0 success, 1 failure, 2 a
// command line that cannot be understood.
int run_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The sheet as the image of a data file, as import makes it: 0, or on
// failure every problem on `err` as "SOURCE:LINE:COLUMN: message" and the
// tool's last word, and the exit status.
int import_image(std::string_view sheet, const std::string& source, uint8_t image[DATA_FILE_SIZE], std::ostream& err);

// The command line: `siftsort [m] [FILE]`, --help and --version.
#include <cstring>

#include "screen/screen.h"
#include "screen/text.h"
#include "ui/file_commands.h"
#include "ui/ui.h"

namespace {

// Turns the program's arguments into StartOptions, the monochrome flag and the file to load.
// read_command_line first goes through the arguments for options, so --help after a file name
// still prints USAGE and ends the program; only then does the number of arguments decide what is m
// and what is FILE.
const char USAGE[] =
    "Usage: siftsort [m] [FILE]\n"
    "       siftsort --help | --version\n"
    "\n"
    "Sift & Sort ranks alternatives by criteria you weigh, full-screen in a\n"
    "terminal of at least 80 x 24.\n"
    "\n"
    "  m      monochrome: a first argument that starts with m or M and is not\n"
    "         an existing file\n"
    "  FILE   a data file to load at start; a name that does not exist yet is\n"
    "         the name Save offers\n"
    "\n"
    "Keys: Up and Down move, Insert adds, Enter edits, Delete removes, F10 opens\n"
    "the menu, Esc goes back, Ctrl-C ends the program without saving.\n"
    "Ctrl-N or Ctrl-O does what Insert does and Ctrl-F what F10 does, for\n"
    "keyboards without Insert and terminals that keep F10 for themselves\n"
    "(a browser keeps Ctrl-N: there, Ctrl-O).\n"
    "\n"
    "The manual: man siftsort. The companion command: siftsort-tool --help.\n";

bool asks_mono(const char* arg) { return arg[0] == 'm' || arg[0] == 'M'; }

}  // namespace

StartOptions read_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            write_out(USAGE);
            end_program_early(0);
        }
        if (std::strcmp(arg, "--version") == 0) {
            write_out("siftsort " SIFTSORT_VERSION "\n");
            end_program_early(0);
        }
        // A lone "-" does not count as an option and goes on as an ordinary argument.
        if (arg[0] == '-' && arg[1] != 0) {
            write_err("siftsort: unknown option '");
            write_err_shown(arg);
            write_err("'; siftsort --help lists the options\n");
            end_program_early(2);
        }
    }
    // `siftsort memo` loads memo if it exists; otherwise it starts in monochrome with no file
    // name.
    if (argc == 2 && asks_mono(argv[1]) && !path_exists(argv[1])) return {true, nullptr};
    if (argc == 2) return {false, argv[1]};
    // With two arguments the first is not looked up on disk, so `siftsort m memo` can name a new
    // file that begins with m.
    if (argc == 3 && asks_mono(argv[1])) return {true, argv[2]};
    return {false, nullptr};
}

// The memory backend's cells after a list of keys, for the page's tests to
// compare with the cells the page shows for the same keys.
//   web_screen_dump colour|mono KEY...
// Each KEY is cHH (the key byte HH in hex) or xHH (the extended key with
// scan code HH). Prints the screen as screen_snapshot() writes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "support.h"

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "colour") != 0 && std::strcmp(argv[1], "mono") != 0)) {
        std::fprintf(stderr, "usage: web_screen_dump colour|mono [cHH|xHH]...\n");
        return 2;
    }
    const bool mono_asked = std::strcmp(argv[1], "mono") == 0;
    start_fresh(mono_asked ? MODE_MONO : MODE_COLOUR);
    // As every real backend hands the display over: blanks, not zeros.
    blank_display(display_memory());
    for (int i = 2; i < argc; ++i) {
        const char kind = argv[i][0];
        const long value = std::strtol(argv[i] + 1, nullptr, 16);
        if (kind == 'x') memory_push_extended(uint8_t(value));
        else if (kind == 'c') memory_push_key(int(value));
        else return std::fprintf(stderr, "web_screen_dump: not a key: %s\n", argv[i]), 2;
    }
    if (mono_asked) run_program({"m"});
    else run_program();
    std::fputs(screen_snapshot().c_str(), stdout);
    return 0;
}

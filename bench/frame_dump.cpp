// Writes the 4000 cell bytes the program shows at a key read, found by
// running it on the memory backend: "start" gives the first frame (the
// about page over the main screen), "work" the main screen after Space
// and two criteria made with Insert, Enter, Enter, Enter.
#include <cstdio>
#include <cstring>

#include "platform/memory_platform.h"
#include "platform/platform.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    const bool work = argc > 1 && std::strcmp(argv[1], "work") == 0;
    memory_platform_reset(MODE_COLOUR);
    if (work) {
        memory_push_key(' ');
        for (int i = 0; i < 2; ++i) {
            memory_push_extended(SCAN_INSERT);
            memory_push_keys({ENTER_KEY, ENTER_KEY, ENTER_KEY});
        }
    }
    char name[] = "siftsort";
    char* args[] = {name, nullptr};
    try {
        program_main(1, args);
    } catch (const KeysExhausted&) {
    } catch (const ProcessExit&) {
        std::fputs("frame_dump: the program ended early\n", stderr);
        return 1;
    }
    std::fwrite(display_memory(), 1, SCREEN_BYTES, stdout);
    return 0;
}

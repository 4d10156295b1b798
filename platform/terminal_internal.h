// What the parts of the terminal backend share: terminal_draw.cpp takes
// the terminal and shows the cells, terminal_keys.cpp reads and decodes
// the keys, terminal_signals.cpp holds the signals and the ways out.
// Internal to those files.
#pragma once

#include <signal.h>

#include <cstdint>

#include "platform/platform.h"

namespace term {

// --- terminal_draw.cpp --------------------------------------------------------

extern uint8_t cells[SCREEN_BYTES];
extern bool held;       // taken over and not yet handed back
extern bool too_small;  // the size message shows instead of the cells

// Takes the terminal: locale, ncurses, colours, tables, the key decoder.
bool take_over();
// Brings the terminal up to date with the cells.
void present();
// The terminal's size may have changed, or its contents are unknown:
// read the size and draw everything afresh at the next update.
void redraw_all();
// Leaves ncurses' mode for a while (suspending), or for good (hand_back).
void leave_screen();
void restore_screen();
void hand_back();
// Writes past interruptions and short writes; false when the descriptor
// refuses the rest.
bool write_all(int fd, const char* bytes, size_t count);

// --- terminal_keys.cpp --------------------------------------------------------

void keys_reset(bool utf8);
// Mouse and focus reports off, before ncurses starts.
void switch_off_reports();
// Alt and a key as Esc and the key, on terminals that can be asked, and
// their own setting back: while the program holds the terminal.
void ask_meta_sends_escape();
void give_back_meta_setting();
// Bytes that arrived before the key read began (during the probe), to be
// decoded first.
void keys_keep_typed(const uint8_t* bytes, int count);

// --- terminal_probe.cpp -------------------------------------------------------

// Asks the terminal whether it shows UTF-8, waiting briefly for the answer.
// Anything typed meanwhile goes to keys_keep_typed.
bool terminal_shows_utf8();

// --- terminal_signals.cpp -----------------------------------------------------

extern bool can_suspend;  // SIGTSTP was not ignored at start
extern BreakHandler break_handler;
extern HangupHandler hangup_handler;
extern sigset_t waiting_mask;  // the mask while blocked in a key read: ours let through

// Our signals stay blocked except while a key read waits.
void install_signal_handlers();
// Acts on the signals recorded since the last call.
void act_on_signals();
void suspend();
[[noreturn]] void interrupt_key();
[[noreturn]] void hang_up(int sig);

}  // namespace term

// The terminal backend's signals and ways out, each of which hands the
// terminal back first:
//   Ctrl-C, SIGINT: the program's interrupt-key handler, status 0.
//   SIGTERM, SIGHUP, input ending (end of file, hang-up, read error): the
//     hang-up handler, then status 128 + the signal (129 for input ending),
//     as a shell reports a process ended by that signal.
//   SIGQUIT: status 128 + 3, without the hang-up handler.
// Ctrl-Z (a byte in raw mode) and SIGTSTP hand the terminal back and stop
// the job; after fg the whole screen is drawn again. Signal handlers only
// record the signal; the key read acts on it. A signal that was ignored
// when the program started stays ignored (nohup).
#include <signal.h>

#include <cstdlib>

#include "platform/terminal_internal.h"

namespace term {

bool can_suspend = true;
BreakHandler break_handler = nullptr;
HangupHandler hangup_handler = nullptr;
sigset_t waiting_mask;

namespace {

volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

const int CAUGHT_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGWINCH, SIGCONT};

void note_signal(int sig) {
    switch (sig) {
        case SIGINT: interrupted = 1; break;
        case SIGTSTP: stop_asked = 1; break;
        case SIGWINCH: resized = 1; break;
        case SIGCONT: continued = 1; break;
        default: ending_signal = sig; break;
    }
}

}  // namespace

// Blocked except while a key read waits, so a signal can never slip in
// between checking the flags and going to sleep.
void install_signal_handlers() {
    // A write to a pipe whose reader has gone (standard error through tee
    // in a window that closed) fails instead of ending the program before
    // it has kept the unsaved work.
    signal(SIGPIPE, SIG_IGN);
    sigset_t caught_set;
    sigemptyset(&caught_set);
    for (int sig : CAUGHT_SIGNALS) sigaddset(&caught_set, sig);
    sigprocmask(SIG_BLOCK, &caught_set, &waiting_mask);
    for (int sig : CAUGHT_SIGNALS) sigdelset(&waiting_mask, sig);

    for (int sig : CAUGHT_SIGNALS) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        const bool may_be_ignored = sig != SIGWINCH && sig != SIGCONT;
        if (may_be_ignored && before.sa_handler == SIG_IGN) {
            if (sig == SIGTSTP) can_suspend = false;
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = note_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: a signal must wake the key read
        sigaction(sig, &sa, nullptr);
    }
}

[[noreturn]] void interrupt_key() {
    if (break_handler) break_handler();
    hand_back();
    std::exit(0);
}

void suspend() {
    leave_screen();
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // The whole job stops, as the shell expects; it goes on here after fg.
    kill(0, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    // The SIGCONT that woke us needs no second redraw.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    const struct timespec now {0, 0};
    while (sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
    }
    continued = 0;
    ask_meta_sends_escape();
    resized = 1;  // the size may have changed meanwhile; redraw all anyway
}

// The terminal went away under us, or we were told to end: the user did
// not choose to drop the work, so the hang-up handler may keep it.
[[noreturn]] void hang_up(int sig) {
    hand_back();
    if (hangup_handler && sig != SIGQUIT) hangup_handler();
    std::exit(128 + sig);
}

void act_on_signals() {
    if (ending_signal) hang_up(ending_signal);
    if (interrupted) interrupt_key();
    if (stop_asked) {
        stop_asked = 0;
        if (can_suspend) suspend();
    }
    if (continued) {
        // Stopped from outside: the shell may have changed the terminal's modes.
        continued = 0;
        restore_screen();
        resized = 1;
    }
    if (resized) {
        resized = 0;
        redraw_all();
    }
}

}  // namespace term

void dos_set_hangup_handler(HangupHandler handler) { term::hangup_handler = handler; }

void dos_exit(int status) {
    term::hand_back();
    std::exit(status);
}

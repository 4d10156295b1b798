/*
 * Takes over the display at the start and gives it back at the end. video_init keeps the mode it
 * found in saved_mode, and video_restore sets that mode again. end_program and fatal both restore
 * before they report and exit, while end_program_early exits with the display as it is.
 */
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/spoken_line.h"

uint8_t* screen;
// Set before video_init reads the real mode, because fatal can already restore the display when
// the break handler is refused.
uint8_t saved_mode = MODE_COLOUR;
uint8_t mono;

namespace {

const char* const error_messages[] = {"Undefinded error."};

// Standard output is a text stream: each line feed goes out as CR LF.
void write_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') dos_write_stdout("\r", 1);
        dos_write_stdout(p, 1);
    }
}

}  // namespace

void write_out(const char* text) { dos_write_stdout(text, std::strlen(text)); }
void write_err(const char* text) { dos_write_stderr(text, std::strlen(text)); }

void video_init() {
    if (!dos_set_break_handler(on_break)) fatal(0);
    saved_mode = bios_read_mode();
    screen = display_memory();
    forget_spoken_line();
    if (saved_mode == MODE_MONO) {
        mono = 1;
    } else if (saved_mode != MODE_COLOUR) {
        bios_set_mode(MODE_COLOUR);
    }
    if (saved_mode == MODE_COLOUR) video_reset();
    bios_set_cursor(CURSOR_HIDDEN);
}

void video_reset() {
    bios_set_mode(bios_read_mode());
    bios_set_cursor(CURSOR_HIDDEN);
}

void video_restore() {
    bios_set_mode(saved_mode);
    video_reset();
    // Comes last, because video_reset has just hidden the cursor.
    bios_set_cursor(saved_mode == MODE_MONO ? CURSOR_MONO_UNDERLINE : CURSOR_COLOUR_UNDERLINE);
}

void on_break() { end_program(0); }

namespace {
void (*end_report)() = nullptr;
}

// A later call replaces the report, and nullptr takes it away.
void on_program_end(void (*report)()) { end_report = report; }

void end_program(int status) {
    video_restore();
    if (end_report) end_report();
    dos_exit(status);
}

void end_program_early(int status) { dos_exit(status); }

void on_hangup(void (*rescue)()) { dos_set_hangup_handler(rescue); }

// number indexes error_messages, which has one entry, so 0 is the only value it may take.
void fatal(uint8_t number) {
    video_restore();
    char report[160];
    std::snprintf(report, sizeof report, "\n\nCritical error #%i : %s \n\tProgram run termanated.\n\n",
                  int(number), error_messages[number]);
    write_text(report);
    // The report alone would not say what went wrong, and a status of 0
    // would tell the shell that all went well.
    const char* reason = dos_failure_reason();
    dos_write_stderr(reason, std::strlen(reason));
    dos_write_stderr("\n", 1);
    dos_exit(1);
}

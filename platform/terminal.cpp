// Placeholder until the terminal backend lands.
#include <cstdlib>
#include <unistd.h>

#include "platform/platform.h"

namespace {
uint8_t cells[SCREEN_BYTES];
}

uint8_t* display_memory() { return cells; }
uint8_t bios_read_mode() { return MODE_COLOUR; }
void bios_set_mode(uint8_t) {}
void bios_set_cursor(uint16_t) {}
bool dos_set_break_handler(BreakHandler) { return false; }
const char* dos_failure_reason() { return "siftsort: no terminal backend yet"; }
uint8_t dos_read_key() { return 0x1B; }
void dos_write_stdout(const char* b, size_t n) { (void)!write(1, b, n); }
void dos_write_stderr(const char* b, size_t n) { (void)!write(2, b, n); }
void dos_exit(int status) { std::exit(status); }

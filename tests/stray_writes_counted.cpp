// The tests' build counts the cell writes that fell outside the screen,
// so that a long random-key run can prove there were none.
#include "screen/screen.h"
#include "tests/support.h"

unsigned stray_cell_writes;

void note_stray_cell_write() { ++stray_cell_writes; }

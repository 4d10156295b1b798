// The shipped program drops a stray cell write and goes on; the drawing
// code already kept it off the screen.
#include "screen/screen.h"

void note_stray_cell_write() {}

// Placeholder until the object screen lands.
#include "ui/ui.h"

void object_screen() {}
void draw_object_screen() {}
void show_object(uint8_t) {}

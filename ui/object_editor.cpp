// Placeholder until the object editor lands.
#include "ui/ui.h"

void edit_object(uint8_t) {}

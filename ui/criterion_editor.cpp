// Placeholder until the criterion editor lands.
#include "ui/ui.h"

void edit_criterion(uint8_t) {}

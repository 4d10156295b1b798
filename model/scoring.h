#pragma once

#include "model/tables.h"

// The sort's exchange slot: written only when two records change places.
extern Object scratch;

// Scores every object in use and puts the table in ranking order, highest
// score first; equal scores keep the order they had.
void score_and_sort();

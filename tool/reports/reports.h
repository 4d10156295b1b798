// The reports of the rank, why and sensitivity commands, in each format,
// drawn from the global tables after score_and_sort.
#pragma once

#include <ostream>

#include "model/tables.h"
#include "tool/reports/formats.h"
#include "tool/analysis/sensitivity.h"

void report_rank(std::ostream& out, Format format);

// `selected[p]` says whether the object at position p is explained; the
// neighbouring-rank pairs shown are those that include a selected object.
void report_why(std::ostream& out, Format format, const bool selected[MAX_OBJECTS]);

void report_sensitivity(std::ostream& out, Format format);

// "Quality from +5 to +3 (2 steps)", "2= Bravo on Support from Low to High
// (2 steps)", or "no single change".
std::string change_phrase(const Change& c);

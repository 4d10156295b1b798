// The stability command's report in each format, and the pieces of it that
// the HTML report shows too.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tool/reports/formats.h"
#include "tool/analysis/stability.h"

// "9,765,625"
std::string grouped_number(uint64_t value);
// "71.3 %", with "<0.1 %" and ">99.9 %" for shares that are not nothing
// or everything but would round to it.
std::string share_text(uint64_t count, uint64_t total);
// "+5.1", "-3.0": a mean priority.
std::string mean_priority_text(int64_t sum, uint64_t count);
// "-1 to -5"
std::string range_text(const PriorityRange& range);

// The object first in most settings (the earlier one of equals).
int most_often_first(const Stability& s);
// "Charlie is first in 71.3 % of the 9,765,625 settings within 2 steps of
// your priorities."
std::string stability_verdict(const Stability& s);

void report_stability(std::ostream& out, Format format, const Stability& s);

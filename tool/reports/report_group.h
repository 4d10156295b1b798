// The group command's report in each format, and the group's HTML page.
#pragma once

#include <ostream>
#include <string>

#include "tool/analysis/group.h"
#include "tool/analysis/stability.h"
#include "tool/reports/formats.h"

struct GroupFindings {
    const Group& group;
    const GroupRanking& ranking;
    const CrossTable& cross;
    const Stability& stability;  // over group_space(group, ranking, within)
    int within;
    const Consensus* consensus;  // null unless a consensus file was written
    std::string consensus_file;  // its name as the user gave it
};

// Names as the reports show them.
std::string member_text(const Group& g, int m);
std::string group_criterion_text(const Group& g, int k);
std::string group_object_text(const Group& g, int o);

// "7.33": a mean of whole numbers, to two places.
std::string mean_text(int64_t sum, int count);

// The sentences of the report, shared by every format.
std::string verdict_sentence(const GroupFindings& f);
std::string stability_sentence(const GroupFindings& f);
std::string priority_sentence(const Group& g, const CriterionSpread& s);
std::string rating_sentence(const Group& g, const RatingSpread& s);
std::string kendall_sentence(const GroupFindings& f);
std::string consensus_sentence(const GroupFindings& f);

void report_group(std::ostream& out, Format format, const GroupFindings& f);

// One self-contained page, as report_html's: no script, nothing fetched.
// `files` names the members' data files in the heading.
void report_group_html(std::ostream& out, const std::string& files, const GroupFindings& f);

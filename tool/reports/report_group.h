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
    const Stability& stability;  // over group_space(group, ranking, within); first place alone when first_only
    int within;
    const Consensus* consensus;  // null unless a consensus file was written
    std::string consensus_file;  // its name as the user gave it
};

// How many pairs of object and criterion the text, Markdown and the page
// list; the rest are counted.
constexpr int RATINGS_SHOWN = 10;

// Names as the reports show them.
std::string member_text(const Group& g, int m);
std::string group_criterion_text(const Group& g, int k);
std::string group_object_text(const Group& g, int o);

// "7.33": a mean of whole numbers, to two places.
std::string mean_text(int64_t sum, int64_t count);
// "+4.5", "-9": a scaled priority (in 1 / SCALE_STEP of a step).
std::string scaled_priority_text(int64_t units);

// "2", or "2=" when another object shares the group's rank.
std::string group_rank_text(const GroupRanking& r, int o);
// Member m's rank of object o, "1" or "1=".
std::string member_rank_text(const GroupRanking& r, int m, int o);
// "Bolt", or "Bolt = Crest" when they share a member's first place.
std::string own_winner_text(const Group& g, const GroupRanking& r, int m);

// The sentences of the report, shared by every format.
std::string model_sentence(const Group& g);
std::string cross_check_sentence(const GroupFindings& f);
std::string verdict_sentence(const GroupFindings& f);
std::string stability_sentence(const GroupFindings& f);
std::string priority_sentence(const Group& g, const CriterionSpread& s);
std::string rating_sentence(const Group& g, const RatingSpread& s);
std::string more_ratings_sentence(int shown, int total);
std::string kendall_sentence(const GroupFindings& f);
std::string consensus_sentence(const GroupFindings& f);

void report_group(std::ostream& out, Format format, const GroupFindings& f);

// One self-contained page, as report_html's: no script, nothing fetched.
// `heading` names the members' data files, or with --names the members.
void report_group_html(std::ostream& out, const std::string& heading, const GroupFindings& f);

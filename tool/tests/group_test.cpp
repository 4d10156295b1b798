// Deciding together: a group worked out by hand, the four verdicts, the
// matching of files by name and its refusals, the group's stability
// against a plain sort, the consensus file as siftsort loads it, and the
// command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "datafile/datafile.h"
#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/group.h"
#include "tool/tests/stability_reference.h"
#include "ui/file_commands.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

// "o3": built by appending, which GCC 12's -Wrestrict does not misread.
std::string numbered(char prefix, size_t i) {
    std::string name(1, prefix);
    name += std::to_string(i);
    return name;
}

struct Person {
    std::string name;
    std::vector<std::pair<std::string, int>> criteria;
    std::vector<std::pair<std::string, std::vector<int>>> objects;
};

// The person's tables in the global tables, as siftsort would save them.
void build(const Person& p) {
    clear_tables();
    for (const auto& [name, weight] : p.criteria) add_criterion(name, weight);
    for (const auto& [name, ratings] : p.objects) add_object(name, ratings);
}

MemberTables member_of(const Person& p) {
    build(p);
    MemberTables m;
    m.name = p.name;
    m.file = "'" + p.name + ".ss'";
    std::copy(std::begin(criteria), std::end(criteria), m.criteria);
    std::copy(std::begin(objects), std::end(objects), m.objects);
    return m;
}

std::unique_ptr<Group> group_of(const std::vector<Person>& people) {
    std::vector<MemberTables> members;
    for (const Person& p : people) members.push_back(member_of(p));
    auto g = std::make_unique<Group>();
    std::string problem;
    EXPECT_TRUE(match_members(members.data(), int(members.size()), *g, problem)) << problem;
    return g;
}

Person person(const std::string& name, int a, int b, std::vector<int> x, std::vector<int> y, std::vector<int> z) {
    return Person{name, {{"A", a}, {"B", b}}, {{"X", x}, {"Y", y}, {"Z", z}}};
}

// The example worked by hand. Scores: ann X 11, Y 7, Z 9; bob X 7, Y 11,
// Z 9; cy X -4+6 = 2, Y -2+12 = 10, Z -3+9 = 6. Sums X 20, Y 28, Z 24:
// the group ranks Y, Z, X. Ranks: ann X1 Z2 Y3, bob and cy Y1 Z2 X3, so
// mean ranks Y 5/3, Z 2, X 7/3. ann orders all three pairs the other way.
std::vector<Person> worked_group() {
    return {person("ann", 2, 1, {5, 1}, {1, 5}, {3, 3}), person("bob", 1, 2, {5, 1}, {1, 5}, {3, 3}),
            person("cy", -1, 3, {4, 2}, {2, 4}, {3, 3})};
}

constexpr int X = 0, Y = 1, Z = 2;

TEST(Group, RankingWorkedOutByHand) {
    const auto g = group_of(worked_group());
    const GroupRanking r = rank_group(*g);
    EXPECT_EQ(std::vector<int>(r.order, r.order + 3), (std::vector<int>{Y, Z, X}));
    EXPECT_EQ(std::vector<int64_t>(r.score_sum, r.score_sum + 3), (std::vector<int64_t>{20, 28, 24}));
    EXPECT_EQ(std::vector<int>(r.rank_sum, r.rank_sum + 3), (std::vector<int>{7, 5, 6}));
    EXPECT_EQ(std::vector<int>(r.group_rank, r.group_rank + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(std::vector<int>(r.kendall, r.kendall + 3), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(member_score(*g, 2, X), 2);
    EXPECT_EQ(r.member_rank[0][X], 1);
    EXPECT_EQ(r.member_rank[2][X], 3);
}

struct VerdictCase {
    const char* what;
    std::vector<Person> people;
    std::vector<std::vector<int>> winner;  // [priorities of][ratings of]
    Verdict verdict;
};

// Hand-worked: with ann's or bob's ratings X 5,1 Y 1,5 Z 3,3 and cy's X
// 4,2 Y 2,4 Z 3,3, priorities (2, 1) pick X everywhere, (1, 2) and
// (-1, 3) pick Y everywhere.
const VerdictCase verdict_cases[] = {
    {"what matters: the winner follows the priorities", worked_group(), {{X, X, X}, {Y, Y, Y}, {Y, Y, Y}},
     Verdict::what_matters},
    // Priorities (2,1), (3,2), (3,1) on X 5,1 Y 1,5 Z 3,3: X 11/17/16, Y
    // 7/13/8, Z 9/15/12.
    {"agree",
     {person("ann", 2, 1, {5, 1}, {1, 5}, {3, 3}), person("bob", 3, 2, {5, 1}, {1, 5}, {3, 3}),
      person("cy", 3, 1, {5, 1}, {1, 5}, {3, 3})},
     {{X, X, X}, {X, X, X}, {X, X, X}},
     Verdict::agree},
    // Each member rates their own favourite 5,5 and the rest 1,1: any
    // positive priorities pick it.
    {"the facts: the winner follows the ratings",
     {person("ann", 1, 1, {5, 5}, {1, 1}, {1, 1}), person("bob", 2, 1, {1, 1}, {5, 5}, {1, 1}),
      person("cy", 1, 3, {1, 1}, {1, 1}, {5, 5})},
     {{X, Y, Z}, {X, Y, Z}, {X, Y, Z}},
     Verdict::facts},
    // ann and bob share ratings, which (2,1) reads as X and (1,2) as Y,
    // and cy's (1,1) as X, Y and Z all at 6: X, the first file's first.
    // cy's ratings put Z 5,5 above the rest 1,1 for anyone.
    {"both",
     {person("ann", 2, 1, {5, 1}, {1, 5}, {3, 3}), person("bob", 1, 2, {5, 1}, {1, 5}, {3, 3}),
      person("cy", 1, 1, {1, 1}, {1, 1}, {5, 5})},
     {{X, X, Z}, {Y, Y, Z}, {X, X, Z}},
     Verdict::both},
};

TEST(Group, MemberByMemberWinnersAndTheVerdict) {
    for (const VerdictCase& c : verdict_cases) {
        SCOPED_TRACE(c.what);
        const auto g = group_of(c.people);
        const CrossTable t = cross_winners(*g);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(t.winner[i][j], c.winner[size_t(i)][size_t(j)]) << i << "," << j;
        EXPECT_EQ(t.verdict, c.verdict);
    }
}

TEST(Group, DisagreementsMostFirst) {
    const auto g = group_of(worked_group());
    CriterionSpread p[MAX_CRITERIA];
    ASSERT_EQ(priority_spreads(*g, p), 2);
    // A: +2, +1, -1 differ in sign, so it comes first though B spreads as
    // far (+1 to +3).
    EXPECT_EQ(p[0].criterion, 0);
    EXPECT_TRUE(p[0].signs_differ);
    EXPECT_EQ(std::make_pair(p[0].low, p[0].high), std::make_pair(-1, 2));
    EXPECT_EQ(p[1].criterion, 1);
    const GroupRanking r = rank_group(*g);
    RatingSpread s[MAX_OBJECTS * MAX_CRITERIA];
    // X's and Y's A and B each differ by one step (5 or 4, 1 or 2); Z
    // agrees. Equal spreads keep the group's order: Y before X.
    ASSERT_EQ(rating_spreads(*g, r, s), 4);
    EXPECT_EQ(std::make_pair(s[0].object, s[0].criterion), std::make_pair(Y, 0));
    EXPECT_EQ(std::make_pair(s[2].object, s[2].criterion), std::make_pair(X, 0));
}

// Alone, a member's group ranking is the ranking rank prints: the same
// order, ties in the file's order, and the same scores.
TEST(Group, OneMemberAloneRanksAsTheProgramDoes) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        Person p{"solo", {}, {}};
        const int c = 1 + int(random() % MAX_CRITERIA), n = 1 + int(random() % MAX_OBJECTS);
        for (int k = 0; k < c; ++k) p.criteria.push_back({std::string(1, char('A' + k)), int(random() % 9 + 1) * (random() % 2 ? 1 : -1)});
        for (int o = 0; o < n; ++o) {
            std::vector<int> ratings;
            for (int k = 0; k < c; ++k) ratings.push_back(int(random() % (trial % 2 ? 2 : 5)) + 1);  // ties often
            p.objects.push_back({numbered('o', size_t(o)), ratings});
        }
        const auto g = group_of({p});
        const GroupRanking r = rank_group(*g);
        build(p);
        score_and_sort();
        for (int q = 0; q < n; ++q) {
            EXPECT_EQ(std::string(g->object[r.order[q]].name, 50), std::string(objects[q].name, 50)) << trial;
            EXPECT_EQ(r.score_sum[r.order[q]], object_score(objects[q]));
        }
    }
}

struct MatchCase {
    const char* what;
    Person second;
    const char* message;
};

const Person FIRST{"ann", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}}};

const MatchCase match_cases[] = {
    {"a criterion missing",
     {"bob", {{"Price", -3}}, {{"Alpha", {4}}, {"Bravo", {2}}}},
     "'bob.ss' has no criterion \"Quality\", which 'ann.ss' has; every member needs the same criteria, by the same "
     "names"},
    {"a criterion more",
     {"bob", {{"Price", -3}, {"Quality", 5}, {"Looks", 1}}, {{"Alpha", {4, 3, 1}}, {"Bravo", {2, 4, 1}}}},
     "'bob.ss' has the criterion \"Looks\", which 'ann.ss' does not; every member needs the same criteria, by the "
     "same names"},
    {"an object renamed",
     {"bob", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo!", {2, 4}}}},
     "'bob.ss' has no object \"Bravo\", which 'ann.ss' has; every member needs the same objects, by the same names"},
    {"a name used twice",
     {"bob", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}, {"Alpha", {1, 1}}}},
     "'bob.ss' names two objects \"Alpha\"; rename one so that each object has a name of its own"},
    {"a name with a glyph", {"bob", {{"Price", -3}, {"Qualit\x82", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}}},
     "'bob.ss' has no criterion \"Quality\", which 'ann.ss' has; every member needs the same criteria, by the same "
     "names"},
};

TEST(Group, MatchingRefusesWhatDiffers) {
    for (const MatchCase& c : match_cases) {
        SCOPED_TRACE(c.what);
        MemberTables members[2] = {member_of(FIRST), member_of(c.second)};
        auto g = std::make_unique<Group>();
        std::string problem;
        EXPECT_FALSE(match_members(members, 2, *g, problem));
        EXPECT_EQ(problem, c.message);
    }
}

TEST(Group, MatchingTakesAnyOrderAndIgnoresTrailingBlanks) {
    const Person reordered{"bob", {{"Quality", 7}, {"Price", -1}}, {{"Bravo", {5, 1}}, {"Alpha", {2, 3}}}};
    MemberTables members[2] = {member_of(FIRST), member_of(reordered)};
    // A name that ends at a NUL rather than in blanks is the same name.
    std::memset(members[1].criteria[1].name, 0, sizeof members[1].criteria[1].name);
    std::memcpy(members[1].criteria[1].name, "Price", 5);
    // FFh shows as a blank too: a name padded with it is the same name.
    Object& bravo = std::strncmp(members[1].objects[0].name, "Bravo", 5) == 0 ? members[1].objects[0]
                                                                              : members[1].objects[1];
    std::memset(bravo.name, ' ', OBJECT_NAME_WIDTH);
    std::memcpy(bravo.name, "Bravo\xFF\xFF", 7);
    auto g = std::make_unique<Group>();
    std::string problem;
    ASSERT_TRUE(match_members(members, 2, *g, problem)) << problem;
    // In the first file's order: Price, Quality; Alpha, Bravo.
    EXPECT_EQ(g->priority[1][0], -1);
    EXPECT_EQ(g->priority[1][1], 7);
    EXPECT_EQ(std::vector<int>(g->rating[1][0], g->rating[1][0] + 2), (std::vector<int>{3, 2}));
    EXPECT_EQ(std::vector<int>(g->rating[1][1], g->rating[1][1] + 2), (std::vector<int>{1, 5}));
}

// The space the plain way, from the members' priorities: every nonzero
// integer between the lowest and highest, widened, kept within 1 to 9 in
// magnitude and to the members' sign when they agree on it.
RangedSpace plain_space(const Group& g, const GroupRanking& r, int within) {
    RangedSpace s{};
    s.criteria = g.criteria;
    s.objects = g.objects;
    for (int k = 0; k < g.criteria; ++k) {
        std::vector<int> given;
        for (int m = 0; m < g.members; ++m) given.push_back(g.priority[m][k]);
        const int low = *std::min_element(given.begin(), given.end());
        const int high = *std::max_element(given.begin(), given.end());
        std::vector<int> allowed;
        for (int v = -9; v <= 9; ++v) {
            if (v == 0 || v < low - within || v > high + within) continue;
            if (low > 0 && v < 0) continue;
            if (high < 0 && v > 0) continue;
            allowed.push_back(v);
        }
        s.range[k] = SignedRange{allowed.front(), allowed.back()};
        EXPECT_EQ(priorities_in(s.range[k]), int(allowed.size()));
    }
    for (int p = 0; p < g.objects; ++p)
        for (int k = 0; k < g.criteria; ++k)
            for (int m = 0; m < g.members; ++m) s.rating[p][k] += g.rating[m][r.order[p]][k];
    return s;
}

TEST(Group, StabilityAgreesWithAPlainSortOverRandomGroups) {
    std::mt19937 random(2121);
    int crossing = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int members = 2 + int(random() % (trial % 4 == 0 ? MAX_MEMBERS - 1 : 4));
        const int c = 1 + int(random() % 3), n = 1 + int(random() % MAX_OBJECTS);
        std::vector<Person> people;
        for (int m = 0; m < members; ++m) {
            Person p{numbered('m', size_t(m)), {}, {}};
            for (int k = 0; k < c; ++k) {
                // Near a centre of either sign, so that some members cross 0.
                const int centre = trial % 3 == 0 ? 1 : 4;
                int w = std::max(1, centre + int(random() % 3) - 1);
                if (random() % (trial % 2 ? 2 : 6) == 0) w = -w;
                p.criteria.push_back({std::string(1, char('A' + k)), w});
            }
            for (int o = 0; o < n; ++o) {
                std::vector<int> ratings;
                for (int k = 0; k < c; ++k) ratings.push_back(int(random() % 5) + 1);
                p.objects.push_back({numbered('o', size_t(o)), ratings});
            }
            people.push_back(p);
        }
        const auto g = group_of(people);
        const GroupRanking r = rank_group(*g);
        const int within = int(random() % 3);
        const RangedSpace space = group_space(*g, r, within);
        const RangedSpace plain = plain_space(*g, r, within);
        for (int k = 0; k < c; ++k) {
            ASSERT_EQ(space.range[k].low, plain.range[k].low) << "trial " << trial;
            ASSERT_EQ(space.range[k].high, plain.range[k].high) << "trial " << trial;
            crossing += plain.range[k].low < 0 && plain.range[k].high > 0;
        }
        const Reference want = count_ranged_by_sorting(plain);
        for (const StabilityKernel kernel : stability_kernels()) {
            Stability s;
            ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{1 + trial % 3, nullptr, {}, kernel}, s));
            ASSERT_EQ(s.settings, want.settings);
            for (int p = 0; p < n; ++p) {
                for (int q = 0; q < n; ++q)
                    ASSERT_EQ(s.count[p][q], want.count[p][q]) << kernel_name(kernel) << ", trial " << trial;
                for (int k = 0; k < c; ++k)
                    ASSERT_EQ(s.first_priority_sum[p][k], want.first_sum[p][k]) << "trial " << trial;
            }
        }
    }
    EXPECT_GT(crossing, 20);  // the ranges that cross 0 were tried
}

// Three members; A and B at +1 for all. X: A 3,4,4 and B 3,4,4 (sums 11
// and 11, means 3.67, rounded 4 and 4: 8). Y: A 4,4,5 and B 3,3,4 (sums 13
// and 10: 23 against 22, means 4.33 and 3.33, rounded 4 and 3: 7). The
// group puts Y above X; the rounded file puts X above Y.
std::vector<Person> rounding_group() {
    const auto p = [](const std::string& name, int xa, int xb, int ya, int yb) {
        return Person{name, {{"A", 1}, {"B", 1}}, {{"X", {xa, xb}}, {"Y", {ya, yb}}, {"Z", {1, 1}}}};
    };
    return {p("ann", 3, 3, 4, 3), p("bob", 4, 4, 4, 3), p("cy", 4, 4, 5, 4)};
}

TEST(Group, ConsensusRoundsEachPriorityAndRating) {
    // Priorities: A +2, +1, -1 (mean 0.67: +1); B +1, +2, +3 (+2).
    const auto g = group_of(worked_group());
    const GroupRanking r = rank_group(*g);
    const Consensus c = consensus_of(*g, r);
    EXPECT_EQ(c.priority[0], 1);
    EXPECT_EQ(c.priority[1], 2);
    // X: A 5,5,4 (4.67: 5), B 1,1,2 (1.33: 1).
    EXPECT_EQ(c.rating[X][0], 5);
    EXPECT_EQ(c.rating[X][1], 1);
    struct Rounding {
        std::vector<int> given;
        int priority;
    };
    // Half away from 0, and a mean that rounds to 0 takes the sign most give.
    for (const Rounding& t : std::vector<Rounding>{{{-2, -3}, -3}, {{2, 3}, 3}, {{1, -1}, 1}, {{-1, -1, 1}, -1},
                                                   {{-9, -9}, -9}, {{2, -1, -1, -1}, -1}, {{3, -1, -1}, 1}}) {
        std::vector<Person> people;
        for (const int w : t.given) people.push_back(Person{numbered('p', people.size()), {{"A", w}}, {{"X", {3}}}});
        const auto h = group_of(people);
        EXPECT_EQ(consensus_of(*h, rank_group(*h)).priority[0], t.priority) << ::testing::PrintToString(t.given);
    }
}

TEST(Group, ConsensusFileLoadsInSiftsortAndRanksAsReported) {
    TempDir dir;
    for (const bool swaps : {false, true}) {
        SCOPED_TRACE(swaps ? "rounding swaps a pair" : "rounding keeps the ranking");
        std::vector<std::string> args{"group"};
        for (const Person& p : swaps ? rounding_group() : worked_group()) {
            build(p);
            args.push_back(save_tables(dir, p.name + ".ss"));
        }
        const std::string target = dir.path(swaps ? "swapped.ss" : "kept.ss");
        args.insert(args.end(), {"-o", target, "--format", "json"});
        const ToolRun run = run_tool_with(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const json doc = json::parse(run.out);
        // siftsort's own Load, then its object screen's sort.
        clear_tables();
        ASSERT_TRUE(set_file_name(target.c_str()));
        load_named_file();
        ASSERT_EQ(count_criteria(criteria), 2);
        score_and_sort();
        std::vector<std::string> ranked;
        for (int p = 0; p < count_objects(objects); ++p)
            ranked.push_back(std::string(objects[p].name, objects[p].name + 50).substr(0, 1));
        std::vector<std::string> reported;
        for (const auto& name : doc["consensus"]["ranking"]) reported.push_back(name.get<std::string>());
        EXPECT_EQ(ranked, reported);
        EXPECT_EQ(doc["consensus"]["same_ranking"].get<bool>(), !swaps);
        if (swaps) {
            EXPECT_EQ(reported, (std::vector<std::string>{"X", "Y", "Z"}));
            EXPECT_EQ(doc["consensus"]["swapped"], json::parse(R"([["Y", "X"]])"));
            EXPECT_NE(doc["consensus"]["sentence"].get<std::string>().find("it puts X above Y"), std::string::npos);
            EXPECT_EQ(criteria[0].weight, 1);
            EXPECT_EQ(objects[0].rating[0], 4);
            EXPECT_EQ(objects[1].rating[1], 3);
        } else {
            EXPECT_EQ(reported, (std::vector<std::string>{"Y", "Z", "X"}));
        }
    }
}

struct CommandCase {
    const char* what;
    std::vector<std::string> args;  // {ann}, {bob}, {bad}, {out} stand for paths
    int status;
    const char* message;  // part of standard error
};

const CommandCase command_cases[] = {
    {"one file", {"group", "{ann}"}, 2, "a group needs the data files of 2 to 64 members, one file each; 1 was given"},
    {"names for too few files", {"group", "{ann}", "{bob}", "--names", "a,b,c"}, 2,
     "--names gives 3 names for 2 files"},
    {"the same name twice", {"group", "{ann}", "{bob}", "--names", "a,a"}, 2, "two members are both named \"a\""},
    {"a file that does not load", {"group", "{ann}", "{bad}"}, 1, "is not a Sift & Sort data file"},
    {"a file that is missing", {"group", "{ann}", "{missing}"}, 1, "no such file"},
    {"the consensus over a member's file", {"group", "{ann}", "{bob}", "-o", "{ann}"}, 1,
     "it is one of the members' files"},
    {"the consensus to standard output", {"group", "{ann}", "{bob}", "-o", "-"}, 2, "-o writes a data file"},
    {"a mismatch names the file", {"group", "{ann}", "{odd}"}, 1, "odd.ss' has no object \"Bravo\""},
};

TEST(GroupCommand, RefusesWhatCannotBeDone) {
    TempDir dir;
    build(FIRST);
    const std::string ann = save_tables(dir, "ann.ss");
    build(Person{"bob", {{"Quality", 2}, {"Price", -5}}, {{"Bravo", {1, 4}}, {"Alpha", {4, 3}}}});
    const std::string bob = save_tables(dir, "bob.ss");
    build(Person{"odd", {{"Price", -5}, {"Quality", 2}}, {{"Alpha", {4, 3}}}});
    const std::string odd = save_tables(dir, "odd.ss");
    write_text(dir.path("bad.ss"), "not a data file");
    const std::string ann_bytes = read_text(ann);
    for (const CommandCase& c : command_cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (std::string a : c.args) {
            if (a == "{ann}") a = ann;
            if (a == "{bob}") a = bob;
            if (a == "{odd}") a = odd;
            if (a == "{bad}") a = dir.path("bad.ss");
            if (a == "{missing}") a = dir.path("missing.ss");
            args.push_back(a);
        }
        const ToolRun run = run_tool_with(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(read_text(ann), ann_bytes);
}

TEST(GroupCommand, TextStartsWithTheRankingAndNamesEachMember) {
    TempDir dir;
    std::vector<std::string> args{"group"};
    for (const Person& p : worked_group()) {
        build(p);
        args.push_back(save_tables(dir, p.name + ".ss"));
    }
    const ToolRun run = run_tool_with(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The first lines to name an object are the ranking's, in its order.
    std::vector<std::string> first_named;
    size_t at = 0;
    while (first_named.size() < 3) {
        const size_t end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = run.out.substr(at, end - at);
        for (const char* name : {" X ", " Y ", " Z "})
            if ((line + " ").find(name) != std::string::npos) first_named.push_back(std::string(1, name[1]));
        at = end + 1;
    }
    EXPECT_EQ(first_named, (std::vector<std::string>{"Y", "Z", "X"}));
    EXPECT_NE(run.out.find("  1     Y             9.33       1.67\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("A: ann +2, bob +1, cy -1; 2 steps apart, and they differ in sign"), std::string::npos);
    EXPECT_NE(run.out.find("ann's ranking is furthest from the group's: 3 of the 3 pairs"), std::string::npos);
    EXPECT_NE(run.out.find("The group disagrees about what matters"), std::string::npos);
    // --names in place of the files' names; the order of the files is the
    // members' order.
    args.insert(args.end(), {"--names", "Finance,Support,Ops", "--format", "json"});
    const ToolRun named = run_tool_with(args);
    ASSERT_EQ(named.status, 0) << named.err;
    const json doc = json::parse(named.out);
    EXPECT_EQ(doc["members"][0]["name"], "Finance");
    EXPECT_EQ(doc["members"][0]["kendall_distance"], 3);
    EXPECT_EQ(doc["winners"]["verdict"], "what_matters");
    EXPECT_EQ(doc["ranking"][0]["name"], "Y");
    EXPECT_DOUBLE_EQ(doc["ranking"][2]["mean_rank"].get<double>(), 7.0 / 3);
    // Every setting: A -1 to +2 without 0 (3 values), B +1 to +3 (3).
    EXPECT_EQ(doc["stability"]["settings"], 9);
}

// Two copies of one file rank as rank ranks it, the mean of equal scores
// being that score.
TEST(GroupCommand, TwoCopiesOfOneFileRankAsRank) {
    TempDir dir;
    build_worked_example();
    const std::string a = save_tables(dir, "a.ss");
    const std::string b = save_tables(dir, "b.ss");
    const json group = json::parse(run_tool_with({"group", a, b, "--format", "json"}).out);
    const json rank = json::parse(run_tool_with({"rank", a, "--format", "json"}).out);
    ASSERT_EQ(group["ranking"].size(), rank["objects"].size());
    for (size_t p = 0; p < rank["objects"].size(); ++p) {
        EXPECT_EQ(group["ranking"][p]["name"], rank["objects"][p]["name"]);
        EXPECT_EQ(group["ranking"][p]["mean_score"].get<double>(), rank["objects"][p]["score"].get<double>());
        EXPECT_EQ(group["ranking"][p]["rank"], rank["objects"][p]["rank"]);
    }
    EXPECT_EQ(group["winners"]["verdict"], "agree");
}

TEST(GroupCommand, EveryFormatCarriesTheSameRanking) {
    TempDir dir;
    std::vector<std::string> args{"group"};
    for (const Person& p : worked_group()) {
        build(p);
        args.push_back(save_tables(dir, p.name + ".ss"));
    }
    args.insert(args.end(), {"--format", ""});
    args.back() = "csv";
    const ToolRun csv = run_tool_with(args);
    ASSERT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
              "Section,Member,Other member,Object,Other object,Criterion,Rank,Value,Mean rank,Low,High,Settings,Share");
    EXPECT_NE(csv.out.find("group,,,\"Y\",,,1,9.33,1.67,,,,\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("winner,\"ann\",\"cy\",\"X\""), std::string::npos);
    EXPECT_NE(csv.out.find("verdict,,,,,,,what_matters,"), std::string::npos);
    args.back() = "markdown";
    const ToolRun md = run_tool_with(args);
    ASSERT_EQ(md.status, 0);
    EXPECT_EQ(md.out.substr(0, md.out.find("| 2")), "## Group ranking\n\n| Rank | Object | Mean score | Mean rank |\n"
                                                    "|---|---|---:|---:|\n| 1 | Y | 9.33 | 1.67 |\n");
}

}  // namespace

// Deciding together: a group worked out by hand, the four verdicts, the
// matching of files by name and its refusals, the group's stability
// against a plain sort, the consensus file as siftsort loads it, and the
// command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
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
    std::vector<std::string> problems;
    EXPECT_TRUE(match_members(members.data(), int(members.size()), *g, problems)) << ::testing::PrintToString(problems);
    return g;
}

Person person(const std::string& name, int a, int b, std::vector<int> x, std::vector<int> y, std::vector<int> z) {
    return Person{name, {{"A", a}, {"B", b}}, {{"X", x}, {"Y", y}, {"Z", z}}};
}

// The example worked by hand, in 1/280 of a step (SCALE_STEP). Scaled so
// that each largest is 9: ann A 2520, B 1260; bob 1260, 2520; cy -840,
// 2520. The group's priorities are their sums, A 2940 and B 6300; the
// summed ratings X 14,4, Y 4,14, Z 9,9. Group scores X 66360, Y 99960,
// Z 83160: the group ranks Y, Z, X. Scaled member scores: ann X 13860,
// Y 8820, Z 11340; bob X 8820, Y 13860, Z 11340; cy X -3360+5040 = 1680,
// Y 8400, Z 5040. Ranks: ann X1 Z2 Y3, bob and cy Y1 Z2 X3, so mean
// ranks Y 5/3, Z 2, X 7/3. ann orders all three pairs the other way.
std::vector<Person> worked_group() {
    return {person("ann", 2, 1, {5, 1}, {1, 5}, {3, 3}), person("bob", 1, 2, {5, 1}, {1, 5}, {3, 3}),
            person("cy", -1, 3, {4, 2}, {2, 4}, {3, 3})};
}

constexpr int X = 0, Y = 1, Z = 2;

TEST(Group, RankingWorkedOutByHand) {
    const auto g = group_of(worked_group());
    const GroupRanking r = rank_group(*g);
    EXPECT_EQ(std::vector<int>(r.order, r.order + 3), (std::vector<int>{Y, Z, X}));
    EXPECT_EQ(std::vector<int64_t>(r.score, r.score + 3), (std::vector<int64_t>{66360, 99960, 83160}));
    EXPECT_EQ(std::vector<int64_t>(r.score_sum, r.score_sum + 3), (std::vector<int64_t>{24360, 31080, 27720}));
    EXPECT_EQ(std::vector<int>(r.twice_rank_sum, r.twice_rank_sum + 3), (std::vector<int>{14, 10, 12}));
    EXPECT_EQ(std::vector<int>(r.group_rank, r.group_rank + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(std::vector<int>(r.kendall, r.kendall + 3), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(member_score(*g, 2, X), 1680);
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
    // and cy's (1,1) as X, Y and Z all at 6: a tie, named by the group's
    // first of them, Z. cy's ratings put Z 5,5 above the rest 1,1 for
    // anyone.
    {"both",
     {person("ann", 2, 1, {5, 1}, {1, 5}, {3, 3}), person("bob", 1, 2, {5, 1}, {1, 5}, {3, 3}),
      person("cy", 1, 1, {1, 1}, {1, 1}, {5, 5})},
     {{X, X, Z}, {Y, Y, Z}, {Z, Z, Z}},
     Verdict::both},
};

TEST(Group, MemberByMemberWinnersAndTheVerdict) {
    for (const VerdictCase& c : verdict_cases) {
        SCOPED_TRACE(c.what);
        const auto g = group_of(c.people);
        const CrossTable t = cross_winners(*g, rank_group(*g));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(t.winner[i][j], c.winner[size_t(i)][size_t(j)]) << i << "," << j;
        EXPECT_EQ(t.verdict, c.verdict);
        // Only cy's (1,1) on ann's or bob's ratings ties.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(t.tied[i][j], c.verdict == Verdict::both && i == 2 && j < 2) << i << "," << j;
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
    EXPECT_EQ(std::make_pair(p[0].low, p[0].high), std::make_pair(-840, 2520));
    EXPECT_EQ(p[1].criterion, 1);
    const GroupRanking r = rank_group(*g);
    RatingSpread s[MAX_OBJECTS * MAX_CRITERIA];
    // X's and Y's A and B each differ by one step (5 or 4, 1 or 2); Z
    // agrees. None alone moves the group's first from Y. B's priority
    // (6300) outweighs A's (2940); equal weights keep the group's order:
    // Y before X.
    ASSERT_EQ(rating_spreads(*g, r, s), 4);
    EXPECT_EQ(std::make_pair(s[0].object, s[0].criterion), std::make_pair(Y, 1));
    EXPECT_EQ(std::make_pair(s[1].object, s[1].criterion), std::make_pair(X, 1));
    EXPECT_EQ(std::make_pair(s[2].object, s[2].criterion), std::make_pair(Y, 0));
    EXPECT_EQ(s[0].weight, 6300);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s[i].decisive) << i;
}

// Alone, a member's group ranking is the ranking rank prints: the same
// scores in the same order, scaled so that the largest priority is 9, and
// the same objects at each score. Objects of equal score are a tie, which
// the program lists in file order and the group by name.
TEST(Group, OneMemberAloneRanksAsTheProgramDoes) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        Person p{"solo", {}, {}};
        const int c = 1 + int(random() % MAX_CRITERIA), n = 1 + int(random() % MAX_OBJECTS);
        int largest = 0;
        for (int k = 0; k < c; ++k) {
            const int w = int(random() % 9 + 1) * (random() % 2 ? 1 : -1);
            largest = std::max(largest, std::abs(w));
            p.criteria.push_back({std::string(1, char('A' + k)), w});
        }
        for (int o = 0; o < n; ++o) {
            std::vector<int> ratings;
            for (int k = 0; k < c; ++k) ratings.push_back(int(random() % (trial % 2 ? 2 : 5)) + 1);  // ties often
            p.objects.push_back({numbered('o', size_t(o)), ratings});
        }
        const auto g = group_of({p});
        const GroupRanking r = rank_group(*g);
        build(p);
        score_and_sort();
        std::multiset<std::string> group_level, program_level;
        for (int q = 0; q < n; ++q) {
            const int o = r.order[q];
            EXPECT_EQ(r.score_sum[o], int64_t(object_score(objects[q])) * SCALED_TOP / largest) << trial;
            int higher = 0;
            bool tied = false;
            for (int other = 0; other < n; ++other) {
                higher += object_score(objects[other]) > object_score(objects[q]);
                tied = tied || (other != q && object_score(objects[other]) == object_score(objects[q]));
            }
            EXPECT_EQ(r.group_rank[o], 1 + higher) << trial;
            EXPECT_EQ(r.group_tied[o], tied) << trial;
            group_level.insert(std::string(g->object[o].name, 50));
            program_level.insert(std::string(objects[q].name, 50));
            if (q + 1 == n || object_score(objects[q + 1]) != object_score(objects[q])) {
                EXPECT_EQ(group_level, program_level) << trial;
                group_level.clear();
                program_level.clear();
            }
        }
    }
}

// A random group: 2 to 6 members, 1 to 4 criteria, 2 to 8 objects, each
// member's file in an order of its own; ratings often equal, so that ties
// come up.
std::vector<Person> random_group(std::mt19937& random) {
    const int members = 2 + int(random() % 5), c = 1 + int(random() % 4), n = 2 + int(random() % 7);
    std::vector<Person> people;
    for (int m = 0; m < members; ++m) {
        Person p{numbered('m', size_t(m)), {}, {}};
        for (int k = 0; k < c; ++k) {
            const int size = 1 + int(random() % 3);  // room to be scaled up to 3 times
            p.criteria.push_back({std::string(1, char('A' + k)), random() % 4 == 0 ? -size : size});
        }
        for (int o = 0; o < n; ++o) {
            std::vector<int> ratings;
            for (int k = 0; k < c; ++k) ratings.push_back(1 + int(random() % 3));
            p.objects.push_back({numbered('o', size_t(o)), ratings});
        }
        // The file's own order of criteria (ratings follow) and objects.
        std::vector<size_t> slots(static_cast<size_t>(c));
        for (size_t k = 0; k < slots.size(); ++k) slots[k] = k;
        std::shuffle(slots.begin(), slots.end(), random);
        Person shuffled{p.name, {}, {}};
        for (size_t k : slots) shuffled.criteria.push_back(p.criteria[k]);
        for (auto& [name, ratings] : p.objects) {
            std::vector<int> moved;
            for (size_t k : slots) moved.push_back(ratings[k]);
            shuffled.objects.push_back({name, moved});
        }
        std::shuffle(shuffled.objects.begin(), shuffled.objects.end(), random);
        people.push_back(shuffled);
    }
    return people;
}

// Everything the report draws on, with members renumbered by `member`
// (member m of this group is member[m] of the other).
struct Findings {
    std::unique_ptr<Group> group;
    GroupRanking ranking;
    std::unique_ptr<CrossTable> cross;
    RangedSpace space;
    std::unique_ptr<Consensus> consensus;
};

Findings findings_of(const std::vector<Person>& people) {
    Findings f{group_of(people), {}, std::make_unique<CrossTable>(), {}, nullptr};
    f.ranking = rank_group(*f.group);
    *f.cross = cross_winners(*f.group, f.ranking);
    f.space = group_space(*f.group, f.ranking, 0);
    f.consensus = std::make_unique<Consensus>(consensus_of(*f.group, f.ranking));
    return f;
}

void expect_same_findings(const Findings& a, const Findings& b, const std::vector<int>& member) {
    const Group& g = *a.group;
    const auto same = [](const auto* x, const auto* y, int count) {
        return std::equal(x, x + count, y);
    };
    EXPECT_TRUE(same(a.ranking.order, b.ranking.order, g.objects));
    EXPECT_TRUE(same(a.ranking.score, b.ranking.score, g.objects));
    EXPECT_TRUE(same(a.ranking.group_rank, b.ranking.group_rank, g.objects));
    EXPECT_TRUE(same(a.ranking.group_tied, b.ranking.group_tied, g.objects));
    EXPECT_TRUE(same(a.ranking.score_sum, b.ranking.score_sum, g.objects));
    EXPECT_TRUE(same(a.ranking.twice_rank_sum, b.ranking.twice_rank_sum, g.objects));
    for (int m = 0; m < g.members; ++m) {
        const int n = member[size_t(m)];
        EXPECT_EQ(a.ranking.kendall[m], b.ranking.kendall[n]);
        EXPECT_TRUE(same(a.ranking.member_rank[m], b.ranking.member_rank[n], g.objects));
        EXPECT_TRUE(same(a.ranking.member_tied[m], b.ranking.member_tied[n], g.objects));
        EXPECT_EQ(a.cross->winner_without[m], b.cross->winner_without[n]);
        EXPECT_EQ(a.cross->held_by_ratings[m], b.cross->held_by_ratings[n]);
        for (int j = 0; j < g.members; ++j) {
            EXPECT_EQ(a.cross->winner[m][j], b.cross->winner[n][member[size_t(j)]]);
            EXPECT_EQ(a.cross->tied[m][j], b.cross->tied[n][member[size_t(j)]]);
        }
    }
    EXPECT_EQ(a.cross->verdict, b.cross->verdict);
    EXPECT_EQ(a.cross->held, b.cross->held);
    for (int k = 0; k < g.criteria; ++k) {
        EXPECT_EQ(a.space.range[k].low, b.space.range[k].low);
        EXPECT_EQ(a.space.range[k].high, b.space.range[k].high);
        EXPECT_EQ(a.consensus->priority[k], b.consensus->priority[k]);
    }
    for (int p = 0; p < g.objects; ++p) {
        EXPECT_TRUE(same(a.space.rating[p], b.space.rating[p], g.criteria));
        EXPECT_TRUE(same(a.consensus->rating[p], b.consensus->rating[p], g.criteria));
    }
    EXPECT_TRUE(same(a.consensus->order, b.consensus->order, g.objects));
}

// Multiplying one member's priorities by 2 or 3 changes nothing; nor does
// the order of the files, but for the order of the members.
TEST(Group, NeitherALouderMemberNorTheOrderOfTheFilesChangesTheFindings) {
    std::mt19937 random(27);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<Person> people = random_group(random);
        const Findings base = findings_of(people);
        std::vector<int> same_members(people.size());
        for (size_t m = 0; m < people.size(); ++m) same_members[m] = int(m);

        std::vector<Person> louder = people;
        const size_t who = random() % people.size();
        const int times = 2 + int(random() % 2);
        for (auto& [name, weight] : louder[who].criteria) weight *= times;
        expect_same_findings(base, findings_of(louder), same_members);

        std::vector<int> moved_to(people.size());
        std::vector<Person> reordered(people.size());
        std::vector<size_t> order(people.size());
        for (size_t m = 0; m < order.size(); ++m) order[m] = m;
        std::shuffle(order.begin(), order.end(), random);
        for (size_t m = 0; m < order.size(); ++m) {
            reordered[m] = people[order[m]];
            moved_to[order[m]] = int(m);
        }
        expect_same_findings(base, findings_of(reordered), moved_to);
    }
}

// Members who each put the same object first agree, however their
// priorities differ: W rated 5 where a priority is positive and 1 where
// it is negative, every other object between 2 and 4, is first for any
// member's priorities with any member's ratings.
TEST(Group, AUnanimousGroupAgrees) {
    std::mt19937 random(33);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Person> people = random_group(random);
        // Every member gives each criterion the sign the first gives it
        // (files list criteria in orders of their own), so that W leads.
        for (Person& p : people)
            for (auto& [name, weight] : p.criteria)
                for (const auto& [first_name, first_weight] : people[0].criteria)
                    if (first_name == name) weight = (first_weight > 0 ? 1 : -1) * std::abs(weight);
        for (Person& p : people) {
            for (auto& [name, ratings] : p.objects)
                for (int& r : ratings) r = 2 + int(random() % 3);
            std::vector<int> best;
            for (const auto& [name, weight] : p.criteria) best.push_back(weight > 0 ? 5 : 1);
            p.objects.push_back({"W", best});
        }
        const Findings f = findings_of(people);
        EXPECT_EQ(f.cross->verdict, Verdict::agree);
        EXPECT_EQ(f.cross->held, f.cross->pairings);
        EXPECT_EQ(std::string(f.group->object[f.ranking.order[0]].name, 1), "W");
        EXPECT_FALSE(f.ranking.group_tied[f.ranking.order[0]]);
    }
}

struct MatchCase {
    const char* what;
    Person second;
    std::vector<std::string> problems;  // every one, in order
};

const Person FIRST{"ann", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}}};

const MatchCase match_cases[] = {
    {"a criterion missing",
     {"bob", {{"Price", -3}}, {{"Alpha", {4}}, {"Bravo", {2}}}},
     {"'bob.ss' has no criterion \"Quality\", which 'ann.ss' has"}},
    {"a criterion more",
     {"bob", {{"Price", -3}, {"Quality", 5}, {"Looks", 1}}, {{"Alpha", {4, 3, 1}}, {"Bravo", {2, 4, 1}}}},
     {"'bob.ss' has the criterion \"Looks\", which 'ann.ss' does not"}},
    {"an object renamed, with the near name both ways",
     {"bob", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo!", {2, 4}}}},
     {"'bob.ss' has no object \"Bravo\", which 'ann.ss' has; did you mean \"Bravo!\"?",
      "'bob.ss' has the object \"Bravo!\", which 'ann.ss' does not; did you mean \"Bravo\"?"}},
    {"a name used twice",
     {"bob", {{"Price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}, {"Alpha", {1, 1}}}},
     {"'bob.ss' names two objects \"Alpha\"; rename one so that each object has a name of its own"}},
    {"a name with a glyph", {"bob", {{"Price", -3}, {"Qualit\x82", 5}}, {{"Alpha", {4, 3}}, {"Bravo", {2, 4}}}},
     {"'bob.ss' has no criterion \"Quality\", which 'ann.ss' has; did you mean \"Qualit\u00e9\"?",
      "'bob.ss' has the criterion \"Qualit\u00e9\", which 'ann.ss' does not; did you mean \"Quality\"?"}},
    {"the case alone differs, and a name far from any",
     {"bob", {{"price", -3}, {"Quality", 5}}, {{"Alpha", {4, 3}}, {"Zulu", {2, 4}}}},
     {"'bob.ss' has no criterion \"Price\", which 'ann.ss' has; did you mean \"price\"?",
      "'bob.ss' has the criterion \"price\", which 'ann.ss' does not; did you mean \"Price\"?",
      "'bob.ss' has no object \"Bravo\", which 'ann.ss' has",
      "'bob.ss' has the object \"Zulu\", which 'ann.ss' does not"}},
};

TEST(Group, MatchingRefusesWhatDiffersAllAtOnce) {
    for (const MatchCase& c : match_cases) {
        SCOPED_TRACE(c.what);
        MemberTables members[2] = {member_of(FIRST), member_of(c.second)};
        auto g = std::make_unique<Group>();
        std::vector<std::string> problems;
        EXPECT_FALSE(match_members(members, 2, *g, problems));
        EXPECT_EQ(problems, c.problems);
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
    std::vector<std::string> problems;
    ASSERT_TRUE(match_members(members, 2, *g, problems)) << ::testing::PrintToString(problems);
    // In the first file's order: Price, Quality; Alpha, Bravo.
    EXPECT_EQ(g->priority[1][0], -1);
    EXPECT_EQ(g->priority[1][1], 7);
    EXPECT_EQ(std::vector<int>(g->rating[1][0], g->rating[1][0] + 2), (std::vector<int>{3, 2}));
    EXPECT_EQ(std::vector<int>(g->rating[1][1], g->rating[1][1] + 2), (std::vector<int>{1, 5}));
}

// The space the plain way, from the members' priorities as typed, each
// member's scaled so that the largest is 9: every nonzero integer from
// the lowest rounded down to the highest rounded up, widened, kept within
// 1 to 9 in magnitude and to the members' sign when they agree on it.
RangedSpace plain_space(const Group& g, const GroupRanking& r, int within) {
    RangedSpace s{};
    s.criteria = g.criteria;
    s.objects = g.objects;
    for (int k = 0; k < g.criteria; ++k) {
        std::vector<double> given;
        for (int m = 0; m < g.members; ++m) {
            int largest = 0;
            for (int c = 0; c < g.criteria; ++c) largest = std::max(largest, std::abs(g.priority[m][c]));
            given.push_back(9.0 * g.priority[m][k] / largest);
        }
        const int low = int(std::floor(*std::min_element(given.begin(), given.end()) + 1e-9));
        const int high = int(std::ceil(*std::max_element(given.begin(), given.end()) - 1e-9));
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

// Three members; A and B at +1 for all (+9 scaled). X: A 3,4,4 and B
// 3,4,4 (sums 11 and 11, means 3.67, rounded 4 and 4: 8). Y: A 4,4,5 and B
// 3,3,4 (sums 13 and 10: 23 against 22, means 4.33 and 3.33, rounded 4 and
// 3: 7). The group puts Y above X; the nearest rounding would put X above
// Y.
std::vector<Person> rounding_group() {
    const auto p = [](const std::string& name, int xa, int xb, int ya, int yb) {
        return Person{name, {{"A", 1}, {"B", 1}}, {{"X", {xa, xb}}, {"Y", {ya, yb}}, {"Z", {1, 1}}}};
    };
    return {p("ann", 3, 3, 4, 3), p("bob", 4, 4, 4, 3), p("cy", 4, 4, 5, 4)};
}

TEST(Group, ConsensusRoundsEachPriorityAndRating) {
    // Scaled priorities: A +9, +4.5, -3 (mean 3.5: +4); B +4.5, +9, +9
    // (7.5: +8).
    const auto g = group_of(worked_group());
    const GroupRanking r = rank_group(*g);
    const Consensus c = consensus_of(*g, r);
    EXPECT_EQ(c.priority[0], 4);
    EXPECT_EQ(c.priority[1], 8);
    // X: A 5,5,4 (4.67: 5), B 1,1,2 (1.33: 1).
    EXPECT_EQ(c.rating[X][0], 5);
    EXPECT_EQ(c.rating[X][1], 1);
    EXPECT_EQ(c.moved, 0);
    struct Rounding {
        std::vector<int> given;
        int priority;
    };
    // Half away from 0, and a mean that rounds to 0 takes the sign most
    // give. A second criterion at +9 keeps each member's A as typed.
    for (const Rounding& t : std::vector<Rounding>{{{-2, -3}, -3}, {{2, 3}, 3}, {{1, -1}, 1}, {{-1, -1, 1}, -1},
                                                   {{-9, -9}, -9}, {{2, -1, -1, -1}, -1}, {{3, -1, -1}, 1}}) {
        std::vector<Person> people;
        for (const int w : t.given)
            people.push_back(Person{numbered('p', people.size()), {{"A", w}, {"B", 9}}, {{"X", {3, 3}}}});
        const auto h = group_of(people);
        EXPECT_EQ(consensus_of(*h, rank_group(*h)).priority[0], t.priority) << ::testing::PrintToString(t.given);
    }
    struct RatingRounding {
        std::vector<int> given;
        int rating;
    };
    // Half up: 3.5 is 4, never 3.
    for (const RatingRounding& t : std::vector<RatingRounding>{
             {{3, 4}, 4}, {{1, 2}, 2}, {{4, 5}, 5}, {{3, 3, 4}, 3}, {{3, 4, 4}, 4}, {{1, 2, 2, 1}, 2}, {{5, 5}, 5}}) {
        std::vector<Person> people;
        for (const int rating : t.given) people.push_back(Person{numbered('p', people.size()), {{"A", 5}}, {{"X", {rating}}}});
        const auto h = group_of(people);
        EXPECT_EQ(consensus_of(*h, rank_group(*h)).rating[0][0], t.rating) << ::testing::PrintToString(t.given);
    }
}

TEST(Group, ConsensusFileLoadsInSiftsortAndRanksAsReported) {
    TempDir dir;
    for (const bool swaps : {false, true}) {
        SCOPED_TRACE(swaps ? "the nearest rounding would swap the first two" : "rounding keeps the ranking");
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
            // Y's B rounds up to 4 instead of down to 3: X and Y both 8
            // steps of 9, and Y, listed first, stays first.
            EXPECT_EQ(reported, (std::vector<std::string>{"Y", "X", "Z"}));
            EXPECT_EQ(doc["consensus"]["swapped"], json::array());
            EXPECT_EQ(doc["consensus"]["ties_made"], 1);
            EXPECT_EQ(doc["consensus"]["moved"], 1);
            const std::string sentence = doc["consensus"]["sentence"];
            EXPECT_NE(sentence.find("To keep Y first as the group has it, 1 value is rounded"), std::string::npos)
                << sentence;
            EXPECT_NE(sentence.find("it scores 1 pair of objects the same"), std::string::npos) << sentence;
            EXPECT_EQ(criteria[0].weight, 9);
            EXPECT_EQ(std::vector<int>(objects[0].rating, objects[0].rating + 2), (std::vector<int>{4, 4}));
            EXPECT_EQ(std::vector<int>(objects[1].rating, objects[1].rating + 2), (std::vector<int>{4, 4}));
        } else {
            EXPECT_EQ(reported, (std::vector<std::string>{"Y", "Z", "X"}));
        }
    }
}

// "group" and the people's files, saved in `dir`.
std::vector<std::string> group_command(const TempDir& dir, const std::vector<Person>& people) {
    std::vector<std::string> args{"group"};
    for (const Person& p : people) {
        build(p);
        args.push_back(save_tables(dir, p.name + ".ss"));
    }
    return args;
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
    std::vector<std::string> args = group_command(dir, worked_group());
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
    // Y: 99960 / (3 x 3 x 280) = 39.67; the members' scores 31080 / (3 x
    // 280) = 37.00; ranks 3, 1, 1.
    EXPECT_NE(run.out.find("  1     Y             39.67       37.00       1.67\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  A: ann +9 (typed +2), bob +4.5 (typed +1), cy -3 (typed -1); 11 steps apart,\n"
                           "    and they differ in sign"),
              std::string::npos)
        << run.out;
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
    // Every setting: scaled, A -3 to +9 without 0 (12 values), B +4.5 to
    // +9, to whole steps +4 to +9 (6).
    EXPECT_EQ(doc["stability"]["settings"], 72);
}

// Two copies of one file rank as rank ranks it, the mean of equal scores
// being that score.
TEST(GroupCommand, TwoCopiesOfOneFileRankAsRank) {
    TempDir dir;
    build_worked_example();
    const std::string a = save_tables(dir, "a.ss");
    const std::string b = save_tables(dir, "b.ss");
    const json group = json::parse(run_tool_with({"group", a, b, "--copies", "--format", "json"}).out);
    const json rank = json::parse(run_tool_with({"rank", a, "--format", "json"}).out);
    ASSERT_EQ(group["ranking"].size(), rank["objects"].size());
    for (size_t p = 0; p < rank["objects"].size(); ++p) {
        EXPECT_EQ(group["ranking"][p]["name"], rank["objects"][p]["name"]);
        // Scaled so that the largest priority, Quality's +5, is 9.
        EXPECT_DOUBLE_EQ(group["ranking"][p]["mean_score"].get<double>(),
                         rank["objects"][p]["score"].get<double>() * 9 / 5);
        EXPECT_EQ(group["ranking"][p]["rank"], rank["objects"][p]["rank"]);
    }
    EXPECT_EQ(group["winners"]["verdict"], "agree");
}

TEST(GroupCommand, EveryFormatCarriesTheSameRanking) {
    TempDir dir;
    std::vector<std::string> args = group_command(dir, worked_group());
    args.insert(args.end(), {"--format", ""});
    args.back() = "csv";
    const ToolRun csv = run_tool_with(args);
    ASSERT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
              "Section,Member,Other member,Object,Other object,Criterion,Rank,Value,Mean rank,Low,High,Settings,Share,"
              "Mean score");
    EXPECT_NE(csv.out.find("group,,,\"Y\",,,1,39.67,1.67,,,,,37.00\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("winner,\"ann\",\"cy\",\"X\""), std::string::npos);
    EXPECT_NE(csv.out.find("verdict,,,,,,,what_matters,"), std::string::npos);
    args.back() = "markdown";
    const ToolRun md = run_tool_with(args);
    ASSERT_EQ(md.status, 0);
    const size_t table = md.out.find("| Rank");
    ASSERT_NE(table, std::string::npos);
    EXPECT_EQ(md.out.substr(table, md.out.find("| 2") - table),
              "| Rank | Object | Group score | Mean score | Mean rank |\n|---|---|---:|---:|---:|\n"
              "| 1 | Y | 39.67 | 37.00 | 1.67 |\n");
}

// Ten rating disagreements are listed, the rest counted: the text, the
// Markdown and the page, with 9 to 12 of them.
TEST(GroupCommand, RatingDisagreementsListTenAndCountTheRest) {
    for (const int differ : {9, 10, 11, 12}) {
        SCOPED_TRACE(differ);
        TempDir dir;
        std::vector<std::string> files;
        for (const char* name : {"ann", "bob"}) {
            clear_tables();
            add_criterion("A", name[0] == 'a' ? 5 : 3);
            for (int o = 0; o < 12; ++o) add_object(numbered('o', size_t(o + 10)), {o < differ && name[0] == 'b' ? 3 : 2});
            files.push_back(save_tables(dir, std::string(name) + ".ss"));
        }
        const std::string more = differ > 10 ? "And " + std::to_string(differ - 10) +
                                                   (differ == 11 ? " more pair of" : " more pairs of")
                                             : "";
        const auto listed = [](const std::string& text, const std::string& mark) {
            int count = 0;
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) ++count;
            return count;
        };
        for (const char* format : {"text", "markdown"}) {
            SCOPED_TRACE(format);
            const ToolRun run = run_tool_with({"group", files[0], files[1], "--format", format});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(listed(run.out, "(1 step apart, group"), std::min(differ, 10)) << run.out;
            EXPECT_EQ(listed(run.out, "And "), differ > 10 ? 1 : 0);
            if (differ > 10) {
                EXPECT_NE(run.out.find(more), std::string::npos) << run.out;
            }
        }
        const ToolRun page = run_tool_with({"report", files[0], files[1]});
        ASSERT_EQ(page.status, 0) << page.err;
        const size_t table = page.out.find("id=\"rating-table\"");
        const std::string rows = page.out.substr(table, page.out.find("</table>", table) - table);
        EXPECT_EQ(listed(rows, "<tr><td>"), std::min(differ, 10));
        EXPECT_EQ(page.out.find(more) != std::string::npos && !more.empty(), differ > 10);
    }
}

// The CSV's shares are the settings' counts over all settings, to four
// places; --first counts the same first places as the full table.
TEST(GroupCommand, SharesAndTheFirstPlaceAloneAgreeWithTheCounts) {
    TempDir dir;
    std::vector<std::string> args = group_command(dir, worked_group());
    std::vector<std::string> csv_args = args;
    csv_args.insert(csv_args.end(), {"--format", "csv"});
    const ToolRun csv = run_tool_with(csv_args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::pair<uint64_t, std::string>> shares;
    uint64_t settings = 0;
    for (size_t at = csv.out.find("\r\nstability,"); at != std::string::npos; at = csv.out.find("\r\nstability,", at + 2)) {
        const std::string line = csv.out.substr(at + 2, csv.out.find("\r\n", at + 2) - at - 2);
        std::vector<std::string> fields;
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            fields.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        ASSERT_GE(fields.size(), 13u) << line;
        shares.push_back({std::stoull(fields[11]), fields[12]});
        if (fields[6] == "1") settings += std::stoull(fields[11]);
    }
    ASSERT_EQ(shares.size(), 9u);
    EXPECT_EQ(settings, 72u);
    for (const auto& [count, share] : shares) {
        char want[32];
        std::snprintf(want, sizeof want, "%.4f", 100.0 * double(count) / double(settings));
        EXPECT_EQ(share, want) << count;
    }
    std::vector<std::string> json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const json full = json::parse(run_tool_with(json_args).out);
    json_args.push_back("--first");
    const json first = json::parse(run_tool_with(json_args).out);
    EXPECT_FALSE(full["stability"]["first_only"].get<bool>());
    EXPECT_TRUE(first["stability"]["first_only"].get<bool>());
    ASSERT_EQ(first["stability"]["objects"].size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(first["stability"]["objects"][p]["rank_settings"][0], full["stability"]["objects"][p]["rank_settings"][0]);
        EXPECT_EQ(first["stability"]["objects"][p]["rank_settings"].size(), 1u);
    }
    args.push_back("--first");
    const ToolRun text = run_tool_with(args);
    EXPECT_NE(text.out.find("Only the first place was counted"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Give --full to count it."), std::string::npos) << text.out;
}

}  // namespace

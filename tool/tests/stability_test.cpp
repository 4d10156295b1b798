// The stability command: counts worked out by hand, a cross-check of every
// count against score_and_sort itself run on every setting, the totals of
// a large space, and the command line. Every count is checked on every
// build of the walk this processor runs, and the first place alone
// against the plain count and the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/first_place.h"
#include "tool/analysis/stability.h"
#include "tool/analysis/stability_blocks.h"
#include "tool/tests/stability_reference.h"
#include "tool_fixture.h"

namespace {

using nlohmann::json;

Stability stability_of(int within, int jobs = 1, StabilityKernel kernel = StabilityKernel::best) {
    Stability s;
    EXPECT_TRUE(compute_stability(within, StabilityRun{jobs, nullptr, {}, kernel}, s));
    return s;
}

Stability first_place_of(int within, int jobs) {
    Stability s;
    EXPECT_TRUE(compute_first_place(within, StabilityRun{jobs, nullptr, {}}, s));
    return s;
}

struct HandCase {
    const char* what;
    void (*build)();
    int within;
    uint64_t settings;
    std::vector<std::vector<uint64_t>> count;         // [object now][rank - 1]
    std::vector<std::vector<double>> mean_when_first;  // [object now][criterion]; empty: never first
};

void build_reordered_pair() {
    // The file holds Y before X; X scores more (7 against 5), so the
    // ranking, and every tie, puts X first.
    clear_tables();
    add_criterion("A", 2);
    add_criterion("B", 1);
    add_object("Y", {1, 3});  // a + 3b
    add_object("X", {3, 1});  // 3a + b
}

void build_three_level() {
    clear_tables();
    add_criterion("A", 2);
    add_criterion("B", -1);
    add_object("X", {1, 1});  // a - m
    add_object("Y", {2, 3});  // 2a - 3m
    add_object("Z", {3, 5});  // 3a - 5m; all three score 1 as typed
}

const HandCase hand_cases[] = {
    // A in 1..3, B in 1..2. (a, b): X, Y
    //   (1,1) 4, 4 tie: X   (2,1) 7, 5: X   (3,1) 10, 6: X
    //   (1,2) 5, 7: Y       (2,2) 8, 8 tie: X   (3,2) 11, 9: X
    // X first with a = 1, 2, 3, 2, 3 and b = 1, 1, 1, 2, 2.
    {"two objects, ties broken by the ranking, not the file",
     build_reordered_pair,
     1,
     6,
     {{5, 1}, {1, 5}},
     {{11.0 / 5, 7.0 / 5}, {1, 2}}},
    // A in 1..3, B in -1..-2 (m its magnitude). (a, m): X, Y, Z
    //   (1,1) 0, -1, -2: X Y Z   (2,1) 1, 1, 1 tie: X Y Z   (3,1) 2, 3, 4: Z Y X
    //   (1,2) -1, -4, -7: X Y Z  (2,2) 0, -2, -4: X Y Z     (3,2) 1, 0, -1: X Y Z
    // X first with a = 1, 2, 1, 2, 3 and B = -1, -1, -2, -2, -2.
    {"three objects, a three-way tie and scores of 0",
     build_three_level,
     1,
     6,
     {{5, 0, 1}, {0, 6, 0}, {1, 0, 5}},
     {{9.0 / 5, -8.0 / 5}, {}, {3, -1}}},
    // Nothing moves: the ranking as typed, once.
    {"within 0", build_three_level, 0, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{2, -1}, {}, {}}},
    // B may not pass 0: magnitudes 1..3 only, A 1..4. X = a - m ... as
    // above; Z leads only where 3a - 5m beats a - m, that is a > 2m:
    // (3,1) and (4,1); Y never leads (it would need a > 2m and beat Z).
    {"a range cut at 1 and 9", build_three_level, 2, 12, {{10, 0, 2}, {0, 12, 0}, {2, 0, 10}},
     {{(1 + 2 + 1 + 2 + 3 + 4 + 1 + 2 + 3 + 4) / 10.0, (-1 - 1 - 2 - 2 - 2 - 2 - 3 - 3 - 3 - 3) / 10.0},
      {},
      {3.5, -1}}},
};

TEST(Stability, CountsWorkedOutByHand) {
    for (const auto& c : hand_cases) {
        c.build();
        score_and_sort();
        for (const StabilityKernel kernel : stability_kernels())
        for (const int jobs : {1, 3}) {
            const Stability s = stability_of(c.within, jobs, kernel);
            const Stability first = first_place_of(c.within, jobs);
            ASSERT_EQ(s.settings, c.settings) << c.what;
            const int n = int(c.count.size());
            ASSERT_EQ(s.objects, n) << c.what;
            for (int p = 0; p < n; ++p) {
                for (int r = 0; r < n; ++r)
                    EXPECT_EQ(s.count[p][r], c.count[p][r])
                        << c.what << ", " << kernel_name(kernel) << ": object " << p << " rank " << r + 1;
                EXPECT_EQ(first.count[p][0], c.count[p][0]) << c.what << ", first place alone: object " << p;
                for (int k = 0; k < s.criteria; ++k)
                    EXPECT_EQ(first.first_priority_sum[p][k], s.first_priority_sum[p][k]) << c.what;
                const auto& mean = c.mean_when_first[p];
                if (mean.empty()) {
                    EXPECT_EQ(s.count[p][0], 0u) << c.what;
                    continue;
                }
                for (size_t k = 0; k < mean.size(); ++k)
                    EXPECT_DOUBLE_EQ(double(s.first_priority_sum[p][k]) / double(s.count[p][0]), mean[k])
                        << c.what << ": object " << p << " criterion " << k;
            }
        }
    }
}

// `what` and `number` name the case in a failure.
// A first-place count leaves the ranks past the first unchecked.
void expect_same_counts(const Stability& s, const Reference& ref, const std::string& what, int number) {
    ASSERT_EQ(s.settings, ref.settings) << what << number;
    for (int p = 0; p < s.objects; ++p) {
        for (int r = 0; r < (s.first_only ? 1 : s.objects); ++r)
            ASSERT_EQ(s.count[p][r], ref.count[p][r]) << what << number << " " << p << " " << r;
        for (int k = 0; k < s.criteria; ++k)
            ASSERT_EQ(s.first_priority_sum[p][k], ref.first_sum[p][k]) << what << number << " " << p << " " << k;
    }
}

std::string numbered_name(char letter, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%d", letter, number);
    return name;
}

void build_random(std::mt19937& random, int c, int n, int ties) {
    clear_tables();
    for (int k = 0; k < c; ++k) {
        int w = int(random() % 9) + 1;
        add_criterion(numbered_name('C', k), random() % 2 ? w : -w);
    }
    // Few distinct rating rows make equal scores common.
    std::vector<std::vector<int>> rows;
    for (int j = 0; j < n; ++j) {
        std::vector<int> ratings;
        if (!rows.empty() && int(random() % 4) < ties) {
            ratings = rows[random() % rows.size()];
        } else {
            for (int k = 0; k < c; ++k) ratings.push_back(int(random() % 5) + 1);
        }
        rows.push_back(ratings);
        add_object(numbered_name('O', j), ratings);
    }
    // The file order is not the ranking.
    score_and_sort();
}

TEST(Stability, EveryCountAgreesWithTheProgramsOwnSort) {
    std::mt19937 random(20260);
    for (int trial = 0; trial < 300; ++trial) {
        const int c = 1 + int(random() % 4);
        const int n = 1 + int(random() % 7);
        // Every distance, so that the digits settled whole take every
        // length from 1 to 9.
        const int within = int(random() % (MAX_WITHIN + 1));
        build_random(random, c, n, trial % 3);
        const Reference ref = count_by_sorting(within);
        for (const StabilityKernel kernel : stability_kernels()) {
            const std::string name = kernel_name(kernel);
            expect_same_counts(stability_of(within, 1, kernel), ref, name + ", one thread, trial ", trial);
            expect_same_counts(stability_of(within, 4, kernel), ref, name + ", four threads, trial ", trial);
        }
        expect_same_counts(first_place_of(within, 1), ref, "first place, one thread, trial ", trial);
        expect_same_counts(first_place_of(within, 4), ref, "first place, four threads, trial ", trial);
    }
}

// Score differences of 128 and more, beyond a byte: a dominant object
// (every rating 5) against weak ones, high priorities, and a middle object
// so that the differences of the second digit's values go past the clamp
// both ways.
void build_dominant(std::mt19937& random, int c, int n) {
    clear_tables();
    for (int k = 0; k < c; ++k) add_criterion(numbered_name('C', k), int(7 + random() % 3) * (k == c - 1 ? -1 : 1));
    for (int j = 0; j < n; ++j) {
        std::vector<int> ratings;
        for (int k = 0; k < c; ++k) {
            const bool low_is_good = k == c - 1;
            const int strong = low_is_good ? 1 : 5, weak = low_is_good ? 5 : 1;
            ratings.push_back(j == 0 ? strong : j % 3 == 0 ? 3 : int(random() % 2) ? weak : int(random() % 5) + 1);
        }
        add_object(numbered_name('O', j), ratings);
    }
    score_and_sort();
}

TEST(Stability, ADominantObjectLeadsEverySetting) {
    std::mt19937 random(128);
    for (int trial = 0; trial < 12; ++trial) {
        const int c = 4 + trial % 2, n = 6 + trial % 7, within = 1 + trial % 3;
        build_dominant(random, c, n);
        const Reference ref = count_by_sorting(within);
        ASSERT_EQ(ref.count[0][0], ref.settings) << "the dominant object leads throughout, trial " << trial;
        for (const StabilityKernel kernel : stability_kernels())
            expect_same_counts(stability_of(within, 2, kernel), ref, std::string(kernel_name(kernel)) + ", trial ",
                               trial);
        expect_same_counts(first_place_of(within, 2), ref, "first place, trial ", trial);
    }
}

TEST(Stability, LargeSetsAgreeWithTheProgramsOwnSort) {
    // Ten criteria, 17 to 20 objects: two vectors of keys, every digit.
    // Then three or four criteria at every distance, so that with a full
    // set of objects the fastest digits take every length, and the rows
    // that hold several of its values side by side are all full.
    struct Case {
        int criteria, objects, within;
    };
    const Case cases[] = {{MAX_CRITERIA, 16, 1}, {MAX_CRITERIA, 17, 1}, {MAX_CRITERIA, 20, 1}, {3, 20, 2},
                          {3, 19, 3},            {4, 20, 4},            {3, 20, 6},            {3, 18, 8}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        build_random(random, c.criteria, c.objects, 1);
        const Reference ref = count_by_sorting(c.within);
        const std::string what = std::to_string(c.objects) + " objects within " + std::to_string(c.within) + ", ";
        for (const StabilityKernel kernel : stability_kernels())
            expect_same_counts(stability_of(c.within, 3, kernel), ref, what + kernel_name(kernel) + ", criteria: ",
                               c.criteria);
        expect_same_counts(first_place_of(c.within, 3), ref, what + "first place, criteria: ", c.criteria);
    }
}

TEST(Stability, EveryRankAndEveryObjectAddsUpToTheSettings) {
    std::mt19937 random(99);
    build_random(random, MAX_CRITERIA, MAX_OBJECTS, 1);
    // Priorities of 3 to 7 in size: five values each within 2 steps.
    for (int k = 0; k < MAX_CRITERIA; ++k) criteria[k].weight = int8_t(criteria[k].weight % 5 + (criteria[k].weight < 0 ? -3 : 3));
    score_and_sort();
    const Stability first = first_place_of(2, 8);
    for (const StabilityKernel kernel : stability_kernels()) {
        const Stability s = stability_of(2, 8, kernel);
        EXPECT_EQ(s.settings, 9765625u);
        for (int i = 0; i < MAX_OBJECTS; ++i) {
            uint64_t by_object = 0, by_rank = 0;
            for (int j = 0; j < MAX_OBJECTS; ++j) {
                by_object += s.count[i][j];
                by_rank += s.count[j][i];
            }
            EXPECT_EQ(by_object, s.settings) << kernel_name(kernel) << ", object " << i;
            EXPECT_EQ(by_rank, s.settings) << kernel_name(kernel) << ", rank " << i + 1;
            // The first place alone agrees with the walk's first column.
            EXPECT_EQ(first.count[i][0], s.count[i][0]) << kernel_name(kernel) << ", object " << i;
        }
    }
}

// Counts spread over processes: the shares of one split, each counted
// apart, add up to the count made at once, for the walk and the first
// place alike; with shares in step, not one chunk or part is counted twice
// or left out. Five shares of a split for five: more chunks than shares,
// and a last share with fewer.
TEST(Stability, SharesOfTheSpaceAddUpToTheWhole) {
    std::mt19937 random(31);
    build_random(random, 6, 9, 2);
    for (const int within : {1, 8}) {
        for (const bool first : {false, true}) {
            Stability whole, sum{};
            const StabilityRun at_once{1, nullptr, {}};
            ASSERT_TRUE(first ? compute_first_place(within, at_once, whole) : compute_stability(within, at_once, whole));
            constexpr int SHARES = 5;
            for (int share = 0; share < SHARES; ++share) {
                StabilityRun run{SHARES, nullptr, {}};
                run.share = share;
                run.shares = SHARES;
                Stability part;
                ASSERT_TRUE(first ? compute_first_place(within, run, part) : compute_stability(within, run, part));
                for (int p = 0; p < MAX_OBJECTS; ++p) {
                    for (int r = 0; r < MAX_OBJECTS; ++r) sum.count[p][r] += part.count[p][r];
                    for (int k = 0; k < MAX_CRITERIA; ++k) sum.first_priority_sum[p][k] += part.first_priority_sum[p][k];
                }
            }
            const std::string what = std::string(first ? "first place" : "walk") + " within " + std::to_string(within);
            for (int p = 0; p < whole.objects; ++p) {
                for (int r = 0; r < whole.objects; ++r) EXPECT_EQ(sum.count[p][r], whole.count[p][r]) << what << ", object " << p;
                for (int k = 0; k < whole.criteria; ++k)
                    EXPECT_EQ(sum.first_priority_sum[p][k], whole.first_priority_sum[p][k]) << what << ", object " << p;
            }
        }
    }
}

// An order that no setting changes, over a space whose chunks hold far
// more than 65535 settings each on two threads: every pair of objects keeps
// its ranks, so one cell of the walk's counts takes a third of each chunk.
TEST(Stability, CountsPastSixteenBitsInOneChunk) {
    clear_tables();
    for (int k = 0; k < 8; ++k) add_criterion(numbered_name('C', k), 5);
    for (int j = 0; j < 5; ++j) add_object(numbered_name('O', j), std::vector<int>(8, 5 - j));
    score_and_sort();
    for (const StabilityKernel kernel : stability_kernels()) {
        const Stability s = stability_of(8, 2, kernel);
        ASSERT_EQ(s.settings, 43046721u);  // 9^8
        for (int i = 0; i < 5; ++i)
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(s.count[i][r], i == r ? s.settings : 0)
                    << kernel_name(kernel) << ", object " << i << " rank " << r + 1;
    }
}

// The same with one value of the fastest digit: ratings spread over 125
// (a group's sums) cut digits 0 and 1 to pieces of one value, so every
// add of a chunk goes to one copy of the counts, and with an order that
// never changes, to one cell. 32 chunks of 9^6 settings each.
TEST(Stability, CountsPastSixteenBitsInOneCellOfOneCopy) {
    RangedSpace space{};
    space.criteria = MAX_CRITERIA;
    space.objects = 2;
    const int lengths[MAX_CRITERIA] = {1, 1, 9, 9, 9, 9, 9, 9, 8, 4};
    for (int k = 0; k < MAX_CRITERIA; ++k) {
        space.range[k] = SignedRange{1, lengths[k]};
        space.rating[0][k] = 300;
        space.rating[1][k] = 0;
    }
    for (const StabilityKernel kernel : stability_kernels()) {
        if (is_block_kernel(kernel)) continue;  // the walk's counts alone have 16-bit cells
        Stability s;
        ASSERT_TRUE(compute_ranged_stability(space, StabilityRun{1, nullptr, {}, kernel}, s));
        ASSERT_EQ(s.settings, 17006112u);  // 9^6 x 8 x 4
        // The shape the test needs: one setting a pass, 531441 a chunk.
        ASSERT_EQ(s.walk.passes, s.settings) << kernel_name(kernel);
        ASSERT_EQ(s.walk.chunks, 32u) << kernel_name(kernel);
        for (int i = 0; i < 2; ++i)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(s.count[i][r], i == r ? s.settings : 0)
                    << kernel_name(kernel) << ", object " << i << " rank " << r + 1;
    }
}

TEST(Stability, StopFlagEndsTheRun) {
    std::mt19937 random(5);
    build_random(random, MAX_CRITERIA, MAX_OBJECTS, 0);
    std::atomic<bool> stop{true};
    Stability s;
    for (const StabilityKernel kernel : stability_kernels())
        EXPECT_FALSE(compute_stability(8, StabilityRun{2, &stop, {}, kernel}, s)) << kernel_name(kernel);
    EXPECT_FALSE(compute_first_place(8, StabilityRun{2, &stop, {}}, s));
}

// Every count's threads go through run_threads: each part of the work runs
// once, and the progress hears of the settings done while the work still
// runs, not only once it has ended (a long first place used to be silent
// until its end). Each thread waits, at most ten seconds, to be told of.
TEST(Stability, ThreadsAreToldOfWhileTheyRun) {
    constexpr int THREADS = 3;
    std::atomic<uint64_t> done{0};
    std::atomic<int> ended{0}, runs[THREADS] = {};
    std::atomic<bool> told_while_running{false};
    const StabilityRun run{THREADS, nullptr, [&](uint64_t settings) {
                               if (settings == THREADS && ended < THREADS) told_while_running = true;
                           }};
    run_threads(THREADS, run, done, [&](int thread) {
        ++runs[thread];
        ++done;
        for (int i = 0; i < 1000 && !told_while_running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++ended;
    });
    EXPECT_TRUE(told_while_running);
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(1, runs[t].load()) << "thread " << t;
}

// The first place of a box given range by range, by trying every setting.
FirstPlace first_by_trying(const SettingSpace& space) {
    FirstPlace f;
    int w[MAX_CRITERIA];
    for (int k = 0; k < space.criteria; ++k) w[k] = space.low[k] == 0 ? 1 : space.low[k];
    for (;;) {
        int best = 0;
        int64_t best_score = 0;
        for (int p = 0; p < space.objects; ++p) {
            int64_t score = 0;
            for (int k = 0; k < space.criteria; ++k) score += int64_t(space.rating[p][k]) * w[k];
            if (p == 0 || score > best_score) best = p, best_score = score;
        }
        ++f.settings;
        ++f.first[best];
        for (int k = 0; k < space.criteria; ++k) f.priority_sum[best][k] += w[k];
        int k = 0;
        for (; k < space.criteria && w[k] == space.high[k]; ++k) w[k] = space.low[k] == 0 ? 1 : space.low[k];
        if (k == space.criteria) break;
        w[k] += w[k] == -1 ? 2 : 1;  // 0 is no priority
    }
    return f;
}

TEST(FirstPlace, RangesAcrossZeroAndSummedRatings) {
    // A group's space: each range may cross 0 (which it skips), ratings
    // are sums of up to 64 members' ratings, ties come from copied rows.
    std::mt19937 random(64);
    for (int trial = 0; trial < 200; ++trial) {
        SettingSpace space;
        space.criteria = 1 + int(random() % 4);
        space.objects = 1 + int(random() % 8);
        const int members = trial % 2 ? 1 : 1 + int(random() % 64);
        for (int k = 0; k < space.criteria; ++k) {
            const int a = int(random() % 19) - 9, b = int(random() % 19) - 9;
            space.low[k] = std::min(a, b) == 0 ? 1 : std::min(a, b);
            space.high[k] = std::max(a, b) == 0 ? -1 : std::max(a, b);
            if (space.low[k] > space.high[k]) std::swap(space.low[k], space.high[k]);
        }
        for (int p = 0; p < space.objects; ++p)
            for (int k = 0; k < space.criteria; ++k)
                space.rating[p][k] = p > 0 && random() % 3 == 0 ? space.rating[p - 1][k]
                                                               : members + int(random() % (4 * members + 1));
        const FirstPlace want = first_by_trying(space);
        for (const int jobs : {1, 3}) {
            FirstPlace got;
            ASSERT_TRUE(compute_first_place(space, StabilityRun{jobs, nullptr, {}}, got));
            ASSERT_EQ(got.settings, want.settings) << "trial " << trial;
            for (int p = 0; p < space.objects; ++p) {
                ASSERT_EQ(got.first[p], want.first[p]) << "trial " << trial << " object " << p;
                for (int k = 0; k < space.criteria; ++k)
                    ASSERT_EQ(got.priority_sum[p][k], want.priority_sum[p][k]) << "trial " << trial;
            }
        }
    }
}

TEST(StabilityCommand, UsageAndFileErrors) {
    TempDir dir;
    build_worked_example();
    const std::string file = save_tables(dir, "example.dat");
    for (const auto& args : std::vector<std::vector<std::string>>{{"stability", file, "--within", "9"},
                                                                  {"stability", file, "--within", "-1"},
                                                                  {"stability", file, "--within", "two"},
                                                                  {"stability", file, "--jobs", "0"},
                                                                  {"report", file, "--within", "9"},
                                                                  {"report", file, "--first", "--jobs", "2"}}) {
        const ToolRun run = run_tool_with(args);
        EXPECT_EQ(run.status, 2) << args[2] << " " << args[3];
        EXPECT_EQ(run.out, "");
    }
    clear_tables();
    add_criterion("Lonely", 3);
    const std::string no_objects = save_tables(dir, "no-objects.dat");
    clear_tables();
    const std::string nothing = save_tables(dir, "nothing.dat");
    const struct {
        std::string file;
        const char* message;
    } cases[] = {{no_objects, "holds no objects"}, {nothing, "holds no criteria"}, {dir.path("absent.dat"), "no such file"}};
    for (const auto& c : cases)
        for (const char* command : {"stability", "report"}) {
            const ToolRun run = run_tool_with({command, c.file});
            EXPECT_EQ(run.status, 1) << command << " " << c.message;
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
}

TEST(StabilityCommand, EveryFormatOfTheWorkedExample) {
    TempDir dir;
    build_worked_example();
    const std::string file = save_tables(dir, "example.dat");
    const ToolRun text = run_tool_with({"stability", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find("\n\n")),
              "Charlie is first in 77.0 % of the 100 settings within 2 steps of your\npriorities.");
    EXPECT_NE(text.out.find("  1    Charlie     1        77   77.0 %\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  4    Alpha       4       100  100.0 %\n"), std::string::npos) << text.out;

    const json doc = json::parse(run_tool_with({"stability", file, "--format", "json", "--within", "1"}).out);
    EXPECT_EQ(doc["settings"], 27);
    EXPECT_EQ(doc["criteria"][0]["low"], -2);
    EXPECT_EQ(doc["criteria"][0]["high"], -4);
    score_and_sort();
    const Stability s = stability_of(1);
    const char* const ranked[] = {"Charlie", "Bravo", "Delta", "Alpha"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(doc["objects"][p]["name"], ranked[p]);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(doc["objects"][p]["rank_settings"][r], s.count[p][r]);
    }

    const ToolRun csv = run_tool_with({"stability", file, "--format", "csv"});
    EXPECT_NE(csv.out.find("\ntotal,2,100,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\nrank,,77,1,\"Charlie\",20,1,77.0000,"), std::string::npos) << csv.out;
    const ToolRun markdown = run_tool_with({"stability", file, "--format", "markdown"});
    EXPECT_NE(markdown.out.find("| 1 | Charlie | 77.0 % (77) | 7.0 % (7) | 16.0 % (16) | 0.0 % (0) |"),
              std::string::npos)
        << markdown.out;
}

TEST(StabilityCommand, FirstPlaceAloneInEveryFormat) {
    TempDir dir;
    build_worked_example();
    const std::string file = save_tables(dir, "example.dat");
    for (const char* within : {"0", "2", "8"}) {
        const json full = json::parse(run_tool_with({"stability", file, "--format", "json", "--within", within}).out);
        const ToolRun run = run_tool_with({"stability", file, "--format", "json", "--within", within, "--first"});
        ASSERT_EQ(run.status, 0) << run.err;
        const json first = json::parse(run.out);
        EXPECT_EQ(first["first_only"], true);
        EXPECT_EQ(first["settings"], full["settings"]) << within;
        EXPECT_EQ(first["verdict"], full["verdict"]) << within;
        for (size_t p = 0; p < full["objects"].size(); ++p) {
            const json& mine = first["objects"][p];
            EXPECT_EQ(mine["name"], full["objects"][p]["name"]);
            EXPECT_EQ(mine["first_settings"], full["objects"][p]["rank_settings"][0]) << within << " " << p;
            EXPECT_EQ(mine["central_priorities"], full["objects"][p]["central_priorities"]) << within << " " << p;
            EXPECT_FALSE(mine.contains("rank_settings"));
        }
    }
    const ToolRun text = run_tool_with({"stability", file, "--first"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find("\n\n")),
              "Charlie is first in 77.0 % of the 100 settings within 2 steps of your\npriorities.");
    EXPECT_NE(text.out.find("First place: the settings in which each object is first\n"), std::string::npos);
    EXPECT_NE(text.out.find("  1    Charlie        77  77.0 %\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Central priorities"), std::string::npos);
    EXPECT_EQ(text.out.find("Rank acceptability"), std::string::npos);
    const ToolRun csv = run_tool_with({"stability", file, "--first", "--format", "csv"});
    EXPECT_NE(csv.out.find("\nfirst,,77,1,\"Charlie\",20,1,77.0000,"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.find("\nrank,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\ncentral,,77,1,\"Charlie\""), std::string::npos) << csv.out;
    const ToolRun markdown = run_tool_with({"stability", file, "--first", "--format", "markdown"});
    EXPECT_NE(markdown.out.find("### First place\n"), std::string::npos) << markdown.out;
    EXPECT_NE(markdown.out.find("| 1 | Charlie | 77 | 77.0 % |"), std::string::npos) << markdown.out;
    EXPECT_NE(markdown.out.find("### Central priorities"), std::string::npos) << markdown.out;
}

TEST(StabilityCommand, NamesOfEveryByteAndTheWidestTables) {
    TempDir dir;
    clear_tables();
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += char(b);
    for (int k = 0; k < MAX_CRITERIA; ++k) add_criterion(bytes.substr(size_t(k) * 25, 40), k % 2 ? -(1 + k % 9) : 1 + k % 9);
    for (int j = 0; j < MAX_OBJECTS; ++j) {
        std::vector<int> ratings;
        for (int k = 0; k < MAX_CRITERIA; ++k) ratings.push_back(1 + (j * 7 + k * 3) % 5);
        add_object(bytes.substr(size_t(j) * 10, 50), ratings);
    }
    const std::string file = save_tables(dir, "bytes.dat");
    for (const char* format : {"text", "csv", "json", "markdown"})
    for (const char* first : {"--first", "--jobs=1"}) {
        const ToolRun run = run_tool_with({"stability", file, "--within", "1", "--format", format, first});
        ASSERT_EQ(run.status, 0) << run.err;
        for (size_t i = 0; i < run.out.size(); ++i) {
            const uint8_t b = uint8_t(run.out[i]);
            const bool line_end = b == '\n' || (b == '\r' && std::string(format) == "csv");
            ASSERT_TRUE(line_end || (b >= 0x20 && b != 0x7F)) << format << " byte " << i;
        }
        if (std::string(format) == "json") {
            EXPECT_TRUE(json::accept(run.out));
        }
        if (std::string(format) != "text") continue;
        size_t start = 0;
        while (start < run.out.size()) {
            const size_t end = run.out.find('\n', start);
            int columns = 0;
            for (size_t i = start; i < end; ++i) columns += (uint8_t(run.out[i]) & 0xC0) != 0x80;
            EXPECT_LE(columns, 80) << run.out.substr(start, end - start);
            start = end + 1;
        }
    }
}

}  // namespace

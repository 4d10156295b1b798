// Random keys through the whole program from start-up, restarting after
// each exit. After every key the table rules must hold and no cell write
// may have left the screen. RANDOM_KEYS sets the number of keys, shared
// among the parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "screen/screen.h"
#include "support.h"
#include "temp_dir.h"

namespace {

std::mt19937 rng;
long keys_tried;
long key_limit;
const char* first_fault;
long fault_at;
int most_criteria;
int most_objects;

struct RunStopped {};

const uint8_t known_scans[] = {SCAN_UP,   SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT, SCAN_INSERT, SCAN_DELETE, SCAN_F10,
                               SCAN_HOME, SCAN_END,  SCAN_PGUP, SCAN_PGDN,  SCAN_F1,     SCAN_F11,    SCAN_F12};
const char known_bytes[] = "yYnNiIlLsShHeEwW+-aZ 9\x82";

int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

int random_key() {
    if (keys_tried >= key_limit) return -1;
    ++keys_tried;
    if (pick(50000) == 0) return BREAK_KEY;
    const int roll = pick(10000);
    if (roll < 3500) {
        // Insert twice as often as the other keys, so that full tables
        // are reached too.
        const int i = pick(sizeof known_scans + 1);
        memory_push_key(i == sizeof known_scans ? SCAN_INSERT : known_scans[i]);
        return 0;
    }
    if (roll < 5700) return ENTER_KEY;
    if (roll < 6000) return ESC_KEY;
    if (roll < 6300) return BACKSPACE_KEY;
    if (roll < 8800) return uint8_t(known_bytes[pick(sizeof known_bytes - 1)]);
    if (roll < 9500) {
        // Any byte but '/', so that typed file names stay in the test's
        // own directory.
        int b;
        do b = 1 + pick(255);
        while (b == '/');
        return b;
    }
    memory_push_key(pick(256));
    return 0;
}

// A criterion under creation is in use before the objects get their rating
// for it, which comes only once its name is accepted.
bool column_awaits_ratings(int k) {
    if (criteria[k].weight == 0) return false;
    for (int j = 0; object_in_use(objects[j]); ++j)
        if (objects[j].rating[k] != 0) return false;
    return true;
}

void check_after_key() {
    static Object seen[MAX_OBJECTS + 1];
    std::copy(std::begin(objects), std::end(objects), seen);
    const int c = count_criteria(criteria);
    if (c > 0 && column_awaits_ratings(c - 1))
        for (int j = 0; object_in_use(seen[j]); ++j) seen[j].rating[c - 1] = DEFAULT_RATING;
    most_criteria = std::max(most_criteria, c);
    most_objects = std::max(most_objects, count_objects(objects));
    const char* broken = broken_table_rule(criteria, seen);
    if (!broken && stray_cell_writes != 0) broken = "a cell write fell outside the screen";
    if (broken) {
        first_fault = broken;
        fault_at = keys_tried;
        throw RunStopped{};
    }
}

// The keys go in parts of their own, each from its own seed, so that the
// test runner can run the parts side by side.
constexpr int PARTS = 8;
constexpr long DEFAULT_KEYS = 8000000;

class RandomKeys : public ::testing::TestWithParam<int> {};

TEST_P(RandomKeys, TableRulesAndScreenBoundsHoldAfterEveryKey) {
    const char* env = std::getenv("RANDOM_KEYS");
    const long total = env ? std::atol(env) : DEFAULT_KEYS;
    const int part = GetParam();
    key_limit = total / PARTS + (part < total % PARTS ? 1 : 0);
    rng.seed(20261222u + unsigned(part));
    keys_tried = 0;
    first_fault = nullptr;
    most_criteria = most_objects = 0;

    const std::filesystem::path dir = make_temp_dir("siftsort-random");
    const auto old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    int runs = 0;
    bool done = false;
    while (!done) {
        start_fresh();
        memory_set_key_source(random_key);
        memory_set_read_hook(check_after_key);
        ++runs;
        try {
            run_program();
            done = keys_tried >= key_limit;
        } catch (const RunStopped&) {
            done = true;
        }
    }

    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    std::cout << "random keys tried in part " << part << ": " << keys_tried << " in " << runs
              << " runs; most criteria " << most_criteria << ", most objects " << most_objects << "\n";
    EXPECT_EQ(nullptr, first_fault) << first_fault << " after key " << fault_at;
    EXPECT_EQ(key_limit, keys_tried);
}

INSTANTIATE_TEST_SUITE_P(Parts, RandomKeys, ::testing::Range(0, PARTS));

}  // namespace

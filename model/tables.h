// The decision model: the two fixed tables and the rules every walk over
// the tables relies on. Pure data: no I/O.
#pragma once

#include <cstdint>

constexpr int MAX_CRITERIA = 10;
constexpr int MAX_OBJECTS = 20;
// The bounds of the domain: a priority is -MAX_WEIGHT..-1 or 1..MAX_WEIGHT,
// a rating LOWEST_RATING..HIGHEST_RATING.
constexpr int MAX_WEIGHT = 9;
constexpr int8_t LOWEST_RATING = 1;
constexpr int8_t HIGHEST_RATING = 5;
constexpr int8_t NEW_CRITERION_WEIGHT = 5;
constexpr int16_t NEW_OBJECT_SCORE = 2000;
constexpr int8_t DEFAULT_RATING = 3;

constexpr int CRITERION_NAME_WIDTH = 40;
constexpr int OBJECT_NAME_WIDTH = 50;

struct Criterion {
    char name[CRITERION_NAME_WIDTH + 1];
    int8_t weight;  // -MAX_WEIGHT..-1 or 1..MAX_WEIGHT; 0 marks an empty slot
};

struct Object {
    char name[OBJECT_NAME_WIDTH + 1];
    int8_t rating[MAX_CRITERIA];  // LOWEST_RATING..HIGHEST_RATING under a criterion in use, else 0
    uint8_t reserved;
    int16_t score;  // 0 marks an empty slot
};

static_assert(sizeof(Criterion) == 42, "a criterion record is 42 bytes");
static_assert(sizeof(Object) == 64, "an object record is 64 bytes");

extern Criterion criteria[MAX_CRITERIA + 1];
extern Object objects[MAX_OBJECTS + 1];

// Indexed by rating; entry 0 is never shown.
extern const char* const rating_label[HIGHEST_RATING + 1];

// An object in use whose weighted sum is 0 cannot store 0, which marks an
// empty slot. It stores this mark instead: no real sum (-450..450) and not
// NEW_OBJECT_SCORE, and it ranks as 0.
constexpr int16_t ZERO_SUM_MARK = INT16_MIN;

inline bool criterion_in_use(const Criterion& c) { return c.weight != 0; }

// The one in-use test for object slots, shared by every walk of `objects`.
inline bool object_in_use(const Object& o) { return o.score != 0; }

// The ranking value of an object in use.
inline int16_t object_score(const Object& o) {
    return o.score == ZERO_SUM_MARK ? int16_t(0) : o.score;
}

// Stores a weighted sum so that the slot stays in use.
inline void set_object_score(Object& o, int16_t sum) {
    o.score = sum == 0 ? ZERO_SUM_MARK : sum;
}

int count_criteria(const Criterion* table);
int count_objects(const Object* table);

// The first table rule broken by the given tables (11 criteria, 21 objects),
// or nullptr when all hold.
const char* broken_table_rule(const Criterion* crit, const Object* objs);

// The 1811-byte image of both tables, encoded field by field so that the
// file does not depend on how the compiler lays out the records.
#include <cstring>

#include "datafile/datafile.h"

const char FILE_MAGIC[FILE_MAGIC_SIZE + 1] = "S&S1a";

namespace {

// Field offsets within a record.
constexpr size_t WEIGHT_AT = CRITERION_NAME_WIDTH + 1;
constexpr size_t RATING_AT = OBJECT_NAME_WIDTH + 1;
constexpr size_t RESERVED_AT = RATING_AT + MAX_CRITERIA;
constexpr size_t SCORE_AT = RESERVED_AT + 1;
static_assert(WEIGHT_AT + 1 == CRITERION_RECORD_SIZE);
static_assert(SCORE_AT + 2 == OBJECT_RECORD_SIZE);

void put_criterion(const Criterion& c, uint8_t* at) {
    std::memcpy(at, c.name, sizeof c.name);
    at[WEIGHT_AT] = uint8_t(c.weight);
}

void put_object(const Object& o, uint8_t* at) {
    std::memcpy(at, o.name, sizeof o.name);
    for (int k = 0; k < MAX_CRITERIA; ++k) at[RATING_AT + k] = uint8_t(o.rating[k]);
    at[RESERVED_AT] = o.reserved;
    const auto score = uint16_t(o.score);
    at[SCORE_AT] = uint8_t(score & 0xFF);
    at[SCORE_AT + 1] = uint8_t(score >> 8);
}

void get_criterion(const uint8_t* at, Criterion& c) {
    std::memcpy(c.name, at, sizeof c.name);
    c.weight = int8_t(at[WEIGHT_AT]);
}

void get_object(const uint8_t* at, Object& o) {
    std::memcpy(o.name, at, sizeof o.name);
    for (int k = 0; k < MAX_CRITERIA; ++k) o.rating[k] = int8_t(at[RATING_AT + k]);
    o.reserved = at[RESERVED_AT];
    o.score = int16_t(uint16_t(at[SCORE_AT] | (at[SCORE_AT + 1] << 8)));
}

// Mends what a reader can mend without guessing: bytes in slots that are
// not in use, and the NUL that ends each name field. What is left is
// judged by the model's own table rules; returns the rule broken, or
// nullptr.
const char* check_and_repair(Criterion* crit, Object* objs) {
    // The terminator sits past every field the screens show; forcing it
    // changes no visible text and keeps every string walk in its field.
    for (int k = 0; k <= MAX_CRITERIA; ++k) crit[k].name[CRITERION_NAME_WIDTH] = 0;
    for (int j = 0; j <= MAX_OBJECTS; ++j) objs[j].name[OBJECT_NAME_WIDTH] = 0;

    // An in-use mark in an end slot would be an eleventh criterion or a
    // twenty-first object: dropping it would lose data silently.
    if (criterion_in_use(crit[MAX_CRITERIA])) return "the last criterion slot is in use";
    if (object_in_use(objs[MAX_OBJECTS])) return "the last object slot is in use";
    // Leftovers in an empty end slot are cleared: Wipe copies that slot over
    // every other one, and every walk relies on it being blank.
    std::memset(&crit[MAX_CRITERIA], 0, sizeof crit[MAX_CRITERIA]);
    std::memset(&objs[MAX_OBJECTS], 0, sizeof objs[MAX_OBJECTS]);

    // Empty object slots may keep leftover ratings a later criterion could
    // pick up again; only values no walk can take are cleared.
    const int c = count_criteria(crit);
    for (int j = count_objects(objs); j < MAX_OBJECTS; ++j)
        for (int k = 0; k < MAX_CRITERIA; ++k) {
            int8_t& r = objs[j].rating[k];
            if (k >= c || r < 0 || r > 5) r = 0;
        }
    return broken_table_rule(crit, objs);
}

}  // namespace

void encode_image(const Criterion* crit, const Object* objs, uint8_t image[DATA_FILE_SIZE]) {
    std::memcpy(image, FILE_MAGIC, FILE_MAGIC_SIZE);
    for (int k = 0; k <= MAX_CRITERIA; ++k) put_criterion(crit[k], image + CRITERIA_OFFSET + CRITERION_RECORD_SIZE * k);
    for (int j = 0; j <= MAX_OBJECTS; ++j) put_object(objs[j], image + OBJECTS_OFFSET + OBJECT_RECORD_SIZE * j);
}

ImageStatus decode_image(const uint8_t* bytes, size_t size, Criterion* crit, Object* objs, const char** why) {
    if (why) *why = nullptr;
    if (size < FILE_MAGIC_SIZE) return ImageStatus::too_short;
    if (std::memcmp(bytes, FILE_MAGIC, FILE_MAGIC_SIZE) != 0) return ImageStatus::not_sift;
    if (size < DATA_FILE_SIZE) return ImageStatus::too_short;

    // Decoded aside first, so that a refused image leaves the caller's
    // tables exactly as they were.
    Criterion read_crit[MAX_CRITERIA + 1];
    Object read_objs[MAX_OBJECTS + 1];
    for (int k = 0; k <= MAX_CRITERIA; ++k) get_criterion(bytes + CRITERIA_OFFSET + CRITERION_RECORD_SIZE * k, read_crit[k]);
    for (int j = 0; j <= MAX_OBJECTS; ++j) get_object(bytes + OBJECTS_OFFSET + OBJECT_RECORD_SIZE * j, read_objs[j]);

    if (const char* broken = check_and_repair(read_crit, read_objs)) {
        if (why) *why = broken;
        return ImageStatus::damaged;
    }
    for (int k = 0; k <= MAX_CRITERIA; ++k) crit[k] = read_crit[k];
    for (int j = 0; j <= MAX_OBJECTS; ++j) objs[j] = read_objs[j];
    return ImageStatus::accepted;
}

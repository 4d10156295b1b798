/*
 * Defines the two global tables and checks tables against the rules that walks over them rely on.
 * Records in use fill a leading run from slot 0, and the extra slot at the end stays zero, so the
 * counting loops stop there without a bounds check. The rule check reads whichever tables it is
 * handed and changes nothing; it tests the end slots first because its own counts need them.
 */
#include "model/tables.h"

Criterion criteria[MAX_CRITERIA + 1];
Object objects[MAX_OBJECTS + 1];

const char* const rating_label[HIGHEST_RATING + 1] = {
    "",          "Very low ", "Low      ", "Medium   ", "High     ", "Very high",
};

int count_criteria(const Criterion* table) {
    int n = 0;
    while (criterion_in_use(table[n])) ++n;
    return n;
}

int count_objects(const Object* table) {
    int n = 0;
    while (object_in_use(table[n])) ++n;
    return n;
}

namespace {

// Comparing raw bytes works because the records have no padding: 41 + 1 = 42 and 51 + 10 + 1 + 2 =
// 64.
bool all_zero(const void* record, int size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    for (int i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

const char* broken_table_rule(const Criterion* crit, const Object* objs) {
    if (!all_zero(&crit[MAX_CRITERIA], sizeof(Criterion))) return "the last criterion slot is not empty";
    if (!all_zero(&objs[MAX_OBJECTS], sizeof(Object))) return "the last object slot is not empty";
    for (int k = 0; k <= MAX_CRITERIA; ++k) {
        if (crit[k].name[CRITERION_NAME_WIDTH] != 0) return "a criterion name lacks its terminating NUL";
        if (crit[k].weight < -MAX_WEIGHT || crit[k].weight > MAX_WEIGHT) return "a criterion weight is out of range";
    }
    const int c = count_criteria(crit);
    // The count stops at the first gap: weights 5, 0, 3 give c = 1, and this loop then finds slot
    // 2 in use.
    for (int k = c; k < MAX_CRITERIA; ++k)
        if (criterion_in_use(crit[k])) return "the criteria in use do not form a leading run";
    for (int j = 0; j <= MAX_OBJECTS; ++j)
        if (objs[j].name[OBJECT_NAME_WIDTH] != 0) return "an object name lacks its terminating NUL";
    const int n = count_objects(objs);
    for (int j = n; j < MAX_OBJECTS; ++j)
        if (object_in_use(objs[j])) return "the objects in use do not form a leading run";
    for (int j = 0; j < MAX_OBJECTS; ++j) {
        const bool used = j < n;
        for (int k = 0; k < MAX_CRITERIA; ++k) {
            const int r = objs[j].rating[k];
            // With c = 3, ratings 3 to 9 must be 0 in every slot; ratings 0 to 2 must be 1 to 5
            // for an object in use, while an empty slot may also hold 0.
            if (k >= c) {
                if (r != 0)
                    return used ? "an object in use has a rating under an empty criterion slot"
                                : "an empty object slot has a rating under an empty criterion slot";
            } else if (used ? (r < LOWEST_RATING || r > HIGHEST_RATING) : (r < 0 || r > HIGHEST_RATING)) {
                return used ? "an object in use has a rating out of range"
                            : "an empty object slot has a rating out of range";
            }
        }
    }
    return nullptr;
}

/*
 * Recomputes the score of each object in use from the shared criteria table, then bubble-sorts the
 * leading run of objects in place until a pass exchanges nothing.
 */
#include "model/scoring.h"

#include "model/tables.h"

Object scratch;

namespace {

// With ten criteria, ratings up to 5 and weights up to 9 either way, the sum stays within 450 of
// zero.
int16_t weighted_sum(const Object& o) {
    int16_t sum = 0;
    for (int k = 0; k < MAX_CRITERIA; ++k)
        sum = int16_t(sum + int16_t(o.rating[k]) * int16_t(criteria[k].weight));
    return sum;
}

void exchange(Object& a, Object& b) {
    scratch = a;
    a = b;
    b = scratch;
}

}  // namespace

void score_and_sort() {
    for (int i = 0; i <= MAX_OBJECTS; ++i)
        if (object_in_use(objects[i])) set_object_score(objects[i], weighted_sum(objects[i]));

    const int n = count_objects(objects);
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < n; ++i) {
            // Strictly less: exchanging equal scores would lose their order and keep the loop
            // running forever.
            if (object_score(objects[i]) < object_score(objects[i + 1])) {
                exchange(objects[i], objects[i + 1]);
                exchanged = true;
            }
        }
    }
}

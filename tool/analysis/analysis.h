// What the ranked tables say: ranks with ties, the terms of each score and
// what separates neighbouring ranks. Works on the global tables after
// score_and_sort, where position p is slot p of `objects`.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"

// Competition rank: one more than the number of objects scoring higher,
// so equal scores share a rank.
int rank_at(int position);
bool tied_at(int position);
// The rank as shown: "2" or, when shared, "2=".
std::string rank_text(int position);

struct Term {
    int criterion;  // slot in `criteria`
    int weight;
    int rating;
    int value;      // rating x weight
};

struct Terms {
    int count;
    Term term[MAX_CRITERIA];  // largest value first, equal values in slot order
};

Terms score_terms(int position);

struct Difference {
    int criterion;
    int upper_term;
    int lower_term;
    int value;  // upper_term - lower_term
};

struct Separation {
    int margin;  // upper score - lower score
    int count;
    Difference difference[MAX_CRITERIA];  // criteria whose terms differ, largest first
};

Separation separation(int upper, int lower);

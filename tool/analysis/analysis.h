// What the ranked tables say: ranks with ties, the terms of each score and
// what separates neighbouring ranks. Works on the global tables after
// score_and_sort, where position p is slot p of `objects`.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"

// Competition rank of place i among `score`, which is in ranking order:
// one more than the number of places scoring higher, so equal scores share
// a rank. Every ranking the tool shows is ranked by these two.
int competition_rank(const int* score, int place);
bool shares_rank(const int* score, int count, int place);
// A rank as shown: "2" or, when shared, "2=".
std::string rank_label(int rank, bool shared);

// The scores of the objects in use, in ranking order.
struct Scores {
    int n;
    int value[MAX_OBJECTS];
};
Scores current_scores();

// The same for the object at a position of the ranked tables.
int rank_at(int position);
bool tied_at(int position);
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

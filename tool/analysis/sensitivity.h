// How fragile the ranking is: the smallest single change of a priority or
// of a rating that alters it, found by trying every single change, and the
// ranking with each criterion left out. Works on the global tables after
// score_and_sort.
//
// A change "swaps" two objects when afterwards the lower one scores
// strictly more than the upper one; a change that only makes them equal
// swaps nothing, since the sort keeps equal scores in their order. It
// "puts another object first" when afterwards some other object scores
// strictly more than the winner.
//
// Sizes: a rating change of r to r' takes |r - r'| steps; a priority change
// counts steps on the scale -9..-1, +1..+9, which has no 0, so +1 to -1 is
// one step. Among changes of equal size the higher-ranked object (for
// ratings) comes first, then the earlier criterion, then the lower new value.
#pragma once

#include <cstdint>

#include "model/tables.h"

enum class ChangeKind : uint8_t { none, priority, rating };

struct Change {
    ChangeKind kind;
    int criterion;  // the criterion whose priority, or whose rating, changes
    int position;   // rating changes: the object whose rating changes
    int from;
    int to;
    int steps;
    int new_first;  // changes to the winner: the object that would rank first
};

int priority_steps(int from, int to);

Change smallest_priority_swap(int upper, int lower);
Change smallest_rating_swap(int upper, int lower);
Change smallest_priority_upset();
Change smallest_rating_upset();

struct Reranking {
    int count;
    int position[MAX_OBJECTS];  // entry i: the object (by its position now) at place i
    int score[MAX_OBJECTS];
};

// The ranking with the criterion left out, equal scores in their present order.
Reranking ranking_without(int criterion);

// Competition rank of place i in a reranking, and whether it is shared.
int reranked_rank(const Reranking& r, int i);
bool reranked_tied(const Reranking& r, int i);

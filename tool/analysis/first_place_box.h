// The first place's own pieces, shared by its files: a box and its
// candidates, the sums over a box, the walks over the settings of some of
// its criteria, and the ways a box is settled (first_place_tables.cpp,
// first_place_try.cpp). How they fit together: docs/counting.md.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tool/analysis/first_place.h"

namespace first_place {

// A range of signed priorities per criterion, none crossing 0.
struct Box {
    int low[MAX_CRITERIA];
    int high[MAX_CRITERIA];
};

struct Candidates {
    int n = 0;
    int position[MAX_OBJECTS] = {};  // in position order, so the first of equals is the earlier
};

inline int length_of(const Box& b, int k) { return b.high[k] - b.low[k] + 1; }

inline uint64_t points_of(const Box& b, int c) {
    uint64_t n = 1;
    for (int k = 0; k < c; ++k) n *= uint64_t(length_of(b, k));
    return n;
}

// out[i]: the product of every length but the i-th, without a division.
inline void products_without(const int64_t* length, int n, int64_t* out) {
    int64_t before = 1;
    for (int i = 0; i < n; ++i) {
        out[i] = before;
        before *= length[i];
    }
    int64_t after = 1;
    for (int i = n - 1; i >= 0; --i) {
        out[i] *= after;
        after *= length[i];
    }
}

// The settings of the box with criterion k left out, for every k.
inline void others_of(const Box& b, int c, int64_t* out) {
    int64_t length[MAX_CRITERIA];
    for (int k = 0; k < c; ++k) length[k] = length_of(b, k);
    products_without(length, c, out);
}

// The sum of the priorities low..high.
inline int64_t value_sum(int low, int high) { return int64_t(low + high) * int64_t(high - low + 1) / 2; }

// The tables settle_two and settle_three keep between calls, so that a
// thread allocates them once: per half of the criteria, the pair's table
// by partial sum, and the three candidates' grids.
struct Tables {
    std::vector<int64_t> pair[2];
    std::vector<uint32_t> grid[2];
};

// Objects a before b, the only two that can be first over the box of
// `points` settings: both their counts and sums are added to `tally`.
void settle_two(const SettingSpace& s, const Box& box, uint64_t points, int a, int b, Tables& tables,
                FirstPlace& tally);

// Three candidates a, b, c in position order, settled together where their
// tables are small beside the box. Returns false, having added nothing,
// where halving the box costs less.
bool settle_three(const SettingSpace& s, const Box& box, uint64_t points, int a, int b, int c, Tables& tables,
                  FirstPlace& tally);

// Every setting of the box tried in turn among the candidates.
void try_each(const SettingSpace& s, const Box& box, const Candidates& c, FirstPlace& tally);

// The walks below visit every setting of a half's criteria `dims` (n of
// them), the first varying fastest, keeping for each of ROWS rows of
// coefficients `coef` the partial sum of coefficient times priority.

// A row at a time: row(partial sums, priorities, length) for each setting
// of the slower criteria, where the first criterion then takes `length`
// values from w[0] up, each adding its coefficient to the partial sums.
// Callers keep a row's totals in registers and add them up once a row.
// Without criteria the one setting is a row of 1 with w[0] = 0.
// moved(d, old value) before a slower criterion d moves or ends.
template <int ROWS, class Row, class Moved = void (*)(int, int)>
void walk_rows(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, Row row,
               Moved moved = [](int, int) {}) {
    int w[MAX_CRITERIA] = {};
    int partial[ROWS] = {};
    for (int d = 0; d < n; ++d) {
        w[d] = box.low[dims[d]];
        for (int r = 0; r < ROWS; ++r) partial[r] += coef[r][dims[d]] * w[d];
    }
    if (n == 0) return row(partial, w, 1);
    const int length = length_of(box, dims[0]);
    for (;;) {
        row(partial, w, length);
        int d = 1;
        for (; d < n; ++d) {
            moved(d, w[d]);
            if (w[d] < box.high[dims[d]]) break;
            for (int r = 0; r < ROWS; ++r) partial[r] -= coef[r][dims[d]] * (w[d] - box.low[dims[d]]);
            w[d] = box.low[dims[d]];
        }
        if (d == n) return;
        ++w[d];
        for (int r = 0; r < ROWS; ++r) partial[r] += coef[r][dims[d]];
    }
}

// A setting at a time: visit(partial sums, priorities), of the priorities
// only the first's given.
template <int ROWS, class Visit, class Moved = void (*)(int, int)>
void walk_settings(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, Visit visit,
                   Moved moved = [](int, int) {}) {
    int step[ROWS] = {};
    if (n > 0)
        for (int r = 0; r < ROWS; ++r) step[r] = coef[r][dims[0]];
    walk_rows<ROWS>(box, coef, dims, n, [&](const int* start, const int* w, int length) {
        int partial[ROWS], at[1] = {w[0]};
        for (int r = 0; r < ROWS; ++r) partial[r] = start[r];
        for (;; ++at[0]) {
            visit(partial, at);
            if (--length == 0) break;
            for (int r = 0; r < ROWS; ++r) partial[r] += step[r];
        }
    }, moved);
}

// Every setting weighed by weight(partial sums): returns the total weight,
// and adds each priority times the weight into sums (by place in dims). A
// priority's share is settled only when it moves, from the weight
// gathered since.
template <int ROWS, class Weight>
int64_t walk_weighed(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, int64_t* sums,
                     Weight weight) {
    int64_t total = 0;
    int64_t since[MAX_CRITERIA] = {};
    walk_settings<ROWS>(box, coef, dims, n, [&](const int* partial, const int* w) {
        const int64_t x = weight(partial);
        total += x;
        if (n > 0) sums[0] += x * w[0];
    }, [&](int d, int value) {
        sums[d] += (total - since[d]) * value;
        since[d] = total;
    });
    return total;
}

}  // namespace first_place

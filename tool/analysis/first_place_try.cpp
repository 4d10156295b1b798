// The first place in a small box: every setting tried in turn.
#include <cassert>

#include "tool/analysis/first_place_box.h"

namespace first_place {

// Every setting of the box in turn, the candidates' scores kept up as
// one priority moves at a time (the first listed criterion that varies
// fastest). A priority's sums are settled only when it moves: each
// candidate's settings since its last move, times the value it had.
void try_each(const SettingSpace& space, const Box& box, const Candidates& c, FirstPlace& tally) {
    const int n = c.n, criteria = space.criteria;
    int digit[MAX_CRITERIA], digits = 0;
    for (int k = 0; k < criteria; ++k)
        if (length_of(box, k) > 1) digit[digits++] = k;
    if (digits == 0) digit[digits++] = 0;
    int step[MAX_CRITERIA][MAX_OBJECTS];  // by digit: each candidate's rating
    int score[MAX_OBJECTS];
    int w[MAX_CRITERIA];
    for (int a = 0; a < n; ++a) {
        score[a] = 0;
        for (int k = 0; k < criteria; ++k) score[a] += space.rating[c.position[a]][k] * box.low[k];
        for (int d = 0; d < digits; ++d) step[d][a] = space.rating[c.position[a]][digit[d]];
    }
    for (int d = 0; d < digits; ++d) w[d] = box.low[digit[d]];
    // Only the candidates' and digits' part is cleared: the boxes are
    // small, and clearing the whole tables cost as much as the trying.
    int64_t count[MAX_OBJECTS];
    int64_t since[MAX_CRITERIA][MAX_OBJECTS];  // by digit: count at its last move
    int64_t sum[MAX_OBJECTS][MAX_CRITERIA];    // by digit
    for (int a = 0; a < n; ++a) {
        count[a] = 0;
        for (int d = 0; d < digits; ++d) since[d][a] = 0, sum[a][d] = 0;
    }
    const int fast_low = box.low[digit[0]], fast_high = box.high[digit[0]];
    const int fast_turns = fast_high - fast_low;
    for (;;) {
        for (int v = fast_low;; ++v) {
            int best = 0, best_score = score[0];
            for (int a = 1; a < n; ++a)
                if (score[a] > best_score) best = a, best_score = score[a];
            ++count[best];
            sum[best][0] += v;
            if (v == fast_high) break;
            for (int a = 0; a < n; ++a) score[a] += step[0][a];
        }
        for (int a = 0; a < n; ++a) score[a] -= step[0][a] * fast_turns;
        int d = 1;
        for (; d < digits; ++d) {
            for (int a = 0; a < n; ++a) {
                sum[a][d] += (count[a] - since[d][a]) * w[d];
                since[d][a] = count[a];
            }
            if (w[d] < box.high[digit[d]]) break;
            for (int a = 0; a < n; ++a) score[a] -= step[d][a] * (box.high[digit[d]] - box.low[digit[d]]);
            w[d] = box.low[digit[d]];
        }
        if (d >= digits) break;
        ++w[d];
        for (int a = 0; a < n; ++a) score[a] += step[d][a];
    }
#ifndef NDEBUG
    int64_t tried = 0;
    for (int a = 0; a < n; ++a) tried += count[a];
    assert(uint64_t(tried) == points_of(box, criteria));
#endif
    tally.settings_tried += points_of(box, criteria);
    for (int a = 0; a < n; ++a) {
        const int p = c.position[a];
        tally.first[p] += uint64_t(count[a]);
        int64_t* out = tally.priority_sum[p];
        for (int k = 0; k < criteria; ++k)
            if (length_of(box, k) == 1) out[k] += count[a] * box.low[k];
        for (int d = 0; d < digits; ++d)
            if (length_of(box, digit[d]) > 1) out[digit[d]] += sum[a][d];
    }
}

}  // namespace first_place

#include "tool/analysis/first_place.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A box is a range of signed priorities per criterion, none crossing 0.
// Over a box every score difference is linear in the priorities, so its
// least value is exact from the ends of each range: an object that some
// rival beats at the least value is never first in the box and is
// dropped for every part of it.

namespace {

struct Box {
    int low[MAX_CRITERIA];
    int high[MAX_CRITERIA];
};

struct Candidates {
    int n = 0;
    int position[MAX_OBJECTS] = {};  // in position order, so the first of equals is the earlier
};

// Parts of the box of 8 settings or fewer are tried point by point, and
// so are those whose settings times candidates come to 256 or fewer:
// below that, trying each setting costs less than halving further.
constexpr uint64_t SMALL_BOX = 8;
constexpr uint64_t TRIED_WORK = 256;
// Three candidates are settled together where their tables hold at most
// 2^14 cells (64 KiB) and at most 4 cells a setting of the box: a cell
// costs a few instructions, halving the box far more.
constexpr uint64_t GRID_CELLS = 1 << 14;
constexpr uint64_t GRID_CELLS_A_SETTING = 4;
// Boxes of up to 6 candidates are halved where the parts keep the fewest:
// near the end the fewer there are the cheaper a part is settled, while
// with more the weighing of contests alone halves as well, for less.
constexpr int LOOK_AHEAD = 6;

// The criteria rounded up to whole vectors of four, for loops over all.
constexpr int LANES = (MAX_CRITERIA + 3) / 4 * 4;

int length_of(const Box& b, int k) { return b.high[k] - b.low[k] + 1; }

uint64_t points_of(const Box& b, int c) {
    uint64_t n = 1;
    for (int k = 0; k < c; ++k) n *= uint64_t(length_of(b, k));
    return n;
}

// out[i]: the product of every length but the i-th, without a division.
void products_without(const int64_t* length, int n, int64_t* out) {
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
void others_of(const Box& b, int c, int64_t* out) {
    int64_t length[MAX_CRITERIA];
    for (int k = 0; k < c; ++k) length[k] = length_of(b, k);
    products_without(length, c, out);
}

// The sum of the priorities low..high.
int64_t value_sum(int low, int high) { return int64_t(low + high) * int64_t(high - low + 1) / 2; }

class Solver {
public:
    Solver(const SettingSpace& s, FirstPlace& tally) : s_(s), t_(tally) {}

    // Settles the box among these candidates.
    void solve(const Box& box, const Candidates& all) {
        Leads leads;
        for (int a = 0; a < all.n; ++a)
            for (int b = 0; b < all.n; ++b)
                leads.least[all.position[a]][all.position[b]] = least_lead(box, all.position[b], all.position[a]);
        solve(box, all, leads);
    }

    // Drops every candidate that a rival beats, or ties from before it,
    // throughout the box.
    void keep_undominated(const Box& box, const Candidates& all, Candidates& kept) const {
        drop_beaten(all, kept, [&](int i, int j) { return least_lead(box, j, i); });
    }

private:
    // The candidates of `all` that no rival beats, or ties from before
    // them, throughout the box; least(i, j) is the least of
    // score_j - score_i there.
    template <class Least>
    static void drop_beaten(const Candidates& all, Candidates& kept, Least least) {
        kept.n = 0;
        for (int a = 0; a < all.n; ++a) {
            const int i = all.position[a];
            bool beaten = false;
            for (int b = 0; b < all.n && !beaten; ++b) {
                const int j = all.position[b];
                if (j == i) continue;
                const int lead = least(i, j);
                beaten = lead > 0 || (lead == 0 && j < i);
            }
            if (!beaten) kept.position[kept.n++] = i;
        }
    }

    // least[i][j]: the least of score_j - score_i over the box, for the
    // candidates. A part differs from its box in one end of one range, so
    // only the terms of that criterion change.
    struct Leads {
        int least[MAX_OBJECTS][MAX_OBJECTS];
    };

    void solve(const Box& box, const Candidates& all, const Leads& leads) {
        Candidates c;
        drop_beaten(all, c, [&](int i, int j) { return leads.least[i][j]; });
        if (c.n == 1) return add_whole(box, c.position[0]);
        const uint64_t points = points_of(box, s_.criteria);
        if (c.n == 2 && points > SMALL_BOX) return settle_two(box, points, c.position[0], c.position[1]);
        if (points * uint64_t(c.n) <= TRIED_WORK || points <= SMALL_BOX) return try_each(box, c);
        if (c.n == 3 && settle_three(box, points, c.position[0], c.position[1], c.position[2])) return;
        const int k = criterion_to_split(box, c, leads);
        const int middle = box.low[k] + length_of(box, k) / 2;  // the upper part's first value
        Box part = box;
        Leads next;
        // The lower part: the high end moves down, which changes the terms
        // where score_j - score_i falls as the priority grows.
        part.high[k] = middle - 1;
        for (int a = 0; a < c.n; ++a)
            for (int b = 0; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const int d = s_.rating[j][k] - s_.rating[i][k];
                next.least[i][j] = leads.least[i][j] + std::min(d, 0) * (part.high[k] - box.high[k]);
            }
        solve(part, c, next);
        part.high[k] = box.high[k];
        part.low[k] = middle;
        for (int a = 0; a < c.n; ++a)
            for (int b = 0; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const int d = s_.rating[j][k] - s_.rating[i][k];
                next.least[i][j] = leads.least[i][j] + std::max(d, 0) * (middle - box.low[k]);
            }
        solve(part, c, next);
    }

    // The range to halve: the one whose halves leave the fewest
    // candidates between them, which settles parts sooner; among equals,
    // the one that narrows the candidates' undecided contests most, each
    // contest (the range of one pair's score difference over the box)
    // weighed by the inverse cube of its width, so that the nearly
    // settled ones count most.
    int criterion_to_split(const Box& box, const Candidates& c, const Leads& leads) const {
        double weight[MAX_CRITERIA] = {};
        for (int a = 0; a < c.n; ++a)
            for (int b = a + 1; b < c.n; ++b) {
                const int i = c.position[a], j = c.position[b];
                const double width = double(-leads.least[j][i] - leads.least[i][j]);
                if (width <= 0) continue;
                const double scale = 1 / (width * width * width);
                for (int k = 0; k < s_.criteria; ++k)
                    weight[k] += std::abs(s_.rating[j][k] - s_.rating[i][k]) * (length_of(box, k) - 1) * scale;
            }
        int left[LANES] = {};
        if (c.n <= LOOK_AHEAD) left_after_split(box, c, leads, left);
        int best = -1;
        for (int k = 0; k < s_.criteria; ++k) {
            if (length_of(box, k) == 1) continue;
            if (best < 0 || left[k] < left[best] || (left[k] == left[best] && weight[k] > weight[best])) best = k;
        }
        return best;
    }

    // For every range, the candidates left in the two parts if it were
    // halved. Halving moves one end of the range, which moves a pair's
    // least lead by the rival's rating times that move less the
    // candidate's, where the difference helps the rival. The candidates
    // are all unbeaten over the box, so a pair beats in a part exactly
    // where that move exceeds what the candidate has in hand. Each pair
    // runs over every criterion the tables can hold, those unused moving
    // by 0, so that the loop has a fixed length.
    void left_after_split(const Box& box, const Candidates& c, const Leads& leads, int* left) const {
        int down[LANES] = {}, up[LANES] = {};
        for (int k = 0; k < s_.criteria; ++k) {
            const int middle = box.low[k] + length_of(box, k) / 2;
            down[k] = middle - 1 - box.high[k];  // the lower part's high end moves down by this
            up[k] = middle - box.low[k];         // the upper part's low end moves up by this
        }
        // By candidate: the lower parts' moves in the first LANES, the
        // upper parts' in the next, so that one loop weighs both.
        int moved[LOOK_AHEAD][2 * LANES];
        for (int a = 0; a < c.n; ++a) {
            const int* const row = s_.rating[c.position[a]];
            for (int k = 0; k < MAX_CRITERIA; ++k) moved[a][k] = row[k] * down[k], moved[a][LANES + k] = row[k] * up[k];
            for (int k = MAX_CRITERIA; k < LANES; ++k) moved[a][k] = moved[a][LANES + k] = 0;
        }
        for (int k = 0; k < LANES; ++k) left[k] = 2 * c.n;
        for (int a = 0; a < c.n; ++a) {
            const int i = c.position[a];
            int beaten[2 * LANES] = {};
            for (int b = 0; b < c.n; ++b) {
                const int j = c.position[b];
                if (j == i) continue;
                const int in_hand = -(leads.least[i][j] + (j < i));  // at least 0
                for (int k = 0; k < 2 * LANES; ++k) beaten[k] |= moved[b][k] - moved[a][k] > in_hand;
            }
            for (int k = 0; k < LANES; ++k) left[k] -= beaten[k] + beaten[LANES + k];
        }
    }

    const SettingSpace& s_;
    FirstPlace& t_;
    // For settle_two, kept between calls: per half, by partial sum, its
    // settings with that partial sum or more.
    std::vector<int64_t> table_[2];
    // For settle_three, likewise: per half, the tables of both regions.
    std::vector<uint32_t> grid_[2];

    // The least of score_j - score_i over the box.
    int least_lead(const Box& box, int j, int i) const {
        int least = 0;
        for (int k = 0; k < s_.criteria; ++k) {
            const int d = s_.rating[j][k] - s_.rating[i][k];
            least += std::min(d * box.low[k], d * box.high[k]);
        }
        return least;
    }

    void add_whole(const Box& box, int p) {
        t_.first[p] += points_of(box, s_.criteria);
        int64_t others[MAX_CRITERIA];
        others_of(box, s_.criteria, others);
        for (int k = 0; k < s_.criteria; ++k) t_.priority_sum[p][k] += others[k] * value_sum(box.low[k], box.high[k]);
    }

    // Every setting of the box in turn, the candidates' scores kept up as
    // one priority moves at a time (the first listed criterion that varies
    // fastest). A priority's sums are settled only when it moves: each
    // candidate's settings since its last move, times the value it had.
    void try_each(const Box& box, const Candidates& c) {
        const int n = c.n, criteria = s_.criteria;
        int digit[MAX_CRITERIA], digits = 0;
        for (int k = 0; k < criteria; ++k)
            if (length_of(box, k) > 1) digit[digits++] = k;
        if (digits == 0) digit[digits++] = 0;
        int step[MAX_CRITERIA][MAX_OBJECTS];  // by digit: each candidate's rating
        int score[MAX_OBJECTS];
        int w[MAX_CRITERIA];
        for (int a = 0; a < n; ++a) {
            score[a] = 0;
            for (int k = 0; k < criteria; ++k) score[a] += s_.rating[c.position[a]][k] * box.low[k];
            for (int d = 0; d < digits; ++d) step[d][a] = s_.rating[c.position[a]][digit[d]];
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
        for (int a = 0; a < n; ++a) {
            const int p = c.position[a];
            t_.first[p] += uint64_t(count[a]);
            int64_t* out = t_.priority_sum[p];
            for (int k = 0; k < criteria; ++k)
                if (length_of(box, k) == 1) out[k] += count[a] * box.low[k];
            for (int d = 0; d < digits; ++d)
                if (length_of(box, digit[d]) > 1) out[digit[d]] += sum[a][d];
        }
    }

    // The criteria where the candidates differ, in order, and the number
    // of settings of the others, where every candidate scores alike.
    uint64_t criteria_that_differ(const Box& box, const bool differs[MAX_CRITERIA], int order[MAX_CRITERIA],
                                  int& n_differ) const {
        uint64_t same_points = 1;
        for (int k = 0; k < s_.criteria; ++k) {
            if (differs[k])
                order[n_differ++] = k;
            else
                same_points *= uint64_t(length_of(box, k));
        }
        return same_points;
    }

    // Objects a before b, the only two that can be first: a is first
    // where sum of c_k w_k >= 0, c = a's ratings less b's. The criteria
    // where they differ are cut into two halves; each half's settings are
    // gathered by partial sum, and a's settings are the pairs of partial
    // sums that add up to 0 or more.
    void settle_two(const Box& box, uint64_t points, int a, int b) {
        int coef[MAX_CRITERIA];
        bool differs[MAX_CRITERIA];
        for (int k = 0; k < s_.criteria; ++k) {
            coef[k] = s_.rating[a][k] - s_.rating[b][k];
            differs[k] = coef[k] != 0;
        }
        int order[MAX_CRITERIA], n_differ = 0;
        const uint64_t same_points = criteria_that_differ(box, differs, order, n_differ);
        int half_dims[2][MAX_CRITERIA], half_n[2];
        split_in_halves(box, order, n_differ, half_dims, half_n);
        // a is first where the partial sums of the halves add up to 0 or
        // more: each setting of one half weighs the settings of the other
        // half that bring it there.
        int base[2], size[2];
        for (int h = 0; h < 2; ++h) count_half(box, &coef, half_dims[h], half_n[h], table_[h], base[h], size[h]);
        auto at_least = [&](int h, int partial) -> int64_t {
            const int i = partial - base[h];
            return i >= size[h] ? 0 : table_[h][size_t(std::max(i, 0))];
        };
        int64_t sums[2][MAX_CRITERIA] = {};  // by half, in its order
        const int64_t wins = walk_half(box, &coef, half_dims[0], half_n[0], sums[0],
                                       [&](int partial) { return at_least(1, -partial); });
        walk_half(box, &coef, half_dims[1], half_n[1], sums[1], [&](int partial) { return at_least(0, -partial); });
        int64_t sum_of[MAX_CRITERIA] = {};
        for (int h = 0; h < 2; ++h)
            for (int d = 0; d < half_n[h]; ++d) sum_of[half_dims[h][d]] = sums[h][d];
        const int64_t same = int64_t(same_points);
        const int64_t a_first = wins * same;
        t_.first[a] += uint64_t(a_first);
        t_.first[b] += points - uint64_t(a_first);
        int64_t mine[MAX_CRITERIA], whole[MAX_CRITERIA];
        shares_of(box, differs, same, wins, sum_of, mine, whole);
        for (int k = 0; k < s_.criteria; ++k) {
            t_.priority_sum[a][k] += mine[k];
            t_.priority_sum[b][k] += whole[k] - mine[k];
        }
    }

    // Three candidates a, b, c in position order, settled together where
    // their tables are small beside the box: a is first where
    // (r_a - r_b).w >= 0 and (r_a - r_c).w >= 0, b where (r_b - r_a).w >= 1
    // and (r_b - r_c).w >= 0, c elsewhere. Each of the two regions is
    // counted as a pair is, from the two halves of the criteria, with a
    // table over both partial sums. Returns false, having added nothing,
    // where halving the box costs less.
    bool settle_three(const Box& box, uint64_t points, int a, int b, int c) {
        int coef[2][2][MAX_CRITERIA];  // by region (a's, b's), the rows
        bool differs[MAX_CRITERIA];
        for (int k = 0; k < s_.criteria; ++k) {
            const int ra = s_.rating[a][k], rb = s_.rating[b][k], rc = s_.rating[c][k];
            coef[0][0][k] = ra - rb, coef[0][1][k] = ra - rc;
            coef[1][0][k] = rb - ra, coef[1][1][k] = rb - rc;
            differs[k] = ra != rb || ra != rc;
        }
        int order[MAX_CRITERIA], n_differ = 0;
        const uint64_t same_points = criteria_that_differ(box, differs, order, n_differ);
        int half_dims[2][MAX_CRITERIA], half_n[2];
        split_in_halves(box, order, n_differ, half_dims, half_n);
        // Both regions at once: the four rows give a's partial sums, then b's.
        const int (*rows)[MAX_CRITERIA] = coef[0];
        Grid grid[2][2];  // by region, by half
        uint64_t cells = 0;
        for (int h = 0; h < 2; ++h) {
            grids_of(box, rows, half_dims[h], half_n[h], grid[0][h], grid[1][h]);
            cells += grid[0][h].cells() + grid[1][h].cells();
        }
        if (cells > GRID_CELLS || cells > points * GRID_CELLS_A_SETTING) return false;
        for (int h = 0; h < 2; ++h) fill_grids(box, rows, half_dims[h], half_n[h], grid[0][h], grid[1][h], grid_[h]);
        int64_t wins[2] = {}, sum_of[2][MAX_CRITERIA] = {};
        for (int h = 0; h < 2; ++h) {
            const Grid &for_a = grid[0][1 - h], &for_b = grid[1][1 - h];
            const std::vector<uint32_t>& tables = grid_[1 - h];
            const uint32_t* const table_a = tables.data();
            const uint32_t* const table_b = tables.data() + for_a.cells();
            const int* const dims = half_dims[h];
            const int n = half_n[h];
            int64_t total[2] = {}, since[2][MAX_CRITERIA] = {}, sums[2][MAX_CRITERIA] = {};
            int step[4] = {};
            if (n > 0)
                for (int r = 0; r < 4; ++r) step[r] = rows[r][dims[0]];
            walk_rows<4>(box, rows, dims, n, [&](const int* partial, const int* w, int length) {
                // Along the row the weights are added up, and again each
                // times its place in the row: the row's sum of the first
                // priority is then its first value times all the weight,
                // plus that.
                int s0 = -partial[0], s1 = -partial[1], s2 = 1 - partial[2], s3 = -partial[3];  // b wins ties with c only
                int64_t x_all = 0, y_all = 0, x_on = 0, y_on = 0;
                for (int i = 0; i < length; ++i) {
                    const int64_t x = for_a.at_least(table_a, s0, s1), y = for_b.at_least(table_b, s2, s3);
                    x_all += x, y_all += y, x_on += x * i, y_on += y * i;
                    s0 -= step[0], s1 -= step[1], s2 -= step[2], s3 -= step[3];
                }
                total[0] += x_all, total[1] += y_all;
                sums[0][0] += x_all * w[0] + x_on, sums[1][0] += y_all * w[0] + y_on;
            }, [&](int d, int value) {
                for (int r = 0; r < 2; ++r) {
                    sums[r][d] += (total[r] - since[r][d]) * value;
                    since[r][d] = total[r];
                }
            });
            if (h == 0) wins[0] = total[0], wins[1] = total[1];
            for (int r = 0; r < 2; ++r)
                for (int d = 0; d < n; ++d) sum_of[r][dims[d]] = sums[r][d];
        }
        const int64_t same = int64_t(same_points);
        int64_t mine[2][MAX_CRITERIA], whole[MAX_CRITERIA];
        for (int r = 0; r < 2; ++r) shares_of(box, differs, same, wins[r], sum_of[r], mine[r], whole);
        t_.first[a] += uint64_t(wins[0] * same);
        t_.first[b] += uint64_t(wins[1] * same);
        t_.first[c] += points - uint64_t((wins[0] + wins[1]) * same);
        for (int k = 0; k < s_.criteria; ++k) {
            t_.priority_sum[a][k] += mine[0][k];
            t_.priority_sum[b][k] += mine[1][k];
            t_.priority_sum[c][k] += whole[k] - mine[0][k] - mine[1][k];
        }
        return true;
    }

    // A table over two partial sums of a half: the settings with each
    // partial sum at least (i + low0, j + low1) at i * size1 + j.
    struct Grid {
        int low0 = 0, size0 = 1, low1 = 0, size1 = 1;
        uint64_t cells() const { return uint64_t(size0) * uint64_t(size1); }
        int64_t at_least(const uint32_t* table, int s0, int s1) const {
            const int i = s0 - low0, j = s1 - low1;
            if (i >= size0 || j >= size1) return 0;
            return table[size_t(std::max(i, 0)) * size_t(size1) + size_t(std::max(j, 0))];
        }
    };

    // A half's grids for both regions, from one pass over its criteria:
    // b's first row is a's negated (r_b - r_a), so its range is a's turned.
    static void grids_of(const Box& box, const int (*rows)[MAX_CRITERIA], const int* dims, int n, Grid& for_a,
                         Grid& for_b) {
        int least[3] = {}, most[3] = {};  // rows 0, 1 and 3
        for (int d = 0; d < n; ++d) {
            const int k = dims[d], low = box.low[k], high = box.high[k];
            for (int r = 0; r < 3; ++r) {
                const int c = rows[r == 2 ? 3 : r][k];
                least[r] += std::min(c * low, c * high);
                most[r] += std::max(c * low, c * high);
            }
        }
        for_a = Grid{least[0], most[0] - least[0] + 1, least[1], most[1] - least[1] + 1};
        for_b = Grid{-most[0], most[0] - least[0] + 1, least[2], most[2] - least[2] + 1};
    }

    // a's grid then b's in one table, from one walk over the half: rows
    // 0 and 1 give a's partial sums, 2 and 3 b's.
    static void fill_grids(const Box& box, const int (*rows)[MAX_CRITERIA], const int* dims, int n, const Grid& for_a,
                           const Grid& for_b, std::vector<uint32_t>& tables) {
        const size_t cells = size_t(for_a.cells() + for_b.cells());
        if (tables.size() < cells) tables.resize(cells);
        std::fill(tables.begin(), tables.begin() + ptrdiff_t(cells), 0);
        uint32_t* const table_a = tables.data();
        uint32_t* const table_b = table_a + for_a.cells();
        walk_settings<4>(box, rows, dims, n, [&](const int* partial, const int*) {
            ++table_a[size_t(partial[0] - for_a.low0) * size_t(for_a.size1) + size_t(partial[1] - for_a.low1)];
            ++table_b[size_t(partial[2] - for_b.low0) * size_t(for_b.size1) + size_t(partial[3] - for_b.low1)];
        });
        sum_from_the_top(for_a, table_a);
        sum_from_the_top(for_b, table_b);
    }

    static void sum_from_the_top(const Grid& g, uint32_t* table) {
        const size_t w = size_t(g.size1);
        for (size_t i = 0; i < size_t(g.size0); ++i)
            for (size_t j = w - 1; j-- > 0;) table[i * w + j] += table[i * w + j + 1];
        for (size_t i = size_t(g.size0) - 1; i-- > 0;)
            for (size_t j = 0; j < w; ++j) table[i * w + j] += table[(i + 1) * w + j];
    }

    // The criteria that differ, longest first (equals in their order),
    // each to the half with fewer settings so far. Each one's place in
    // the sorted order is counted rather than found by swaps: the lengths
    // are too alike for a sort's branches to be foreseen.
    static void split_in_halves(const Box& box, const int* order, int n, int (*half_dims)[MAX_CRITERIA], int* half_n) {
        int length[MAX_CRITERIA], sorted[MAX_CRITERIA];
        for (int i = 0; i < n; ++i) length[i] = length_of(box, order[i]);
        for (int i = 0; i < n; ++i) {
            int place = 0;
            for (int j = 0; j < n; ++j) place += int(length[j] > length[i]) + int(length[j] == length[i] && j < i);
            sorted[place] = i;
        }
        uint64_t points0 = 1, points1 = 1;
        int n0 = 0, n1 = 0;
        for (int i = 0; i < n; ++i) {
            const int k = order[sorted[i]];
            const uint64_t length_k = uint64_t(length[sorted[i]]);
            if (points0 <= points1) {
                half_dims[0][n0++] = k;
                points0 *= length_k;
            } else {
                half_dims[1][n1++] = k;
                points1 *= length_k;
            }
        }
        half_n[0] = n0, half_n[1] = n1;
    }

    // A region's priority sums over the whole box (mine) from its
    // settings over the criteria that differ (wins, and sum_of for those
    // criteria), and the box's own (whole).
    void shares_of(const Box& box, const bool* differs, int64_t same, int64_t wins, const int64_t* sum_of,
                   int64_t* mine, int64_t* whole) const {
        int64_t others[MAX_CRITERIA], same_length[MAX_CRITERIA], same_others[MAX_CRITERIA];
        others_of(box, s_.criteria, others);
        int n_same = 0;
        for (int k = 0; k < s_.criteria; ++k)
            if (!differs[k]) same_length[n_same++] = length_of(box, k);
        products_without(same_length, n_same, same_others);
        for (int k = 0, i = 0; k < s_.criteria; ++k) {
            whole[k] = others[k] * value_sum(box.low[k], box.high[k]);
            mine[k] = differs[k] ? sum_of[k] * same : wins * same_others[i++] * value_sum(box.low[k], box.high[k]);
        }
    }

    // A half's settings with a partial sum of at least s (index s - base).
    static void count_half(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, std::vector<int64_t>& table,
                           int& base, int& size) {
        int least = 0, most = 0;
        for (int d = 0; d < n; ++d) {
            const int k = dims[d];
            least += std::min((*coef)[k] * box.low[k], (*coef)[k] * box.high[k]);
            most += std::max((*coef)[k] * box.low[k], (*coef)[k] * box.high[k]);
        }
        base = least;
        size = most - least + 1;
        if (table.size() < size_t(size)) table.resize(size_t(size));
        std::fill(table.begin(), table.begin() + size, 0);
        walk_settings<1>(box, coef, dims, n,
                         [&](const int* partial, const int*) { ++table[size_t(partial[0] - base)]; });
        for (int i = size - 2; i >= 0; --i) table[size_t(i)] += table[size_t(i) + 1];
    }

    // Every setting of a half weighed by `weight` of its partial sum:
    // returns the total weight, and adds each priority times the weight
    // into sums. A priority's share is settled only when it moves, from
    // the weight gathered since.
    template <class Weight>
    static int64_t walk_half(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, int64_t* sums, Weight weight) {
        return walk_weighed<1>(box, coef, dims, n, sums,
                               [&](const int* partial) { return weight(partial[0]); });
    }

    // As walk_half, for ROWS partial sums at once.
    template <int ROWS, class Weight>
    static int64_t walk_weighed(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, int64_t* sums,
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

    // Calls visit(partial sums, priorities) for every setting of a half's
    // criteria, the first varying fastest, with one partial sum for each
    // of ROWS rows of coefficients; of the priorities only the first's is
    // given. moved(d, old value) before a slower one moves or ends.
    template <int ROWS, class Visit, class Moved = void (*)(int, int)>
    static void walk_settings(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, Visit visit,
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

    // As walk_settings, a row at a time: row(partial sums, priorities,
    // length) for each setting of the slower criteria, where the first
    // criterion then takes `length` values from w[0] up, each adding its
    // coefficient to the partial sums. Callers keep a row's totals in
    // registers and add them up once a row. Without criteria the one
    // setting is a row of 1 with w[0] = 0.
    template <int ROWS, class Row, class Moved = void (*)(int, int)>
    static void walk_rows(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, Row row,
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
};

// The whole space as boxes that do not cross 0.
std::vector<Box> boxes_of(const SettingSpace& s) {
    std::vector<Box> boxes(1);
    for (int k = 0; k < s.criteria; ++k) {
        const int low = s.low[k], high = s.high[k];
        const bool crosses = low < 0 && high > 0;
        const size_t n = boxes.size();
        for (size_t i = 0; i < n; ++i) {
            boxes[i].low[k] = low == 0 ? 1 : low;
            boxes[i].high[k] = crosses ? -1 : (high == 0 ? -1 : high);
            if (crosses) {
                Box positive = boxes[i];
                positive.low[k] = 1;
                positive.high[k] = high;
                boxes.push_back(positive);
            }
        }
    }
    return boxes;
}

struct Work {
    Box box;
    Candidates candidates;
    uint64_t points;
};

// Splits the space into parts for the threads, settling the parts that
// one object leads throughout on the way.
std::vector<Work> parts_of(const SettingSpace& s, int jobs, Solver& solver) {
    Candidates everyone;
    everyone.n = s.objects;
    for (int p = 0; p < s.objects; ++p) everyone.position[p] = p;
    std::vector<Work> parts;
    for (const Box& b : boxes_of(s)) parts.push_back(Work{b, everyone, points_of(b, s.criteria)});
    const size_t wanted = size_t(jobs) * 32;
    for (int round = 0; round < 64 && parts.size() < wanted; ++round) {
        std::vector<Work> next;
        bool split = false;
        for (const Work& w : parts) {
            Candidates kept;
            solver.keep_undominated(w.box, w.candidates, kept);
            if (kept.n == 1 || w.points <= SMALL_BOX) {
                next.push_back(Work{w.box, kept, w.points});
                continue;
            }
            int widest = 0;
            for (int k = 1; k < s.criteria; ++k)
                if (length_of(w.box, k) > length_of(w.box, widest)) widest = k;
            Box part = w.box;
            part.high[widest] = w.box.low[widest] + length_of(w.box, widest) / 2 - 1;
            next.push_back(Work{part, kept, points_of(part, s.criteria)});
            part.low[widest] = part.high[widest] + 1;
            part.high[widest] = w.box.high[widest];
            next.push_back(Work{part, kept, points_of(part, s.criteria)});
            split = true;
        }
        parts.swap(next);
        if (!split) break;
    }
    // The largest first, so that the last ones to finish are short.
    std::stable_sort(parts.begin(), parts.end(), [](const Work& x, const Work& y) { return x.points > y.points; });
    return parts;
}

void add_tally(FirstPlace& total, const FirstPlace& part, int n, int c) {
    for (int p = 0; p < n; ++p) {
        total.first[p] += part.first[p];
        for (int k = 0; k < c; ++k) total.priority_sum[p][k] += part.priority_sum[p][k];
    }
}

}  // namespace

void space_near(int within, SettingSpace& space) {
    space = SettingSpace{};
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    Stability ranges;
    describe_space(within, ranges);
    for (int k = 0; k < space.criteria; ++k) {
        space.low[k] = std::min(ranges.range[k].low, ranges.range[k].high);
        space.high[k] = std::max(ranges.range[k].low, ranges.range[k].high);
    }
    for (int p = 0; p < space.objects; ++p)
        for (int k = 0; k < space.criteria; ++k) space.rating[p][k] = objects[p].rating[k];
}

bool compute_first_place(const SettingSpace& space, const StabilityRun& run, FirstPlace& result) {
    result = FirstPlace{};
    result.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        const int values = space.high[k] - space.low[k] + 1 - (space.low[k] < 0 && space.high[k] > 0 ? 1 : 0);
        result.settings *= uint64_t(values);
    }
    if (space.objects == 0) return true;
    const int jobs = std::max(1, run.jobs);
    Solver planner(space, result);
    const std::vector<Work> parts = parts_of(space, jobs, planner);
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    auto work = [&] {
        auto tally = std::make_unique<FirstPlace>();
        Solver solver(space, *tally);
        for (;;) {
            const size_t i = size_t(std::max(0, run.share)) + next.fetch_add(1) * size_t(std::max(1, run.shares));
            if (i >= parts.size()) break;
            if (run.stop && run.stop->load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            solver.solve(parts[i].box, parts[i].candidates);
            done += parts[i].points;
        }
        std::lock_guard<std::mutex> lock(mutex);
        add_tally(result, *tally, space.objects, space.criteria);
    };
    const int threads = COUNT_THREADS ? int(std::min<size_t>(size_t(jobs), parts.size())) : 1;
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();
    if (run.progress) run.progress(done.load());
    return !stopped;
}

bool compute_first_place(int within, const StabilityRun& run, Stability& result) {
    result = Stability{};
    describe_space(within, result);
    result.first_only = true;
    auto space = std::make_unique<SettingSpace>();
    space_near(within, *space);
    auto first = std::make_unique<FirstPlace>();
    if (!compute_first_place(*space, run, *first)) return false;
    for (int p = 0; p < result.objects; ++p) {
        result.count[p][0] = first->first[p];
        for (int k = 0; k < result.criteria; ++k) result.first_priority_sum[p][k] = first->priority_sum[p][k];
    }
    return true;
}

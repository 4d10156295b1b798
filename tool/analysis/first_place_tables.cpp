// The first place where two or three candidates are left in a box: a
// candidate's settings counted from tables of the partial sums of the two
// halves of the criteria, without visiting each setting.
#include <cassert>

#include "tool/analysis/first_place_box.h"

namespace first_place {
namespace {

// Three candidates are settled together where their tables hold at most
// 2^14 cells (64 KiB) and at most 4 cells a setting of the box: a cell
// costs a few instructions, halving the box far more.
constexpr uint64_t GRID_CELLS = 1 << 14;
constexpr uint64_t GRID_CELLS_A_SETTING = 4;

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
void grids_of(const Box& box, const int (*rows)[MAX_CRITERIA], const int* dims, int n, Grid& for_a,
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

void sum_from_the_top(const Grid& g, uint32_t* table) {
    const size_t w = size_t(g.size1);
    for (size_t i = 0; i < size_t(g.size0); ++i)
        for (size_t j = w - 1; j-- > 0;) table[i * w + j] += table[i * w + j + 1];
    for (size_t i = size_t(g.size0) - 1; i-- > 0;)
        for (size_t j = 0; j < w; ++j) table[i * w + j] += table[(i + 1) * w + j];
}

// a's grid then b's in one table, from one walk over the half: rows
// 0 and 1 give a's partial sums, 2 and 3 b's.
void fill_grids(const Box& box, const int (*rows)[MAX_CRITERIA], const int* dims, int n, const Grid& for_a,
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

// The criteria that differ, longest first (equals in their order),
// each to the half with fewer settings so far. Each one's place in
// the sorted order is counted rather than found by swaps: the lengths
// are too alike for a sort's branches to be foreseen.
void split_in_halves(const Box& box, const int* order, int n, int (*half_dims)[MAX_CRITERIA], int* half_n) {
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
void shares_of(const SettingSpace& space, const Box& box, const bool* differs, int64_t same, int64_t wins,
               const int64_t* sum_of, int64_t* mine, int64_t* whole) {
    int64_t others[MAX_CRITERIA], same_length[MAX_CRITERIA], same_others[MAX_CRITERIA];
    others_of(box, space.criteria, others);
    int n_same = 0;
    for (int k = 0; k < space.criteria; ++k)
        if (!differs[k]) same_length[n_same++] = length_of(box, k);
    products_without(same_length, n_same, same_others);
    for (int k = 0, i = 0; k < space.criteria; ++k) {
        whole[k] = others[k] * value_sum(box.low[k], box.high[k]);
        mine[k] = differs[k] ? sum_of[k] * same : wins * same_others[i++] * value_sum(box.low[k], box.high[k]);
    }
}

// A half's settings with a partial sum of at least s (index s - base).
void count_half(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, std::vector<int64_t>& table,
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
int64_t walk_half(const Box& box, const int (*coef)[MAX_CRITERIA], const int* dims, int n, int64_t* sums,
                  Weight weight) {
    return walk_weighed<1>(box, coef, dims, n, sums, [&](const int* partial) { return weight(partial[0]); });
}

// The criteria where the candidates differ, in order, and the number
// of settings of the others, where every candidate scores alike.
uint64_t criteria_that_differ(const SettingSpace& space, const Box& box, const bool differs[MAX_CRITERIA],
                              int order[MAX_CRITERIA], int& n_differ) {
    uint64_t same_points = 1;
    for (int k = 0; k < space.criteria; ++k) {
        if (differs[k])
            order[n_differ++] = k;
        else
            same_points *= uint64_t(length_of(box, k));
    }
    return same_points;
}

}  // namespace

// Objects a before b, the only two that can be first: a is first
// where sum of c_k w_k >= 0, c = a's ratings less b's. The criteria
// where they differ are cut into two halves; each half's settings are
// gathered by partial sum, and a's settings are the pairs of partial
// sums that add up to 0 or more.

void settle_two(const SettingSpace& space, const Box& box, uint64_t points, int a, int b, Tables& kept,
                FirstPlace& tally) {
    int coef[MAX_CRITERIA];
    bool differs[MAX_CRITERIA];
    for (int k = 0; k < space.criteria; ++k) {
        coef[k] = space.rating[a][k] - space.rating[b][k];
        differs[k] = coef[k] != 0;
    }
    int order[MAX_CRITERIA], n_differ = 0;
    const uint64_t same_points = criteria_that_differ(space, box, differs, order, n_differ);
    int half_dims[2][MAX_CRITERIA], half_n[2];
    split_in_halves(box, order, n_differ, half_dims, half_n);
    // a is first where the partial sums of the halves add up to 0 or
    // more: each setting of one half weighs the settings of the other
    // half that bring it there.
    int base[2], size[2];
    for (int h = 0; h < 2; ++h) count_half(box, &coef, half_dims[h], half_n[h], kept.pair[h], base[h], size[h]);
    auto at_least = [&](int h, int partial) -> int64_t {
        const int i = partial - base[h];
        return i >= size[h] ? 0 : kept.pair[h][size_t(std::max(i, 0))];
    };
    int64_t sums[2][MAX_CRITERIA] = {};  // by half, in its order
    const int64_t wins = walk_half(box, &coef, half_dims[0], half_n[0], sums[0],
                                   [&](int partial) { return at_least(1, -partial); });
    const int64_t wins_again =
        walk_half(box, &coef, half_dims[1], half_n[1], sums[1], [&](int partial) { return at_least(0, -partial); });
    // Both walks count the same pairs of partial sums, each from its side.
    assert(wins_again == wins);
    (void)wins_again;
    int64_t sum_of[MAX_CRITERIA] = {};
    for (int h = 0; h < 2; ++h)
        for (int d = 0; d < half_n[h]; ++d) sum_of[half_dims[h][d]] = sums[h][d];
    const int64_t same = int64_t(same_points);
    const int64_t a_first = wins * same;
    assert(a_first >= 0 && uint64_t(a_first) <= points);
    tally.first[a] += uint64_t(a_first);
    tally.first[b] += points - uint64_t(a_first);
    int64_t mine[MAX_CRITERIA], whole[MAX_CRITERIA];
    shares_of(space, box, differs, same, wins, sum_of, mine, whole);
    for (int k = 0; k < space.criteria; ++k) {
        tally.priority_sum[a][k] += mine[k];
        tally.priority_sum[b][k] += whole[k] - mine[k];
    }
}

// Three candidates a, b, c in position order, settled together where
// their tables are small beside the box: a is first where
// (r_a - r_b).w >= 0 and (r_a - r_c).w >= 0, b where (r_b - r_a).w >= 1
// and (r_b - r_c).w >= 0, c elsewhere. Each of the two regions is
// counted as a pair is, from the two halves of the criteria, with a
// table over both partial sums. Returns false, having added nothing,
// where halving the box costs less.
bool settle_three(const SettingSpace& space, const Box& box, uint64_t points, int a, int b, int c, Tables& kept,
                  FirstPlace& tally) {
    int coef[2][2][MAX_CRITERIA];  // by region (a's, b's), the rows
    bool differs[MAX_CRITERIA];
    for (int k = 0; k < space.criteria; ++k) {
        const int ra = space.rating[a][k], rb = space.rating[b][k], rc = space.rating[c][k];
        coef[0][0][k] = ra - rb, coef[0][1][k] = ra - rc;
        coef[1][0][k] = rb - ra, coef[1][1][k] = rb - rc;
        differs[k] = ra != rb || ra != rc;
    }
    int order[MAX_CRITERIA], n_differ = 0;
    const uint64_t same_points = criteria_that_differ(space, box, differs, order, n_differ);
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
    for (int h = 0; h < 2; ++h) fill_grids(box, rows, half_dims[h], half_n[h], grid[0][h], grid[1][h], kept.grid[h]);
    int64_t wins[2] = {}, sum_of[2][MAX_CRITERIA] = {};
    for (int h = 0; h < 2; ++h) {
        const Grid &for_a = grid[0][1 - h], &for_b = grid[1][1 - h];
        const std::vector<uint32_t>& tables = kept.grid[1 - h];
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
        // The second half counts the same regions from its side.
        assert(total[0] == wins[0] && total[1] == wins[1]);
        for (int r = 0; r < 2; ++r)
            for (int d = 0; d < n; ++d) sum_of[r][dims[d]] = sums[r][d];
    }
    const int64_t same = int64_t(same_points);
    assert(wins[0] >= 0 && wins[1] >= 0 && uint64_t((wins[0] + wins[1]) * same) <= points);
    int64_t mine[2][MAX_CRITERIA], whole[MAX_CRITERIA];
    for (int r = 0; r < 2; ++r) shares_of(space, box, differs, same, wins[r], sum_of[r], mine[r], whole);
    tally.first[a] += uint64_t(wins[0] * same);
    tally.first[b] += uint64_t(wins[1] * same);
    tally.first[c] += points - uint64_t((wins[0] + wins[1]) * same);
    for (int k = 0; k < space.criteria; ++k) {
        tally.priority_sum[a][k] += mine[0][k];
        tally.priority_sum[b][k] += mine[1][k];
        tally.priority_sum[c][k] += whole[k] - mine[0][k] - mine[1][k];
    }
    return true;
}

}  // namespace first_place

/*
 * Turns the weights and ratings of the global tables into ranks, score terms and the gap between
 * two objects. Ranks and ties are worked out from scores gathered afresh on each call, so they
 * follow the tables as they stand, while score_terms and separation read the tables directly.
 * Positions serve as slots of objects, so callers pass only those in use.
 */
#include "tool/analysis/analysis.h"

#include <algorithm>

int competition_rank(const int* score, int place) {
    int rank = 1;
    // Scores 9, 7, 7, 4 give ranks 1, 2, 2, 4.
    for (int j = 0; j < place; ++j)
        if (score[j] > score[place]) ++rank;
    return rank;
}

bool shares_rank(const int* score, int count, int place) {
    // Equal scores are adjacent in ranking order, so the two neighbours suffice.
    return (place > 0 && score[place - 1] == score[place]) ||
           (place + 1 < count && score[place + 1] == score[place]);
}

std::string rank_label(int rank, bool shared) { return std::to_string(rank) + (shared ? "=" : ""); }

Scores current_scores() {
    Scores s{};
    s.n = count_objects(objects);
    for (int p = 0; p < s.n; ++p) s.value[p] = object_score(objects[p]);
    return s;
}

int rank_at(int position) { return competition_rank(current_scores().value, position); }

bool tied_at(int position) {
    const Scores s = current_scores();
    return shares_rank(s.value, s.n, position);
}

std::string rank_text(int position) { return rank_label(rank_at(position), tied_at(position)); }

Terms score_terms(int position) {
    Terms terms{};
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k) {
        const int weight = criteria[k].weight;
        const int rating = objects[position].rating[k];
        terms.term[terms.count++] = Term{k, weight, rating, weight * rating};
    }
    std::stable_sort(terms.term, terms.term + terms.count,
                     [](const Term& a, const Term& b) { return a.value > b.value; });
    return terms;
}

Separation separation(int upper, int lower) {
    Separation s{};
    s.margin = object_score(objects[upper]) - object_score(objects[lower]);
    const int c = count_criteria(criteria);
    for (int k = 0; k < c; ++k) {
        const int weight = criteria[k].weight;
        const int up = weight * objects[upper].rating[k];
        const int low = weight * objects[lower].rating[k];
        if (up != low) s.difference[s.count++] = Difference{k, up, low, up - low};
    }
    // Criteria that favour the lower object have negative values and so come last.
    std::stable_sort(s.difference, s.difference + s.count,
                     [](const Difference& a, const Difference& b) { return a.value > b.value; });
    return s;
}

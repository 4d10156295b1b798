#include "tool/analysis/analysis.h"

#include <algorithm>

int rank_at(int position) {
    const int16_t score = object_score(objects[position]);
    int rank = 1;
    for (int p = 0; p < position; ++p)
        if (object_score(objects[p]) > score) ++rank;
    return rank;
}

bool tied_at(int position) {
    const int n = count_objects(objects);
    const int16_t score = object_score(objects[position]);
    return (position > 0 && object_score(objects[position - 1]) == score) ||
           (position + 1 < n && object_score(objects[position + 1]) == score);
}

std::string rank_text(int position) {
    return std::to_string(rank_at(position)) + (tied_at(position) ? "=" : "");
}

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
    std::stable_sort(s.difference, s.difference + s.count,
                     [](const Difference& a, const Difference& b) { return a.value > b.value; });
    return s;
}

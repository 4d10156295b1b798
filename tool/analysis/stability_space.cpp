#include "tool/analysis/stability_space.h"

#include <algorithm>
#include <cstdlib>

PriorityRange range_near(int weight, int within) {
    const int sign = weight < 0 ? -1 : 1;
    const int magnitude = std::abs(weight);
    return PriorityRange{sign * std::max(1, magnitude - within), sign * std::min(MAX_WEIGHT, magnitude + within)};
}

int values_in(const PriorityRange& range) { return std::abs(range.high - range.low) + 1; }

void describe_space(int within, Stability& space) {
    space.within = within;
    space.criteria = count_criteria(criteria);
    space.objects = count_objects(objects);
    space.settings = 1;
    for (int k = 0; k < space.criteria; ++k) {
        space.range[k] = range_near(criteria[k].weight, within);
        space.settings *= uint64_t(values_in(space.range[k]));
    }
}

uint64_t pieces_for(int jobs) {
    constexpr uint64_t PIECES_A_THREAD = 32;
    return PIECES_A_THREAD * uint64_t(std::max(1, jobs));
}

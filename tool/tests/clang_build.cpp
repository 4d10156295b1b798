// The count as Clang builds it (clang_build_test.sh): every build of the
// walk this processor runs, and the first place, against every setting
// scored and sorted the plain way, for one person's file and for a
// group's summed ratings with ranges across 0. Prints what it checked;
// exits 1 on the first disagreement.
#include <cstdio>
#include <cstring>
#include <random>

#include "model/scoring.h"
#include "model/tables.h"
#include "tool/analysis/stability.h"
#include "tool/tests/stability_reference.h"

namespace {

int failures = 0;

void expect_same(const Stability& got, const Reference& want, int objects, int criteria_in_use, const char* what,
                 StabilityKernel kernel) {
    bool same = got.settings == want.settings;
    for (int p = 0; p < objects; ++p) {
        for (int r = 0; r < objects; ++r) same = same && got.count[p][r] == want.count[p][r];
        for (int k = 0; k < criteria_in_use; ++k) same = same && got.first_priority_sum[p][k] == want.first_sum[p][k];
    }
    same = same && got.walk.kernel == kernel;
    std::printf("%s, %s build: %s\n", what, kernel_name(kernel), same ? "agrees" : "DIFFERS");
    failures += same ? 0 : 1;
}

void one_persons_file(std::mt19937& random) {
    std::memset(criteria, 0, sizeof criteria);
    std::memset(objects, 0, sizeof objects);
    const int c = 6, n = 9;
    for (int k = 0; k < c; ++k) {
        std::snprintf(criteria[k].name, sizeof criteria[k].name, "C%d", k);
        const int w = int(1 + random() % 9);
        criteria[k].weight = int8_t(random() % 2 ? w : -w);
    }
    for (int j = 0; j < n; ++j) {
        std::snprintf(objects[j].name, sizeof objects[j].name, "O%d", j);
        for (int k = 0; k < c; ++k)
            objects[j].rating[k] = j > 0 && random() % 4 == 0 ? objects[j - 1].rating[k] : int8_t(1 + random() % 5);
        objects[j].score = NEW_OBJECT_SCORE;
    }
    score_and_sort();
    const Reference want = count_by_sorting(2);
    for (const StabilityKernel kernel : stability_kernels()) {
        Stability got;
        if (!compute_stability(2, StabilityRun{2, nullptr, {}, kernel}, got)) ++failures;
        expect_same(got, want, n, c, "one person's file within 2", kernel);
    }
}

void a_groups_space(std::mt19937& random) {
    const RangedSpace space = random_ranged_space(random, 40, 5, 8);
    const Reference want = count_ranged_by_sorting(space);
    for (const StabilityKernel kernel : stability_kernels()) {
        Stability got;
        if (!compute_ranged_stability(space, StabilityRun{2, nullptr, {}, kernel}, got)) ++failures;
        expect_same(got, want, space.objects, space.criteria, "a group of 40, ranges across 0", kernel);
    }
}

}  // namespace

int main() {
    std::mt19937 random(33);
    for (int trial = 0; trial < 3; ++trial) {
        one_persons_file(random);
        a_groups_space(random);
    }
    return failures == 0 ? 0 : 1;
}

// Times the member-by-member table (cross_winners) of the group in the
// files given, as the group command builds it; prints the best of many
// runs in milliseconds. Built and run by bench/group_bench.py.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "datafile/datafile.h"
#include "tool/analysis/group.h"

int main(int argc, char** argv) {
    std::vector<MemberTables> members(size_t(argc - 1));
    for (int m = 1; m < argc; ++m) {
        std::ifstream file(argv[m], std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        MemberTables& t = members[size_t(m - 1)];
        t.name = t.file = argv[m];
        if (decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t.criteria, t.objects) !=
            ImageStatus::accepted)
            return 1;
    }
    auto group = std::make_unique<Group>();
    std::vector<std::string> problems;
    if (!match_members(members.data(), int(members.size()), *group, problems)) return 1;
    const GroupRanking ranking = rank_group(*group);
    double best = 1e9;
    int winner = 0;
    for (int run = 0; run < 200; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const CrossTable t = cross_winners(*group, ranking);
        const auto end = std::chrono::steady_clock::now();
        winner += t.winner[0][0];
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("%.4f %d\n", best, winner);
    return 0;
}

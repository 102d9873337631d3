// Every word against each orbit point once (--orbit), on the group O(3,1;Z)
// of examples/dirichlet-o31-reflections.t!k: Q = diag(-1,1,1,1), base point
// (1000000000003, 300000000007, 200000000003, 100000000001), given by
//   - its four reflections, word length 10 (1,398,100 words);
//   - the four reflections and two of their products, g0·g3 and g2·g3, word
//     length 9 (12,093,234 words; bench/o31-six-generators.t!k);
//   - the four reflections and the six products gi·gj (i < j): the words per
//     second of one and of two workers at word length 6, for the estimate of
//     10 generators at length 10 on a cluster (bench/RESULTS.md), and the
//     ball of radius 10.
// Both ways must give the same facets and rays. Prints the best wall time of
// each way (the ways alternate), the CPU time, and words over orbit.
//
//   bench_orbit [REPEATS]   (default 2)

#include "bench/dirichlet_run.h"
#include "core/utilities.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pc;

namespace {

using bench::M;

std::vector<Matrix0303BI> Reflections() {
    return {M({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}),
            M({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}),
            M({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, -1}}),
            M({{2, -1, -1, -1}, {1, 0, -1, -1}, {1, -1, 0, -1}, {1, -1, -1, 0}})};
}

Matrix0303BI Product(const Matrix0303BI& a, const Matrix0303BI& b) {
    Matrix0303BI r;
    MatMulBI<4>(r, a, b);
    return r;
}

DirichletData03 Data(std::vector<Matrix0303BI> gens, int wordLength) {
    DirichletData03 data;
    data.DirM = std::move(gens);
    data.lastDirM = static_cast<int>(data.DirM.size()) - 1;
    data.DirWLength = wordLength;
    data.QForm = M({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    data.QPoint = {BigInt("1000000000003"), BigInt("300000000007"), BigInt("200000000003"),
                   BigInt("100000000001")};
    return data;
}

using TRun = bench::TDirichletRun;

// The best of `repeats` runs of each way, the ways alternating, so that a
// burst of other work on the shared machine does not decide the ratio.
std::vector<TRun> Best(const DirichletData03& data, const std::vector<std::pair<bool, int>>& ways,
                       int repeats) {
    std::vector<TRun> best(ways.size());
    for (int round = 0; round < repeats; ++round)
        for (std::size_t k = 0; k < ways.size(); ++k) {
            TRun run = bench::TimeDirichlet(data, ways[k].second, ways[k].first, false);
            // The ways need not list the cone in the same order.
            std::sort(run.facets.begin(), run.facets.end());
            std::sort(run.rays.begin(), run.rays.end());
            if (run.wall < best[k].wall) best[k] = std::move(run);
        }
    for (const TRun& r : best)
        if (r.facets != best[0].facets || r.rays != best[0].rays) {
            std::fprintf(stderr, "the ways disagree on the cone\n");
            std::exit(1);
        }
    return best;
}

void WordsAgainstOrbit(const char* name, const DirichletData03& data, int repeats) {
    const std::vector<TRun> r = Best(data, {{false, 2}, {true, 2}}, repeats);
    std::printf("| %s | %d | %lld | %lld | %zu, %zu | %.3f s (cpu %.3f s) | %.4f s (cpu %.4f s) | "
                "%.0f |\n",
                name, data.DirWLength, static_cast<long long>(r[0].words),
                static_cast<long long>(r[1].distinct), r[0].facets.size(), r[0].rays.size(),
                r[0].wall, r[0].cpu, r[1].wall, r[1].cpu, r[0].wall / r[1].wall);
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const std::vector<Matrix0303BI> g = Reflections();
    std::vector<Matrix0303BI> six = g;
    six.push_back(Product(g[0], g[3]));
    six.push_back(Product(g[2], g[3]));
    std::vector<Matrix0303BI> ten = g;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            ten.push_back(Product(g[i], g[j]));

    std::printf("Words against --orbit, 2 workers each, best of %d\n", repeats);
    std::printf("| generators | length | words | points | facets, rays | words | orbit | "
                "words / orbit |\n|---|---|---|---|---|---|---|---|\n");
    WordsAgainstOrbit("4 reflections", Data(g, 10), repeats);
    WordsAgainstOrbit("4 reflections + 2 products", Data(six, 9), repeats);

    const std::vector<TRun> r = Best(Data(ten, 6), {{false, 1}, {false, 2}}, repeats);
    std::printf("\n10 generators, length 6, every word, best of %d\n", repeats);
    std::printf("| workers | words | time | cpu | words/s | words/s per cpu second |\n"
                "|---|---|---|---|---|---|\n");
    for (int k = 0; k < 2; ++k)
        std::printf("| %d | %lld | %.3f s | %.3f s | %.0f | %.0f |\n", k + 1,
                    static_cast<long long>(r[k].words), r[k].wall, r[k].cpu, r[k].words / r[k].wall,
                    r[k].words / r[k].cpu);
    const std::vector<TRun> ball = Best(Data(ten, 10), {{true, 2}}, 1);
    int64_t words10 = 0;
    CountWords(10, 10, words10);
    std::printf("\n10 generators, length 10: %lld words; --orbit: %lld points, %.3f s\n",
                static_cast<long long>(words10), static_cast<long long>(ball[0].distinct),
                ball[0].wall);
    return 0;
}

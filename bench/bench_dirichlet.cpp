// Dirichlet cone of the reflections generating O(3,1;Z), Q = diag(-1,1,1,1),
// base point with large coordinates (the data of
// examples/dirichlet-o31-reflections.t!k), computed with 1 and with 2
// workers in one run. Prints the best time of each, words per second and the
// speed-up.
//
//   bench_dirichlet [WORDLENGTH [REPEATS]]   (default 9 and 3; 4 letters: 4 + 4^2 + ... words)

#include "bench/dirichlet_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pc;

int main(int argc, char** argv) {
    const int wordLength = argc > 1 ? std::atoi(argv[1]) : 9;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TDirichletTexts texts;
    texts.qForm = "{{-1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}";
    texts.basePoint = "{1000000000003,300000000007,200000000003,100000000001}";
    texts.wordLength = std::to_string(wordLength);
    texts.genMatrices = "{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}},"
                        "{{1,0,0,0},{0,1,0,0},{0,0,0,1},{0,0,1,0}},"
                        "{{1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,-1}},"
                        "{{2,-1,-1,-1},{1,0,-1,-1},{1,-1,0,-1},{1,-1,-1,0}}";
    DirichletData03 data;
    const InformFn inform = [](const std::string& msg, bool) {
        std::fprintf(stderr, "%s\n", msg.c_str());
    };
    if (!ReadDataDirichlet03(texts, data, inform)) {
        std::fprintf(stderr, "could not read the data\n");
        return 1;
    }

    // The two worker counts alternate, and each keeps its best time, so a
    // burst of other work on the shared machine does not decide the ratio.
    bench::TDirichletRun best[2];
    for (int round = 0; round < repeats; ++round)
        for (int k = 0; k < 2; ++k) {
            bench::TDirichletRun run = bench::TimeDirichlet(data, k + 1, false, true);
            if (run.wall < best[k].wall) best[k] = std::move(run);
        }
    if (best[0].facets != best[1].facets || best[0].rays != best[1].rays) {
        std::fprintf(stderr, "1 and 2 workers disagree\n");
        return 1;
    }

    std::printf("Dirichlet R^4: %d generating matrices, word length %d, best of %d\n",
                data.lastDirM + 1, data.DirWLength, repeats);
    std::printf("| workers | words | facets | rays | time | cpu | words/s | speed-up "
                "|\n|---|---|---|---|---|---|---|---|\n");
    for (int k = 0; k < 2; ++k)
        std::printf("| %d | %lld | %d | %d | %.3f s | %.3f s | %.0f | %.2f |\n", k + 1,
                    static_cast<long long>(best[k].words), static_cast<int>(best[k].facets.size()),
                    static_cast<int>(best[k].rays.size()), best[k].wall, best[k].cpu,
                    best[k].words / best[k].wall, best[0].wall / best[k].wall);
    return 0;
}

// Dirichlet cone of the reflections generating O(3,1;Z), Q = diag(-1,1,1,1),
// base point with large coordinates (the data of
// examples/dirichlet-o31-reflections.t!k), computed with 1 and with 2
// workers in one run. Prints the best time of each, words per second and the
// speed-up.
//
//   bench_dirichlet [WORDLENGTH [REPEATS]]   (default 9 and 3; 4 letters: 4 + 4^2 + ... words)

#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace pc;

namespace {

std::vector<std::string> Facets(const TDirichletPolyhedron03& dp) {
    std::vector<std::string> out;
    const auto& ineqs = dp.Result().ineqs;
    for (int f = 0; f <= ineqs.last; ++f) {
        std::string s;
        for (const BigInt& c : ineqs.ee[f].comps)
            s += c.ToString() + ",";
        out.push_back(s);
    }
    return out;
}

// CPU time of the whole process: with the machine shared, the wall-clock
// speed-up is read next to the work the run actually needed.
double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

} // namespace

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
    struct Best {
        double wall = 1e300, cpu = 0;
        int64_t words = 0;
        int facets = 0, rays = 0;
        std::vector<std::string> result;
    };
    Best best[2];
    for (int round = 0; round < repeats; ++round)
        for (int k = 0; k < 2; ++k) {
            TDirichletPolyhedron03 dp;
            dp.link.sortAfter = true;
            const double c0 = ProcessSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            std::string status = dp.ComputePolyhedralCone(data, k + 1);
            if (status.empty()) status = dp.Wait();
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double cpu = ProcessSeconds() - c0;
            if (!status.empty()) {
                std::fprintf(stderr, "%s\n", status.c_str());
                return 1;
            }
            if (wall < best[k].wall)
                best[k] = {wall,
                           cpu,
                           dp.processedPlanes,
                           dp.Result().ineqs.last + 1,
                           dp.Result().rays.last + 1,
                           Facets(dp)};
        }
    if (best[0].result != best[1].result) {
        std::fprintf(stderr, "1 and 2 workers disagree\n");
        return 1;
    }

    std::printf("Dirichlet R^4: %d generating matrices, word length %d, best of %d\n",
                data.lastDirM + 1, data.DirWLength, repeats);
    std::printf("| workers | words | facets | rays | time | cpu | words/s | speed-up "
                "|\n|---|---|---|---|---|---|---|---|\n");
    for (int k = 0; k < 2; ++k)
        std::printf("| %d | %lld | %d | %d | %.3f s | %.3f s | %.0f | %.2f |\n", k + 1,
                    static_cast<long long>(best[k].words), best[k].facets, best[k].rays,
                    best[k].wall, best[k].cpu, best[k].words / best[k].wall,
                    best[0].wall / best[k].wall);
    return 0;
}

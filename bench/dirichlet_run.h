// One timed Dirichlet run for the benchmarks: wall and CPU time, the words
// enumerated and the cone's lists as text, so that two ways of computing can
// be compared in one run.
#pragma once

#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

namespace pc::bench {

struct TDirichletRun {
    double wall = 1e300, cpu = 0;
    int64_t words = 0, distinct = -1;
    // In the result's order, one line a vector.
    std::vector<std::string> facets, rays;
};

// A matrix of R^4 from its rows.
inline Matrix0303BI M(std::initializer_list<std::initializer_list<long>> rows) {
    Matrix0303BI m;
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (long x : row)
            m[r][c++] = x;
        ++r;
    }
    return m;
}

// CPU time of the whole process: with the machine shared, the wall-clock
// speed-up is read next to the work the run actually needed.
inline double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline std::vector<std::string> Lines(const ElementArrayN<4>& list) {
    std::vector<std::string> out;
    for (int i = 0; i <= list.last; ++i) {
        std::string s;
        for (const BigInt& c : list.ee[i].comps)
            s += c.ToString() + ",";
        out.push_back(s);
    }
    return out;
}

// A failed run ends the benchmark: its times would mean nothing.
inline TDirichletRun TimeDirichlet(const DirichletData03& data, int workers, bool orbit,
                                   bool sortAfter) {
    TDirichletPolyhedron03 dp;
    dp.link.orbit = orbit;
    dp.link.sortAfter = sortAfter;
    const double c0 = ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::string status = dp.ComputePolyhedralCone(data, workers);
    if (status.empty()) status = dp.Wait();
    TDirichletRun run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = ProcessSeconds() - c0;
    if (!status.empty()) {
        std::fprintf(stderr, "%s\n", status.c_str());
        std::exit(1);
    }
    run.words = dp.processedPlanes;
    run.distinct = dp.distinctPoints;
    run.facets = Lines(dp.Result().ineqs);
    run.rays = Lines(dp.Result().rays);
    return run;
}

} // namespace pc::bench

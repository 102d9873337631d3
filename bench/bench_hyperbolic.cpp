// The hyperbolic analysis of Dirichlet results of about 10^4 facets, Q =
// diag(-1,1,1,1):
//   - pairing: the reflections in F roots r of the lattice (r² = 1, the same
//     time component d, so that every mirror is a facet), word length 1,
//     base point (1,0,0,0): AnalyseHyperbolic (kinds, pairing; the vertices
//     lie beyond infinity, so no volume);
//   - volume: the compact polytope spanned by P points at Klein radius 1/2
//     (rays (2·10^6, x, y, z), |(x, y, z)| ≈ 10^6; 2P - 4 facets):
//     HyperbolicVolume from its centre;
//   - a group: PSL(2, Z[i]) on Hermitian matrices (a, b + ci; b - ci, d), Q =
//     2·det, four generators, word length 10, orbit: AnalyseHyperbolic of its
//     12 facets, whose walk stops at the last facet's word.
// The cones themselves are computed first and not timed. Prints the process
// CPU time of each step, the best of REPEATS.
//
//   bench_hyperbolic [FACETS [REPEATS]]   (default 10000 3)

#include "bench/dirichlet_run.h"
#include "bench/sphere_polytope.h"
#include "dirichlet/hyperbolic.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pc;
using pc::bench::ProcessSeconds;

namespace {

// The first `count` roots (d, a, b, c) with a² + b² + c² = d² + 1 for the
// smallest d that has that many.
std::vector<Vect03BI> Roots(int count) {
    for (long d = static_cast<long>(std::sqrt(count / 6.0));; ++d) {
        const long n = d * d + 1;
        std::vector<Vect03BI> roots;
        const long m = static_cast<long>(std::sqrt(static_cast<double>(n)));
        for (long a = -m; a <= m; ++a)
            for (long b = -m; b <= m; ++b) {
                const long rest = n - a * a - b * b;
                if (rest < 0) continue;
                const long c = std::lround(std::sqrt(static_cast<double>(rest)));
                if (c * c != rest) continue;
                roots.push_back({BigInt(d), BigInt(a), BigInt(b), BigInt(c)});
                if (c != 0) roots.push_back({BigInt(d), BigInt(a), BigInt(b), BigInt(-c)});
            }
        if (static_cast<int>(roots.size()) >= count) {
            roots.resize(count);
            return roots;
        }
    }
}

using bench::M;

// x -> x - 2·B(x, r)·r for B = diag(-1, 1, 1, 1) and B(r, r) = 1.
Matrix0303BI Reflection(const Vect03BI& r) {
    Matrix0303BI m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            BigInt x = r[i] * r[j] * BigInt(j == 0 ? 2 : -2);
            if (i == j) x += BigInt(1);
            m[i][j] = x;
        }
    return m;
}

ConeResult03 CompactHull(int points) {
    VectArrayBI03 rays = bench::SpherePoints(points, 2000000);
    TPolyhedralCone03 engine;
    const std::string msg = engine.ComputePolyhedralCone(points - 1, rays, false);
    if (!msg.empty()) {
        std::fprintf(stderr, "engine: %s\n", msg.c_str());
        std::exit(1);
    }
    return engine.TakeResult(InputType::Parametric);
}

// A failed run ends the benchmark.
ConeResult03 DirichletCone(const DirichletData03& data, bool orbit) {
    TDirichletPolyhedron03 dp;
    dp.link.orbit = orbit;
    std::string status = dp.ComputePolyhedralCone(data, 2);
    if (status.empty()) status = dp.Wait();
    if (!status.empty()) {
        std::fprintf(stderr, "%s\n", status.c_str());
        std::exit(1);
    }
    return dp.TakeResult();
}

template <class F> double BestCpu(int repeats, F f) {
    double best = 1e300;
    for (int k = 0; k < repeats; ++k) {
        const double c0 = ProcessSeconds();
        f();
        best = std::min(best, ProcessSeconds() - c0);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int facets = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    Matrix0303BI q;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q[i][j] = i != j ? 0 : (i == 0 ? -1 : 1);

    DirichletData03 data;
    for (const Vect03BI& r : Roots(facets))
        data.DirM.push_back(Reflection(r));
    data.lastDirM = static_cast<int>(data.DirM.size()) - 1;
    data.DirWLength = 1;
    data.QForm = q;
    data.QPoint = {BigInt(1), BigInt(0), BigInt(0), BigInt(0)};
    const ConeResult03 domain = DirichletCone(data, false);
    THyperbolicDomain<4> h;
    const double pairing = BestCpu(repeats, [&] { h = AnalyseHyperbolic<4>(domain, data); });
    int self = 0;
    for (int f = 0; f < static_cast<int>(h.pairing.size()); ++f)
        self += h.pairing[f].partner == f;
    std::printf("pairing: %d reflections, %d facets, %d rays, hyperbolic %d, finite volume %d, "
                "%d paired with themselves: %.3f s\n",
                data.lastDirM + 1, LiveCount<4>(domain.ineqs), LiveCount<4>(domain.rays),
                h.hyperbolic, h.finiteVolume, self, pairing);

    {
        DirichletData03 picard;
        picard.DirM = {
            M({{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 0, 1}}),    // [[1,1],[0,1]]
            M({{1, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 1, 0}, {1, 0, -2, 1}}),  // [[1,i],[0,1]]
            M({{0, 0, 0, 1}, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}}),   // [[0,-1],[1,0]]
            M({{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}})}; // [[i,0],[0,-i]]
        picard.lastDirM = 3;
        picard.DirWLength = 10;
        picard.QForm = M({{0, 0, 0, 1}, {0, -2, 0, 0}, {0, 0, -2, 0}, {1, 0, 0, 0}});
        picard.QPoint = {BigInt(35), BigInt(2), BigInt(4), BigInt(20)};
        const ConeResult03 r = DirichletCone(picard, true);
        THyperbolicDomain<4> g;
        const double seconds = BestCpu(repeats, [&] { g = AnalyseHyperbolic<4>(r, picard); });
        std::printf("group: PSL(2,Z[i]), word length 10, %d facets, %d unpaired, volume %.15g: "
                    "%.4f s\n",
                    LiveCount<4>(r.ineqs), g.unpaired, g.volume, seconds);
    }

    const ConeResult03 hull = CompactHull(facets / 2 + 2);
    const Vect03BI centre = {BigInt(1), BigInt(0), BigInt(0), BigInt(0)};
    std::vector<VertexKind> kinds = VertexKinds<4>(hull, q, centre);
    const long finite = std::count(kinds.begin(), kinds.end(), VertexKind::Finite);
    double volume = 0;
    const double seconds = BestCpu(repeats, [&] { volume = HyperbolicVolume<4>(hull, q, centre); });
    std::printf("volume: %d facets, %d rays (%ld finite), volume %.15g: %.3f s\n",
                LiveCount<4>(hull.ineqs), LiveCount<4>(hull.rays), finite, volume, seconds);
    return 0;
}

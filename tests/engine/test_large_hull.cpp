// The engine's storage for large computations: arrays of 2 MiB or more live
// in blocks of their own (huge pages where granted), and a hull large enough
// to put its working lists there still comes out right.

#include "core/utilities.h"
#include "engine/cone_result.h"
#include "engine/huge_page_allocator.h"
#include "engine/polyhedral_cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>

namespace pc {
namespace {

TEST(HugePageAllocator, GrowingAcrossTheThresholdKeepsEveryEntry) {
    HugeVector<int32_t> v;
    const std::size_t big = (std::size_t(5) << 20) / sizeof(int32_t) + 17; // past 2 blocks
    for (std::size_t i = 0; i < big; ++i)
        v.push_back(static_cast<int32_t>(i * 7));
    for (std::size_t i = 0; i < big; ++i)
        ASSERT_EQ(v[i], static_cast<int32_t>(i * 7)) << i;
#if defined(__linux__)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % HugePageAllocator<int32_t>::kHugePage,
              0u);
#endif
    v.resize(10);
    v.shrink_to_fit(); // back to an ordinary block
    EXPECT_EQ(v[9], 63);
}

// Points near the sphere of radius 10^6: tens of thousands of facets, so the
// ray lists, their states and the constraints' conflicts pass 2 MiB.
TEST(LargeHull, SpherePointsGiveAValidPolytope) {
    const int n = 30000;
    std::mt19937_64 rng(2024);
    std::normal_distribution<double> g;
    VectArrayBI03 points(n);
    for (auto& p : points) {
        const double x = g(rng), y = g(rng), z = g(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        p[0] = 1;
        p[1] = static_cast<long>(std::lround(1e6 * x / len));
        p[2] = static_cast<long>(std::lround(1e6 * y / len));
        p[3] = static_cast<long>(std::lround(1e6 * z / len));
    }
    TPolyhedralCone03 engine;
    ASSERT_EQ(engine.ComputePolyhedralCone(n - 1, points, false), "");
    const ConeResult03 r = engine.TakeResult(InputType::Parametric);
    ASSERT_TRUE(r.PointedFullDimensional());
    const int facets = r.ineqs.last + 1, vertices = r.rays.last + 1;
    ASSERT_GT(vertices, n * 9 / 10);
    // Euler's formula, the edges counted from the facets' cycles.
    long incidences = 0;
    for (int f = 0; f < facets; ++f)
        incidences += r.ineqs.ee[f].last + 1;
    ASSERT_EQ(incidences % 2, 0);
    EXPECT_EQ(vertices - incidences / 2 + facets, 2);
    // Every vertex is an input point, no two alike.
    std::set<std::array<long, 3>> seen;
    for (int v = 0; v < vertices; ++v) {
        const auto& c = r.rays.ee[v].comps;
        ASSERT_EQ(c[0], 1);
        EXPECT_TRUE(seen.insert({c[1].ToLong(), c[2].ToLong(), c[3].ToLong()}).second);
    }
    // Sampled facets: non-negative on every point, zero exactly on their
    // vertices, and primitive.
    BigInt value, gcd;
    for (int f = 0; f < facets; f += facets / 97) {
        const auto& e = r.ineqs.ee[f];
        GcdOfVectBI<4>(e.comps, gcd);
        EXPECT_EQ(gcd, 1) << "facet " << f;
        std::set<int> on(e.ker.begin(), e.ker.begin() + e.last + 1);
        for (int v = 0; v < vertices; ++v) {
            ScalarProdBI<4>(e.comps, r.rays.ee[v].comps, value);
            ASSERT_GE(value.Sign(), 0) << "facet " << f << ", vertex " << v;
            ASSERT_EQ(value.IsZero(), on.count(v) == 1) << "facet " << f << ", vertex " << v;
        }
        for (const auto& p : points) {
            ScalarProdBI<4>(e.comps, p, value);
            ASSERT_GE(value.Sign(), 0) << "facet " << f;
        }
    }
}

} // namespace
} // namespace pc

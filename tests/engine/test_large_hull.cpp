// The engine's storage for large computations: arrays of 2 MiB or more live
// in blocks of their own (huge pages where granted), and a hull large enough
// to put its working lists there still comes out right.

#include "core/utilities.h"
#include "engine/cone_result.h"
#include "engine/huge_page_allocator.h"
#include "engine/polyhedral_cone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>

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

// n points (1, x, y, z) near the sphere of the radius, every coordinate
// rounded and then multiplied by scale.
VectArrayBI03 SpherePoints(int n, double radius, long scale, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g;
    VectArrayBI03 points(n);
    for (auto& p : points) {
        const double x = g(rng), y = g(rng), z = g(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        p[0] = 1;
        p[1] = scale * std::lround(radius * x / len);
        p[2] = scale * std::lround(radius * y / len);
        p[3] = scale * std::lround(radius * z / len);
    }
    return points;
}

// The hull of `points` (rows 1, x, y, z) is a valid polytope: Euler's formula,
// every vertex an input point once, and the sampled facets primitive,
// non-negative on every point and zero exactly on their vertices.
void ExpectValidHull(const VectArrayBI03& points, const ConeResult03& r, int minVertices) {
    ASSERT_TRUE(r.PointedFullDimensional());
    const int facets = r.ineqs.last + 1, vertices = r.rays.last + 1;
    ASSERT_GE(vertices, minVertices);
    // Euler's formula, the edges counted from the facets' cycles.
    long incidences = 0;
    for (int f = 0; f < facets; ++f)
        incidences += r.ineqs.ee[f].last + 1;
    ASSERT_EQ(incidences % 2, 0);
    EXPECT_EQ(vertices - incidences / 2 + facets, 2);
    // Every vertex is an input point, no two alike.
    std::set<std::array<std::string, 3>> seen;
    for (int v = 0; v < vertices; ++v) {
        const auto& c = r.rays.ee[v].comps;
        ASSERT_EQ(c[0], 1);
        EXPECT_TRUE(seen.insert({c[1].ToString(), c[2].ToString(), c[3].ToString()}).second);
    }
    BigInt value, gcd;
    for (int f = 0; f < facets; f += std::max(1, facets / 97)) {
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

// Points near the sphere of radius 10^6: tens of thousands of facets, so the
// ray lists, their states and the constraints' conflicts pass 2 MiB.
TEST(LargeHull, SpherePointsGiveAValidPolytope) {
    const int n = 30000;
    const VectArrayBI03 points = SpherePoints(n, 1e6, 1, 2024);
    TPolyhedralCone03 engine;
    ASSERT_EQ(engine.ComputePolyhedralCone(n - 1, points, false), "");
    ExpectValidHull(points, engine.TakeResult(InputType::Parametric), n * 9 / 10);
}

// Hulls past the point where the constraints keep conflicts (the walk's
// links, the compactions renumbering them): new facets whose components
// share factors, need more than a machine word, or come from entries past
// 31 bits; and lattice points of a ball, with many coplanar and cospherical
// points, where rays on a new hyperplane lose their links.
TEST(LargeHull, WordBoundariesAndDegeneratePointsGiveValidPolytopes) {
    struct Case {
        const char* name;
        double radius;
        long scale; // every coordinate a multiple of it
        bool lattice;
    };
    const Case cases[] = {
        {"shared factors", 2e4, 6, false},
        {"components past 64 bits", 1.0e9, 1, false},
        {"entries past 31 bits", 3.0e9, 1, false},
        {"lattice ball", 13, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VectArrayBI03 points;
        if (c.lattice) {
            const int k = static_cast<int>(c.radius);
            for (int x = -k; x <= k; ++x)
                for (int y = -k; y <= k; ++y)
                    for (int z = -k; z <= k; ++z)
                        if (x * x + y * y + z * z <= k * k) points.push_back({1, x, y, z});
            std::mt19937_64 rng(7);
            std::shuffle(points.begin(), points.end(), rng);
        } else {
            points = SpherePoints(6000, c.radius, c.scale, 7);
        }
        TPolyhedralCone03 engine;
        engine.conflictRays = 256;
        ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(points.size()) - 1, points, false),
                  "");
        ExpectValidHull(points, engine.TakeResult(InputType::Parametric), c.lattice ? 100 : 5000);
    }
}

} // namespace
} // namespace pc

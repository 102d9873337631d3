#pragma once
// The polytope the drawing benchmarks use: the convex hull of n points near a
// sphere of radius 10^6, computed by the engine from the rays (1, x, y, z) and
// placed for drawing with fixed facet colours.

#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"
#include "model/extraction.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace pc::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The rays (w, x, y, z) of n points (x, y, z)/w near the sphere of radius
// 10^6/w, the same on every run.
inline VectArrayBI03 SpherePoints(int n, long w = 1) {
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> g;
    VectArrayBI03 rays(n);
    for (auto& r : rays) {
        const double x = g(rng), y = g(rng), z = g(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        r[0] = w;
        r[1] = static_cast<long>(std::lround(1e6 * x / len));
        r[2] = static_cast<long>(std::lround(1e6 * y / len));
        r[3] = static_cast<long>(std::lround(1e6 * z / len));
    }
    return rays;
}

inline bool HullOfSpherePoints(int n, ConeResult03& result, PolytopeData& poly) {
    VectArrayBI03 rays = SpherePoints(n);
    TPolyhedralCone03 engine;
    const std::string msg = engine.ComputePolyhedralCone(n - 1, rays, false);
    if (!msg.empty()) {
        std::fprintf(stderr, "engine: %s\n", msg.c_str());
        return false;
    }
    result = engine.TakeResult(InputType::Parametric);
    if (!result.PointedFullDimensional()) return false;
    std::mt19937 colours(1);
    return ExtractPolytope(result, poly, colours).placed;
}

} // namespace pc::bench

#pragma once
// Small cones for the extraction and report tests: computed by the engine from
// integer rows, or built by hand (facets as ray lists) where the engine would
// never deliver them.

#include "core/utilities.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc::test {

using IntRows = std::vector<std::vector<long>>;

template <int N> ConeResult<N> Compute(const IntRows& rows, InputType mode) {
    VectArrayBIN<N> cc(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < N; ++k)
            cc[i][k] = rows[i][k];
    PolyhedralCone<N> engine;
    const std::string failure = engine.ComputePolyhedralCone(static_cast<int>(rows.size()) - 1, cc,
                                                             mode != InputType::Parametric);
    EXPECT_EQ(failure, "");
    return engine.TakeResult(mode);
}

// The rows of the user's cone as points of the cut x0 = 1: (1, x, y, z).
inline IntRows Points(const IntRows& xyz) {
    IntRows rows;
    for (const auto& p : xyz)
        rows.push_back({1, p[0], p[1], p[2]});
    return rows;
}

// A pointed cone of R^4 given by its facets as lists of ray indices; the sets
// Z of both lists follow the lists. Components: rays (1, r, 0, 0), facets zero;
// only the incidences matter to the callers.
inline ConeResult03 HandBuilt(int nRays, const std::vector<VectInt>& facets) {
    ConeResult03 r;
    r.d = 3;
    r.pDim = 3;
    r.cutForm[0] = 1;
    r.rays.ee.resize(nRays);
    r.rays.last = nRays - 1;
    for (int k = 0; k < nRays; ++k) {
        r.rays.ee[k].good = true;
        r.rays.ee[k].comps[0] = 1;
        r.rays.ee[k].comps[1] = k;
        ClearBigSet(r.rays.ee[k].Z, static_cast<int>(facets.size()) - 1);
    }
    r.ineqs.ee.resize(facets.size());
    r.ineqs.last = static_cast<int>(facets.size()) - 1;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        auto& e = r.ineqs.ee[f];
        e.good = true;
        e.ker = facets[f];
        e.last = static_cast<int>(facets[f].size()) - 1;
        ClearBigSet(e.Z, nRays - 1);
        for (int k : facets[f]) {
            if (k >= 0) IncludeInBigSet(k, e.Z);
            if (k >= 0 && k < nRays) {
                auto& ray = r.rays.ee[k];
                ray.ker.push_back(static_cast<int32_t>(f));
                ray.last = static_cast<int>(ray.ker.size()) - 1;
                IncludeInBigSet(static_cast<int32_t>(f), ray.Z);
            }
        }
    }
    return r;
}

} // namespace pc::test

// The polytope extraction: its edge search against the plain search over every
// pair of facets (the same edges, order and facet cycles), the facts of small
// polytopes, drawing coordinates, colours and the inputs it must survive.

#include "core/failure.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "model/extraction.h"
#include "tests/report/cones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace pc;
using namespace pc::test;

namespace {

// ---- the plain quadratic search, step by step as the window once did it -------------
struct PairwiseResult {
    // gathered and edgesIOk hold what GatherEdgesAndOrderRaysInFacets and ComputeEdgesI are
    // expected to return. edgesR lists each edge as a pair of rays and edgesI as a pair of facets,
    // in the same order.
    bool gathered = false;
    int lastEdge = -1;
    PairArray edgesR;
    std::vector<VectInt> cycles; // ker[0..last] of every facet afterwards
    bool edgesIOk = false;
    PairArray edgesI;
};

// Orders the rays of one facet into a cycle from the segments found on it, with n + 1 rays and m +
// 1 segments. A facet with fewer than three rays, or with fewer than n segments, is left exactly
// as it was.
void PairwiseOrder(Element03& facet, const SegsInFacet& s) {
    const int n = facet.last, m = s.lst;
    if (n < 2 || m < n - 1) return;
    std::vector<bool> used(m + 1, false);
    // With more segments than rays, every later copy of a segment equal to an earlier one is
    // marked used, so only its first copy can be followed. The pairs are compared in order, so a
    // reversed copy counts as a different segment.
    if (m > n)
        for (int a = 0; a <= m; ++a)
            for (int b = a + 1; b <= m; ++b)
                if (s.ss[a] == s.ss[b]) used[b] = true;
    // The cycle starts with both ends of segment 0.
    VectInt cycle{s.ss[0][0], s.ss[0][1]};
    used[0] = true;
    // Each step takes the lowest-numbered unused segment touching the last ray and appends its
    // other end. With segments (0,1), (1,2), (2,0) and n = 2, the cycle 0, 1 takes (1,2) and
    // reaches its three rays as 0, 1, 2.
    while (static_cast<int>(cycle.size()) < n + 1) {
        const int x = cycle.back();
        int found = -1;
        for (int t = 1; t <= m && found < 0; ++t)
            if (!used[t] && (s.ss[t][0] == x || s.ss[t][1] == x)) found = t;
        if (found < 0) break;
        used[found] = true;
        cycle.push_back(s.ss[found][0] == x ? s.ss[found][1] : s.ss[found][0]);
    }
    // A full cycle overwrites ker[0..n]; a dead end sets last to -1, which marks the facet as
    // having no cycle.
    if (static_cast<int>(cycle.size()) == n + 1)
        std::copy(cycle.begin(), cycle.end(), facet.ker.begin());
    else
        facet.last = -1;
}

// Takes the cone by value, because ordering the facets rewrites their ray lists. With no facet or
// with one (L <= 0), nothing is gathered. Each pair i < j of facets is an edge when exactly two
// rays of facet i lie in facet j's set Z. Edges come out ordered by i and then by j, with their
// rays in facet i's order, and each edge is a segment of both facets.
PairwiseResult Pairwise(ConeResult03 r) {
    PairwiseResult out;
    auto& ee = r.ineqs.ee;
    const int L = r.ineqs.last;
    if (L <= 0) return out;
    out.gathered = true;
    std::vector<SegsInFacet> segs(L + 1);
    for (int i = 0; i <= L; ++i)
        for (int j = i + 1; j <= L; ++j) {
            VectInt got;
            // Looking stops at a third shared ray, since only exactly two shared rays make an
            // edge.
            for (int t = 0; t <= ee[i].last && got.size() < 3; ++t)
                if (InBigSet(ee[i].ker[t], ee[j].Z)) got.push_back(ee[i].ker[t]);
            if (got.size() == 2) {
                const Pair e{got[0], got[1]};
                out.edgesR.push_back(e);
                for (int f : {i, j}) {
                    segs[f].ss.push_back(e);
                    ++segs[f].lst;
                }
            }
        }
    // lastEdge is -1 when no pair of facets shares exactly two rays.
    out.lastEdge = static_cast<int>(out.edgesR.size()) - 1;
    for (int f = 0; f <= L; ++f) {
        PairwiseOrder(ee[f], segs[f]);
        // A cycle is recorded for every facet, and it is empty for a facet whose last became -1.
        out.cycles.emplace_back(ee[f].ker.begin(), ee[f].ker.begin() + (ee[f].last + 1));
    }
    // Fewer than two edges count as a failed facet enumeration, as in the "a single edge" case.
    if (out.lastEdge <= 0) return out;
    for (const Pair& e : out.edgesR) {
        // A ray's Z holds the facets it lies on, so the intersection holds the facets containing
        // both ends of the edge. Exactly two are needed for every edge, or the whole enumeration
        // fails.
        const BigSet s = IntersectBigSets(r.rays.ee[e[0]].Z, r.rays.ee[e[1]].Z);
        VectInt got;
        for (int k = 0; k <= L && got.size() < 3; ++k)
            if (InBigSet(k, s)) got.push_back(k);
        if (got.size() != 2) return out;
        out.edgesI.push_back({got[0], got[1]});
    }
    out.edgesIOk = true;
    return out;
}

// Runs the extraction on a copy of the input and compares it with the pairwise search step by
// step. ComputeEdgesI runs only when gathering succeeded.
void ExpectSameAsPairwise(const ConeResult03& input, const std::string& what) {
    SCOPED_TRACE(what);
    const PairwiseResult want = Pairwise(input);
    ConeResult03 r = input;
    PolytopeData p;
    ASSERT_EQ(GatherEdgesAndOrderRaysInFacets(r, p), want.gathered);
    if (!want.gathered) return;
    EXPECT_EQ(p.lastEdge, want.lastEdge);
    // edgesListR may be longer than the live edges, so only its first lastEdge + 1 entries are
    // compared.
    EXPECT_EQ(PairArray(p.edgesListR.begin(), p.edgesListR.begin() + (p.lastEdge + 1)),
              want.edgesR);
    for (int f = 0; f <= r.ineqs.last; ++f) {
        const auto& e = r.ineqs.ee[f];
        EXPECT_EQ(VectInt(e.ker.begin(), e.ker.begin() + (e.last + 1)), want.cycles[f])
            << "facet " << f;
    }
    ASSERT_EQ(ComputeEdgesI(r, p), want.edgesIOk);
    if (want.edgesIOk) {
        EXPECT_EQ(p.edgesListI, want.edgesI);
    }
}

// ---- polytopes -------------------------------------------------------------------------------
const IntRows kCubeForms = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                            {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};
const IntRows kTetrahedron = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
const IntRows kPrism = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
const IntRows kSquarePyramid = Points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1}});

// Deterministic for a given seed, with each coordinate drawn from [-range, range].
IntRows RandomPoints(unsigned seed, int n, long range) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> c(-range, range);
    IntRows pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({c(rng), c(rng), c(rng)});
    return Points(pts);
}

// Two tetrahedra glued along the two triangles of facet 0, which therefore has
// six rays whose segments close into two triangles instead of one cycle.
ConeResult03 TwoTrianglesFacet() {
    // Facet 0 meets facets 1 to 6 in the segments (0,1), (1,2), (2,0), (3,4), (4,5), (5,3). The
    // cycle 0, 1, 2, 0 reaches a dead end after four rays, so facet 0's last becomes -1. Facets 1
    // to 3 and 4 to 6 add three edges each, giving 12 edges.
    return HandBuilt(
        8, {{0, 1, 2, 3, 4, 5}, {0, 1, 6}, {1, 2, 6}, {2, 0, 6}, {3, 4, 7}, {4, 5, 7}, {5, 3, 7}});
}

// The cube with a seventh "facet" touching it only along the edge of rays p, q:
// that edge lies on three facets.
ConeResult03 CubeWithEdgeOnThreeFacets(int& p, int& q) {
    ConeResult03 r = Compute<4>(kCubeForms, InputType::Hyperplanes);
    p = r.ineqs.ee[0].ker[0];
    q = r.ineqs.ee[0].ker[1];
    // The extra facet copies facet 0's components but lies only on rays p and q, with a Z sized
    // for the cone's rays.
    Element03 extra;
    extra.good = true;
    extra.comps = r.ineqs.ee[0].comps;
    extra.ker = {p, q};
    extra.last = 1;
    ClearBigSet(extra.Z, r.rays.last);
    IncludeInBigSet(p, extra.Z);
    IncludeInBigSet(q, extra.Z);
    // The extra facet takes the next index, 6 for the cube.
    const int f = ++r.ineqs.last;
    r.ineqs.ee.push_back(extra);
    for (int k : {p, q}) {
        auto& ray = r.rays.ee[k];
        // Each ray's list is first cut to its live part, so that f lands right after the last live
        // entry. Z is updated too, keeping both incidence records consistent for the edge search.
        ray.ker.resize(ray.last + 1);
        ray.ker.push_back(f);
        ++ray.last;
        IncludeInBigSet(f, ray.Z);
    }
    return r;
}

// Looks through the live edges in both orientations.
bool Adjacent(const PolytopeData& p, int a, int b) {
    for (int e = 0; e <= p.lastEdge; ++e)
        if ((p.edgesListR[e][0] == a && p.edgesListR[e][1] == b) ||
            (p.edgesListR[e][0] == b && p.edgesListR[e][1] == a))
            return true;
    return false;
}

} // namespace

TEST(Extraction, SameEdgesOrderAndCyclesAsThePairwiseSearch) {
    ExpectSameAsPairwise(Compute<4>(kCubeForms, InputType::Hyperplanes), "cube from 1-forms");
    ExpectSameAsPairwise(Compute<4>(Points({{0, 0, 0},
                                            {1, 0, 0},
                                            {0, 1, 0},
                                            {1, 1, 0},
                                            {0, 0, 1},
                                            {1, 0, 1},
                                            {0, 1, 1},
                                            {1, 1, 1}}),
                                    InputType::Parametric),
                         "cube from rays");
    ExpectSameAsPairwise(Compute<4>(kTetrahedron, InputType::Parametric), "tetrahedron");
    ExpectSameAsPairwise(Compute<4>(kPrism, InputType::Parametric), "prism");
    ExpectSameAsPairwise(Compute<4>(kSquarePyramid, InputType::Parametric), "square pyramid");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Small ranges give coplanar points: facets with many rays.
        ConeResult03 r =
            Compute<4>(RandomPoints(seed, 40, seed % 2 ? 3 : 1000), InputType::Parametric);
        ExpectSameAsPairwise(r, "random points, seed " + std::to_string(seed));
        // Shuffling every facet's live ray list changes the order in which both searches meet the
        // rays, and they must still agree.
        std::mt19937 rng(seed);
        for (int f = 0; f <= r.ineqs.last; ++f)
            std::shuffle(r.ineqs.ee[f].ker.begin(),
                         r.ineqs.ee[f].ker.begin() + (r.ineqs.ee[f].last + 1), rng);
        ExpectSameAsPairwise(r, "shuffled incidence lists, seed " + std::to_string(seed));
    }
    // Only the returned cone is used here; the two rays matter in
    // EdgeOnThreeFacetsFailsTheEnumeration.
    int p, q;
    ExpectSameAsPairwise(CubeWithEdgeOnThreeFacets(p, q), "edge on three facets");
    ExpectSameAsPairwise(TwoTrianglesFacet(), "facet of two triangles");
    // Facets 1 and 2 are equal: facet 0 finds its first segment twice, the
    // copy before the segment that continues the cycle.
    ExpectSameAsPairwise(HandBuilt(5, {{0, 1, 2}, {0, 1, 3}, {0, 1, 3}, {1, 2, 4}, {2, 0, 4}}),
                         "facet given twice");
}

TEST(Extraction, CubeAndTetrahedron) {
    struct Case {
        const char* what;
        ConeResult03 cone;
        int edges, triangles;
    } cases[] = {
        {"cube", Compute<4>(kCubeForms, InputType::Hyperplanes), 12, 12},
        {"tetrahedron", Compute<4>(kTetrahedron, InputType::Parametric), 6, 4},
        {"prism", Compute<4>(kPrism, InputType::Parametric), 9, 8},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PolytopeData p;
        // The generator only draws the colours; the geometry checked below does not depend on it.
        std::mt19937 rng(7);
        const ExtractionOutcome out = ExtractPolytope(c.cone, p, rng);
        EXPECT_TRUE(out.placed);
        EXPECT_TRUE(out.facetsOfEdges);
        EXPECT_EQ(p.lastEdge + 1, c.edges);
        EXPECT_EQ(p.trData.last + 1, c.triangles);

        // Every facet is a cycle of edges; its triangles fan out of its first ray.
        std::set<Pair> facetPairs;
        // After extraction each facet's live rays form a cycle, so consecutive rays, and the last
        // with the first, are joined by an edge.
        for (int f = 0; f <= c.cone.ineqs.last; ++f) {
            const auto& e = c.cone.ineqs.ee[f];
            ASSERT_GE(e.last, 2);
            for (int t = 0; t <= e.last; ++t)
                EXPECT_TRUE(Adjacent(p, e.ker[t], e.ker[(t + 1) % (e.last + 1)]));
        }
        for (int t = 0; t <= p.trData.last; ++t) {
            const Triangle& tr = p.trData.tt[t];
            EXPECT_EQ(tr.pts[0], c.cone.ineqs.ee[tr.facet].ker[0]);
        }
        // Each edge names its two facets in ascending order, no two edges share a pair of facets,
        // and both facets contain both of the edge's rays.
        for (int e = 0; e <= p.lastEdge; ++e) {
            const Pair fi = p.edgesListI[e];
            EXPECT_LT(fi[0], fi[1]);
            EXPECT_TRUE(facetPairs.insert(fi).second) << "two edges on one pair of facets";
            for (int f : fi)
                for (int k : p.edgesListR[e])
                    EXPECT_TRUE(InBigSet(k, c.cone.ineqs.ee[f].Z));
        }
        if (c.edges == 6) {
            // In a tetrahedron every two facets share an edge, so all C(4,2) = 6 pairs occur.
            EXPECT_EQ(facetPairs.size(), 6u); // every pair of the 4 facets
        }
    }
}

TEST(Extraction, FacetsSharingOneRayHaveNoEdge) {
    // The square pyramid has 4 base edges and 4 side edges, 8 in all. Each pair of opposite side
    // triangles shares only the apex and must yield no edge.
    ConeResult03 cone = Compute<4>(kSquarePyramid, InputType::Parametric);
    PolytopeData p;
    std::mt19937 rng(1);
    ExtractPolytope(cone, p, rng);
    EXPECT_EQ(p.lastEdge + 1, 8);
    int apex = 0;
    // The apex is found as the first ray whose component 3 is 1.
    while (cone.rays.ee[apex].comps[3] != 1)
        ++apex;
    int oneRayPairs = 0;
    for (int a = 0; a <= cone.ineqs.last; ++a)
        for (int b = a + 1; b <= cone.ineqs.last; ++b) {
            int shared = 0;
            for (int k = 0; k <= cone.rays.last; ++k)
                shared += InBigSet(k, cone.ineqs.ee[a].Z) && InBigSet(k, cone.ineqs.ee[b].Z);
            if (shared != 1) continue;
            ++oneRayPairs;
            EXPECT_TRUE(InBigSet(apex, cone.ineqs.ee[a].Z));
            for (int e = 0; e <= p.lastEdge; ++e)
                EXPECT_NE(p.edgesListI[e], (Pair{a, b}));
        }
    EXPECT_EQ(oneRayPairs, 2); // the opposite side faces
}

TEST(Extraction, DrawingCoordinates) {
    ConeResult03 cone = Compute<4>(kCubeForms, InputType::Hyperplanes);
    PolytopeData p;
    // Coordinates 1 to 3 are stretched by 2, 1 and 0.5 for drawing.
    p.axesScales = {2, 1, 0.5};
    std::mt19937 rng(3);
    ASSERT_TRUE(ExtractPolytope(cone, p, rng).placed);
    // The cube's cut form gives the identity M4. Each vertex is divided by its product with M4's
    // first row and then scaled per axis, while vDataBase keeps the unscaled coordinates.
    EXPECT_EQ(p.cutForm, (Vector03{1, 0, 0, 0}));
    EXPECT_EQ(p.M4, (Matrix0303{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));
    ASSERT_EQ(p.vData.last, 7);
    for (int r = 0; r <= 7; ++r) {
        const auto& ray = cone.rays.ee[r].comps;
        EXPECT_EQ(p.vData.vv[r], (Vector03{1, 2.0 * ray[1].ToDouble(), ray[2].ToDouble(),
                                           0.5 * ray[3].ToDouble()}));
        EXPECT_EQ(p.vDataBase.vv[r][1], ray[1].ToDouble());
    }
    // Outward unit normals and centres of the faces of the stretched cube.
    for (int f = 0; f <= 5; ++f) {
        const FacetR& fr = p.fData.ff[f];
        EXPECT_NEAR(Norm3(fr.normal), 1, 1e-12);
        // The stretched unit cube spans [0,2] × [0,1] × [0,0.5], which centres it at (1, 0.5,
        // 0.25).
        const Vector3 centre{1, 0.5, 0.25};
        Vector3 out;
        for (int k = 0; k < 3; ++k)
            out[k] = fr.bar[k] - centre[k];
        // The smallest half-width is 0.25, so a face's centre lies at least 0.25 out along its
        // normal, which is above the 0.2 bound. In the two directions across the face, the centre
        // matches the cube's.
        EXPECT_GT(ScalarProd3(out, fr.normal), 0.2);
        for (int k = 0; k < 3; ++k)
            if (std::abs(fr.normal[k]) < 0.5) {
                EXPECT_NEAR(fr.bar[k], centre[k], 1e-12);
            }
    }

    // A first row of M4 that vanishes on vertex 1 but not on vertex 0 places
    // vertex 0 and stops at vertex 1, leaving it and the later ones as they were.
    PolytopeData bad = p;
    const Vector03& v0 = bad.vDataBase.vv[0];
    const Vector03& v1 = bad.vDataBase.vv[1];
    Vector03 row{0, v0[1] - v1[1], v0[2] - v1[2], v0[3] - v1[3]};
    row[0] = -(row[1] * v1[1] + row[2] * v1[2] + row[3] * v1[3]);
    bad.M4[0] = row;
    const double w0 = ScalarProd03(row, v0);
    ASSERT_GT(w0, 0);
    // ApplySpaceMatrix returns false at the first vertex whose w vanishes. Vertex 0 has already
    // been divided by w0 and scaled, and the later vertices keep the values copied from p.
    EXPECT_FALSE(ApplySpaceMatrix(cone, bad));
    EXPECT_EQ(bad.vData.vv[0], (Vector03{1, 2 * v0[1] / w0, v0[2] / w0, 0.5 * v0[3] / w0}));
    for (int r = 1; r <= 7; ++r)
        EXPECT_EQ(bad.vData.vv[r], p.vData.vv[r]);
}

TEST(Extraction, RotationFromTheCutForm) {
    // The orthant's cut form (1, 1, 1, 1): M4 is orthogonal with the unit cut
    // form as first row, and every vertex lands on w = 1.
    ConeResult03 cone = Compute<4>({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                                   InputType::Hyperplanes);
    // The cut form's last entry is 1, so all four entries are 1 here.
    ASSERT_EQ(cone.cutForm[3], 1);
    PolytopeData p;
    std::mt19937 rng(5);
    ASSERT_TRUE(ExtractPolytope(cone, p, rng).placed);
    // The unit cut form is (1, 1, 1, 1) divided by its length 2.
    EXPECT_EQ(p.cutForm, (Vector03{0.5, 0.5, 0.5, 0.5}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.M4[0][i], 0.5);
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += p.M4[i][k] * p.M4[j][k];
            // The rows of M4 are orthonormal: M4 times its transpose is the identity within 1e-15.
            EXPECT_NEAR(s, i == j, 1e-15);
        }
    }
    for (int r = 0; r <= p.vData.last; ++r)
        EXPECT_EQ(p.vData.vv[r][0], 1);
    // A zero cut form gives the zero vector and is not divided by its zero length.
    EXPECT_EQ(UnitCutForm(Vect03BI{}), (Vector03{0, 0, 0, 0}));
}

TEST(Extraction, ColoursFromTheGivenGenerator) {
    ConeResult03 cone = Compute<4>(kPrism, InputType::Parametric);
    // Extracts with a generator seeded here and returns each facet's colour.
    auto colours = [&](unsigned seed, PolytopeData& p) {
        std::mt19937 rng(seed);
        ExtractPolytope(cone, p, rng);
        std::vector<uint32_t> c;
        for (int f = 0; f <= p.fData.last; ++f)
            c.push_back(p.fData.ff[f].bclr);
        return c;
    };
    PolytopeData a, b, c;
    const auto first = colours(11, a);
    EXPECT_EQ(colours(11, b), first);
    EXPECT_NE(colours(12, c), first);
    // The seed changes only the colours; the triangle count stays the same.
    EXPECT_EQ(a.trData.tt.size(), c.trData.tt.size());
    for (uint32_t clr : first)
        for (int shift : {0, 8, 16, 24}) {
            const uint32_t ch = (clr >> shift) & 0xFF;
            if (shift == 24)
                EXPECT_EQ(ch, 0u);
            else
                EXPECT_TRUE(ch >= 24 && ch <= 123) << ch;
        }

    // A facet without triangles keeps the colour its record held.
    ConeResult03 twoTriangles = TwoTrianglesFacet();
    PolytopeData d;
    // The facet records are sized in advance so that facet 0's colour exists before extraction.
    // Facet 0 loses its cycle, so the six triangles all come from facets 1 to 6.
    d.fData.ff.assign(7, FacetR{});
    d.fData.ff[0].bclr = 0x123456;
    std::mt19937 rng(1);
    ExtractPolytope(twoTriangles, d, rng);
    EXPECT_EQ(d.fData.ff[0].bclr, 0x123456u);
    EXPECT_EQ(d.trData.last + 1, 6);
    for (int t = 0; t <= d.trData.last; ++t)
        EXPECT_NE(d.trData.tt[t].facet, 0);
}

TEST(Extraction, BadResults) {
    struct Case {
        const char* what;
        ConeResult03 cone;
        bool gathered;
        int lastEdge;
        bool facetsOfEdges;
        std::vector<int> facetLasts; // every facet's last afterwards
    } cases[] = {
        {"no facet", HandBuilt(3, {}), false, -1, false, {}},
        {"one facet", HandBuilt(3, {{0, 1, 2}}), false, -1, false, {2}},
        {"no ray", HandBuilt(0, {{}, {}, {}}), true, -1, false, {-1, -1, -1}},
        {"segments that do not chain", TwoTrianglesFacet(), true, 11, true, {-1, 2, 2, 2, 2, 2, 2}},
        {"a ray outside the list", HandBuilt(3, {{0, 1, 2}, {0, 1, 7}}), false, -1, false, {2, 2}},
        {"a negative ray", HandBuilt(3, {{0, 1, 2}, {0, -1, 2}}), false, -1, false, {2, 2}},
        {"a single edge", HandBuilt(3, {{0, 1, 2}, {0, 1}}), true, 0, false, {2, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PolytopeData p;
        // Stale values show that gathering resets lastEdge, even when it fails.
        p.lastEdge = 5; // left from an earlier result
        p.edgesListR.assign(6, Pair{0, 1});
        EXPECT_EQ(GatherEdgesAndOrderRaysInFacets(c.cone, p), c.gathered);
        EXPECT_EQ(p.lastEdge, c.lastEdge);
        // The edge list always has room for every live edge.
        EXPECT_GE(static_cast<int>(p.edgesListR.size()), p.lastEdge + 1);
        EXPECT_EQ(ComputeEdgesI(c.cone, p), c.facetsOfEdges);
        EXPECT_GE(static_cast<int>(p.edgesListI.size()), c.facetsOfEdges ? p.lastEdge + 1 : 0);
        for (std::size_t f = 0; f < c.facetLasts.size(); ++f)
            EXPECT_EQ(c.cone.ineqs.ee[f].last, c.facetLasts[f]);

        // Gathering above has already rewritten c.cone's facets, so the full extraction runs on a
        // second copy.
        ConeResult03 again = c.cone;
        PolytopeData q;
        std::mt19937 rng(2);
        // When gathering fails, ExtractPolytope throws TPolyError with kFailedComputationOfEdges
        // as its message.
        if (!c.gathered) {
            try {
                ExtractPolytope(again, q, rng);
                ADD_FAILURE() << "no failure";
            } catch (const TPolyError& e) {
                EXPECT_STREQ(e.what(), kFailedComputationOfEdges);
            }
        } else {
            const ExtractionOutcome out = ExtractPolytope(again, q, rng);
            EXPECT_EQ(out.facetsOfEdges, c.facetsOfEdges);
            // Every triangle refers only to placed vertices.
            for (int t = 0; t <= q.trData.last; ++t)
                for (int k : q.trData.tt[t].pts)
                    EXPECT_TRUE(k >= 0 && k <= q.vData.last);
        }
    }
}

TEST(Extraction, EdgeOnThreeFacetsFailsTheEnumeration) {
    int p, q;
    ConeResult03 cone = CubeWithEdgeOnThreeFacets(p, q);
    PolytopeData poly;
    std::mt19937 rng(9);
    // The vertices are placed, but the edge enumeration fails, because the edge p, q lies on three
    // facets.
    const ExtractionOutcome out = ExtractPolytope(cone, poly, rng);
    EXPECT_TRUE(out.placed);
    EXPECT_FALSE(out.facetsOfEdges);
    // The edge is found once for each of the three pairs of its facets.
    int copies = 0;
    for (int e = 0; e <= poly.lastEdge; ++e)
        copies += (poly.edgesListR[e] == Pair{p, q}) || (poly.edgesListR[e] == Pair{q, p});
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(cone.ineqs.ee[6].last, 1); // the extra facet keeps its two rays, no triangle
    for (int t = 0; t <= poly.trData.last; ++t)
        EXPECT_NE(poly.trData.tt[t].facet, 6);
}

namespace {

// Copies integer rows into the engine's four-component big-integer rows.
VectArrayBI03 ToRows(const IntRows& rows) {
    VectArrayBI03 cc(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < 4; ++k)
            cc[i][k] = rows[i][k];
    return cc;
}

void ExpectSameResult(const ConeResult03& a, const ConeResult03& b) {
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.pDim, b.pDim);
    EXPECT_EQ(a.iType, b.iType);
    // Compares both element lists through a pointer to member. Each list must hold only its live
    // records, and only the live part of each incidence list is compared.
    for (Element03Array ConeResult03::*list : {&ConeResult03::ineqs, &ConeResult03::rays}) {
        const Element03Array& x = a.*list;
        const Element03Array& y = b.*list;
        ASSERT_EQ(x.last, y.last);
        ASSERT_EQ(x.ee.size(), static_cast<std::size_t>(x.last + 1));
        for (int i = 0; i <= x.last; ++i) {
            EXPECT_EQ(x.ee[i].comps, y.ee[i].comps);
            EXPECT_EQ(VectInt(x.ee[i].ker.begin(), x.ee[i].ker.begin() + (x.ee[i].last + 1)),
                      VectInt(y.ee[i].ker.begin(), y.ee[i].ker.begin() + (y.ee[i].last + 1)));
        }
    }
}

} // namespace

TEST(ConeResult, TakingTheListsEmptiesTheEngine) {
    const VectArrayBI03 prism = ToRows(kPrism);
    TPolyhedralCone03 engine;
    // The engine takes the index of the last row; an empty returned text means success.
    ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(prism.size()) - 1, prism, false), "");
    const ConeResult03 taken = engine.TakeResult(InputType::Parametric);
    EXPECT_EQ(taken.rays.last, 5); // the user's rays, not the engine's
    EXPECT_EQ(taken.ineqs.last, 4);
    EXPECT_EQ(taken.rays.ee.size(), 6u); // only the live records
    // Nothing is left behind to be taken twice.
    const ConeResult03 again = engine.TakeResult(InputType::Parametric);
    EXPECT_EQ(again.rays.last, -1);
    EXPECT_EQ(again.ineqs.last, -1);
}

// The window keeps one engine for the whole run: after its lists were taken
// it must compute the next cone as a new engine does.
TEST(ConeResult, EngineComputesAgainAfterTheListsAreTaken) {
    const VectArrayBI03 prism = ToRows(kPrism);
    const VectArrayBI03 random = ToRows(RandomPoints(3, 60, 100));
    TPolyhedralCone03 engine, fresh;
    ConeResult03 taken;
    ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(prism.size()) - 1, prism, false), "");
    // The first result is discarded; only the engine's state after the take matters.
    taken = engine.TakeResult(InputType::Parametric);
    ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(random.size()) - 1, random, false), "");
    taken = engine.TakeResult(InputType::Parametric);
    ASSERT_EQ(fresh.ComputePolyhedralCone(static_cast<int>(random.size()) - 1, random, false), "");
    // The reused engine's second cone must equal a fresh engine's result, in every component and
    // incidence list.
    ExpectSameResult(fresh.TakeResult(InputType::Parametric), taken);
}

// The word count, the form and the energies belong to a Dirichlet result only.
TEST(ConeResult, TheWordCountComesWithTheDirichletResultOnly) {
    DirichletData<4> data;
    Matrix0303BI identity;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            identity[i][j] = i == j ? 1 : 0;
    data.DirM = {identity, identity};
    // lastDirM is the index of the last generating matrix, so there are two generators.
    data.lastDirM = 1;
    data.DirWLength = 3;
    data.QPoint = {BigInt(1), BigInt(2), BigInt(3), BigInt(4)};
    data.QForm = identity;
    DirichletPolyhedron<4> driver;
    ASSERT_EQ(driver.ComputePolyhedralCone(data, 1), "");
    // Wait returns the run's error text, empty on success, and is called before Result.
    ASSERT_EQ(driver.Wait(), "");
    ConeResult03 r = driver.Result();
    EXPECT_EQ(r.iType, InputType::Dirichlet);
    EXPECT_EQ(r.words, 14); // 2 + 4 + 8 words
    // A Dirichlet result leaves distinctPoints at -1, with one energy per live ray.
    EXPECT_EQ(r.distinctPoints, -1);
    EXPECT_EQ(r.qForm, identity);
    EXPECT_EQ(r.energies.size(), static_cast<std::size_t>(LiveCount<4>(r.rays)));

    const VectArrayBI03 prism = ToRows(kPrism);
    TPolyhedralCone03 engine;
    ASSERT_EQ(engine.ComputePolyhedralCone(static_cast<int>(prism.size()) - 1, prism, false), "");
    r = engine.TakeResult(InputType::Parametric);
    // A result from the plain engine carries no word count and no energies.
    EXPECT_EQ(r.words, -1);
    EXPECT_TRUE(r.energies.empty());
}

/*
 * Turns an exact cone result into drawing data for the polytope cut out by the cut form. It first
 * pairs facets that share rays to find edges, chaining each facet's boundary segments into a
 * cyclic ray order. It then converts rays to doubles, builds fan triangles and colours, and forms
 * the rotation and scale matrices that ApplySpaceMatrix uses to place vertices, normals and
 * barycentres. Last, it finds the two facets of each edge. ExtractPolytope runs these steps in the
 * order their shared PolytopeData fields require; ExtractEdges runs only the exact ones.
 */
#include "model/extraction.h"

#include "core/failure.h"
#include "core/utilities.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pc {

namespace {

// Calls f(k) for every member k < limit of s, in ascending order.
template <class F> void ForEachMember(const BigSet& s, int32_t limit, F f) {
    ForEachInBigSet(s, [&](int32_t k) {
        if (k >= limit) return false;
        f(k);
        return true;
    });
}

// lst is the index of the last segment; ss grows to lst + 2 when full, so it is often longer than
// the segments stored, and readers must bound by lst, not by size.
void AppendSegment(SegsInFacet& s, Pair seg) {
    ++s.lst;
    if (s.lst >= static_cast<int32_t>(s.ss.size())) s.ss.resize(s.lst + 2);
    s.ss[s.lst] = seg;
}

// Every ray of every facet list is a ray of the result, and no list claims
// more entries than it stores.
bool FacetListsConsistent(const ConeResult03& r) {
    // Checked before any ker entry is used as an index into containing, segs or the ray arrays.
    const int nRays = LiveCount<4>(r.rays);
    for (int f = 0; f < LiveCount<4>(r.ineqs); ++f) {
        const Element03& e = r.ineqs.ee[f];
        if (e.last + 1 > static_cast<int>(e.ker.size())) return false;
        for (int t = 0; t < KerCount<4>(e); ++t)
            if (e.ker[t] < 0 || e.ker[t] >= nRays) return false;
    }
    return true;
}

const Matrix0303 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

} // namespace

bool GatherEdgesAndOrderRaysInFacets(ConeResult03& result, PolytopeData& poly) {
    const int nFacets = LiveCount<4>(result.ineqs);
    // On failure the edge list is emptied, so a later ComputeEdgesI sees lastEdge -1 and reports
    // false.
    if (nFacets <= 1 || !FacetListsConsistent(result)) {
        poly.edgesListR.clear();
        poly.lastEdge = -1;
        return false;
    }
    if (result.pDim < 3) return true;
    auto& ee = result.ineqs.ee;
    const int nRays = LiveCount<4>(result.rays);

    // containing[k]: the facets whose set Z holds ray k, ascending. Facet pairs
    // that share no ray cannot share an edge, so only these are examined.
    std::vector<VectInt> containing(nRays);
    // Facets are visited in ascending j, so every containing[k] comes out sorted, as the
    // upper_bound below requires.
    for (int j = 0; j < nFacets; ++j)
        ForEachMember(ee[j].Z, nRays, [&](int32_t k) { containing[k].push_back(j); });

    std::vector<SegsInFacet> segs(nFacets);
    for (auto& s : segs)
        s.ss.resize(3);
    poly.edgesListR.clear();
    poly.edgesListR.reserve(static_cast<std::size_t>(3 * (nFacets - 1) / 2));
    poly.lastEdge = -1;

    // For facet i and every later facet j: the rays of i's list, in list order,
    // that lie in Z of j, counted up to the third.
    VectInt count(nFacets, 0);
    PairArray found(nFacets);
    VectInt touched;
    for (int i = 0; i < nFacets; ++i) {
        touched.clear();
        const Element03& fi = ee[i];
        for (int t = 0; t < KerCount<4>(fi); ++t) {
            const int32_t k = fi.ker[t];
            const VectInt& js = containing[k];
            // Only facets after i are counted, so each pair is examined once.
            for (auto it = std::upper_bound(js.begin(), js.end(), i); it != js.end(); ++it) {
                const int32_t j = *it;
                if (count[j] == 0) touched.push_back(j);
                if (count[j] < 2) found[j][count[j]] = k;
                if (count[j] < 3) ++count[j];
            }
        }
        // Sorting makes the edges come out in ascending j, the order a scan over every pair would
        // give; resetting count keeps it zero for the next i.
        std::sort(touched.begin(), touched.end());
        for (int32_t j : touched) {
            if (count[j] == 2) {
                const Pair edge{found[j][0], found[j][1]};
                poly.edgesListR.push_back(edge);
                ++poly.lastEdge;
                AppendSegment(segs[i], edge);
                AppendSegment(segs[j], edge);
            }
            count[j] = 0;
        }
    }

    for (int f = 0; f < nFacets; ++f)
        OrderRaysInFacet(ee[f], segs[f]);
    return true;
}

void OrderRaysInFacet(Element03& facet, const SegsInFacet& segments) {
    const int n = facet.last;
    const int m = std::min<int>(segments.lst, static_cast<int>(segments.ss.size()) - 1);
    // The facet has n + 1 rays and needs at least n segments (indices 0..n-1) to chain them. With
    // fewer than three rays, too few segments, or a list that disagrees with last, ker is left as
    // it is.
    if (n < 2 || m < n - 1 || KerCount<4>(facet) != n + 1) return;
    const PairArray& ss = segments.ss;
    std::vector<char> used(m + 1, 0);

    // Indices are sorted by (segment, index), so among equal segments the lowest index stays
    // unused and every later copy is marked spent before chaining starts.
    if (m > n) { // a segment found twice is used once: every later copy is spent
        VectInt order(m + 1);
        for (int s = 0; s <= m; ++s)
            order[s] = s;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return ss[a] != ss[b] ? ss[a] < ss[b] : a < b; });
        for (int t = 1; t <= m; ++t)
            if (ss[order[t]] == ss[order[t - 1]]) used[order[t]] = 1;
    }

    // The segments 1..m by ray, each ray's in ascending segment order; the
    // first unused one at a ray is then found by moving a cursor forward, since
    // a segment never becomes unused again.
    std::vector<std::pair<int32_t, int32_t>> byRay; // (ray, segment)
    byRay.reserve(2 * m);
    for (int s = 1; s <= m; ++s) {
        byRay.emplace_back(ss[s][0], s);
        if (ss[s][1] != ss[s][0]) byRay.emplace_back(ss[s][1], s);
    }
    std::sort(byRay.begin(), byRay.end());
    VectInt cursor(byRay.size());
    for (std::size_t t = 0; t < byRay.size(); ++t)
        cursor[t] = static_cast<int32_t>(t);

    VectInt cycle(n + 1);
    // The chain starts from segment 0's two ends, so every cycle begins where the first-found edge
    // does.
    cycle[0] = ss[0][0];
    cycle[1] = ss[0][1];
    used[0] = 1;
    int placed = 2;
    // Example: four rays with segments (a,b), (b,c), (c,d), (d,a) give a, b; at b segment 0 is
    // spent, so (b,c) adds c, then (c,d) adds d. placed reaches 4 = n + 1, and (d,a) is never
    // needed.
    while (placed <= n) {
        const int32_t x = cycle[placed - 1];
        const auto first =
            std::lower_bound(byRay.begin(), byRay.end(), std::make_pair(x, int32_t{0}));
        if (first == byRay.end() || first->first != x) break;
        const std::size_t head = static_cast<std::size_t>(first - byRay.begin());
        std::size_t t = static_cast<std::size_t>(cursor[head]);
        while (t < byRay.size() && byRay[t].first == x && used[byRay[t].second])
            ++t;
        cursor[head] = static_cast<int32_t>(t);
        if (t == byRay.size() || byRay[t].first != x) break;
        const Pair& seg = ss[byRay[t].second];
        used[byRay[t].second] = 1;
        cycle[placed++] = seg[0] == x ? seg[1] : seg[0];
    }

    // A chain that stops early, at a ray with no unused segment, empties the facet instead of
    // leaving a partial order.
    if (placed == n + 1)
        std::copy(cycle.begin(), cycle.end(), facet.ker.begin());
    else
        facet.last = -1;
}

Vector03 UnitCutForm(const Vect03BI& cutForm) {
    Vector03 c;
    double n = 0;
    for (int i = 0; i < 4; ++i) {
        c[i] = cutForm[i].ToDouble();
        n += c[i] * c[i];
    }
    // Only a squared length above 1e-16 (length above 1e-8) is normalised; a smaller vector is
    // returned as converted.
    if (n > 1e-16) {
        const double len = std::sqrt(n);
        for (double& x : c)
            x /= len;
    }
    return c;
}

void StoreExtremeRaysAsDouble(const ConeResult03& result, PolytopeData& poly) {
    const int nRays = LiveCount<4>(result.rays);
    poly.vDataBase.vv.resize(nRays);
    for (int r = 0; r < nRays; ++r)
        for (int i = 0; i < 4; ++i)
            poly.vDataBase.vv[r][i] = result.rays.ee[r].comps[i].ToDouble();
    poly.vDataBase.last = nRays - 1;
    // vData starts as a copy so that it has one entry per ray before ApplySpaceMatrix overwrites
    // it.
    poly.vData = poly.vDataBase;
}

void StoreTrianglesData(const ConeResult03& result, PolytopeData& poly, std::mt19937& rng) {
    const int nFacets = LiveCount<4>(result.ineqs);
    // fData only grows; entries beyond nFacets keep old data but lie past last.
    if (static_cast<int>(poly.fData.ff.size()) < nFacets) poly.fData.ff.resize(nFacets);
    poly.fData.last = nFacets - 1;
    auto& tr = poly.trData;
    tr.tt.clear();
    tr.tt.reserve(nFacets);
    std::uniform_int_distribution<int> channel(0, 99);
    for (int i = 0; i < nFacets; ++i) {
        const Element03& f = result.ineqs.ee[i];
        const int n = KerCount<4>(f) - 1;
        if (n < 2) continue;
        // A fan from ker[0]: a facet of 5 rays gives (0,1,2), (0,2,3), (0,3,4), that is n - 1
        // triangles.
        for (int j = 2; j <= n; ++j)
            tr.tt.push_back(Triangle{i, {f.ker[0], f.ker[j - 1], f.ker[j]}});
        const uint32_t r = 24 + channel(rng);
        const uint32_t g = 24 + channel(rng);
        const uint32_t b = 24 + channel(rng);
        // Each channel is 24..123, so it fits a byte: red is the low byte, blue the third. Facets
        // skipped above keep their old colour.
        poly.fData.ff[i].bclr = r + 256 * g + 65536 * b;
    }
    tr.last = static_cast<int32_t>(tr.tt.size()) - 1;
}

void StoreTrianglesData(const ConeResult03& result, PolytopeData& poly) {
    // Seeded from the clock, so colours differ from run to run.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    StoreTrianglesData(result, poly, rng);
}

void MRotFromCutForm(PolytopeData& poly) {
    const auto [a, b, c, d] = poly.cutForm;
    // With cutForm of length 1 this matrix is orthogonal, and row 0 applied to a ray gives the cut
    // form's value there, the coordinate ApplySpaceMatrix divides by.
    poly.M4 = Matrix0303{{{a, b, c, d}, {-b, a, d, -c}, {-c, -d, a, b}, {-d, c, -b, a}}};
}

void SetScaleMatrix(PolytopeData& poly) {
    poly.MScale = kIdentity;
    poly.MScaleInv = kIdentity;
    for (int i = 0; i < 3; ++i) {
        // Entry 0, the homogeneous coordinate, stays 1, so MScale keeps the w = 1 of a placed
        // vertex.
        poly.MScale[i + 1][i + 1] = poly.axesScales[i];
        poly.MScaleInv[i + 1][i + 1] = 1 / poly.axesScales[i];
    }
}

bool ApplySpaceMatrix(const ConeResult03& result, PolytopeData& poly) {
    // The bound is the smallest of the counts, so no array is indexed past its end.
    const int nVerts = std::min({poly.vData.last + 1, static_cast<int>(poly.vData.vv.size()),
                                 static_cast<int>(poly.vDataBase.vv.size())});
    for (int i = 0; i < nVerts; ++i) {
        Vector03 v = MatVect0303(poly.M4, poly.vDataBase.vv[i]);
        // Returning here leaves the vertices before i already placed and the facets untouched.
        if (v[0] <= 0) return false;
        // Example: M4 v = (2, 4, 6, 8) becomes (1, 2, 3, 4); with axesScales (1, 2, 1) MScale
        // makes it (1, 2, 6, 4).
        v = {1, v[1] / v[0], v[2] / v[0], v[3] / v[0]};
        poly.vData.vv[i] = MatVect0303(poly.MScale, v);
    }

    const int nFacets = std::min(
        {poly.fData.last + 1, static_cast<int>(poly.fData.ff.size()), LiveCount<4>(result.ineqs)});
    for (int i = 0; i < nFacets; ++i) {
        const Element03& e = result.ineqs.ee[i];
        if (e.last < 0) continue;
        FacetR& fr = poly.fData.ff[i];
        Vector03 f;
        for (int c = 0; c < 4; ++c)
            f[c] = e.comps[c].ToDouble();
        // A vertex goes through MScale·M4, so its form goes through MScaleInv·M4: for orthogonal
        // M4 and diagonal MScale, the form's value on each vertex is unchanged.
        const Vector03 g = MatVect0303(poly.MScaleInv, MatVect0303(poly.M4, f));
        const double n = std::sqrt(g[1] * g[1] + g[2] * g[2] + g[3] * g[3]);
        if (n > 1e-12)
            fr.normal = {-g[1] / n, -g[2] / n, -g[3] / n};
        else
            fr.normal[0] = 3;
        Vector3 bar{0, 0, 0};
        int count = 0;
        for (int t = 0; t < KerCount<4>(e); ++t) {
            const int32_t k = e.ker[t];
            if (k < 0 || k >= nVerts) continue; // only vertices of this polytope
            const Vector03& v = poly.vData.vv[k];
            for (int c = 0; c < 3; ++c)
                bar[c] += v[c + 1] / v[0];
            ++count;
        }
        // A facet with no vertex in range keeps its old barycentre.
        if (count > 0)
            for (int c = 0; c < 3; ++c)
                fr.bar[c] = bar[c] / count;
    }
    return true;
}

bool ComputeEdgesI(const ConeResult03& result, PolytopeData& poly) {
    // lastEdge 0 means a single edge, which also gives false.
    if (poly.lastEdge <= 0) {
        poly.edgesListI.clear();
        return false;
    }
    poly.edgesListI.resize(poly.lastEdge + 1);
    const int nFacets = LiveCount<4>(result.ineqs);
    const int nRays = LiveCount<4>(result.rays);

    // The facets of each end ray, ascending, taken from its set Z once.
    std::vector<VectInt> facetsOf(nRays);
    std::vector<char> known(nRays, 0);
    // Each ray's facet list is built on first use only and comes out ascending, since
    // ForEachMember walks Z in order.
    auto members = [&](int32_t r) -> const VectInt& {
        if (!known[r]) {
            known[r] = 1;
            ForEachMember(result.rays.ee[r].Z, nFacets,
                          [&](int32_t k) { facetsOf[r].push_back(k); });
        }
        return facetsOf[r];
    };

    for (int e = 0; e <= poly.lastEdge; ++e) {
        if (e >= static_cast<int>(poly.edgesListR.size())) return false;
        const auto [p, q] = poly.edgesListR[e];
        if (p < 0 || p >= nRays || q < 0 || q >= nRays) return false;
        const VectInt& a = members(p);
        const VectInt& b = members(q);
        int32_t common[3];
        int n = 0;
        // A merge of two ascending lists, stopped at three common facets. Example: {1, 4, 6} and
        // {0, 4, 6, 9} give {4, 6}, smaller first.
        for (std::size_t s = 0, t = 0; s < a.size() && t < b.size() && n < 3;) {
            if (a[s] < b[t])
                ++s;
            else if (b[t] < a[s])
                ++t;
            else {
                common[n++] = a[s];
                ++s;
                ++t;
            }
        }
        if (n != 2) return false;
        poly.edgesListI[e] = {common[0], common[1]};
    }
    return true;
}

ExtractionOutcome ExtractPolytope(ConeResult03& result, PolytopeData& poly, std::mt19937& rng) {
    // M4 is reset first, so it is the identity even when the edge step throws.
    poly.M4 = kIdentity;
    if (!GatherEdgesAndOrderRaysInFacets(result, poly)) throw TPolyError(kFailedComputationOfEdges);
    // The cut form must be set before MRotFromCutForm, and vDataBase, fData.last and both matrices
    // before ApplySpaceMatrix, which reads them all.
    poly.cutForm = UnitCutForm(result.cutForm);
    StoreExtremeRaysAsDouble(result, poly);
    StoreTrianglesData(result, poly, rng);
    SetScaleMatrix(poly);
    MRotFromCutForm(poly);
    ExtractionOutcome out;
    out.placed = ApplySpaceMatrix(result, poly);
    out.facetsOfEdges = ComputeEdgesI(result, poly);
    return out;
}

ExtractionOutcome ExtractEdges(ConeResult03& result, PolytopeData& poly) {
    // M4 and the drawing data are left as they were, and placed stays false.
    if (!GatherEdgesAndOrderRaysInFacets(result, poly)) throw TPolyError(kFailedComputationOfEdges);
    ExtractionOutcome out;
    out.facetsOfEdges = ComputeEdgesI(result, poly);
    return out;
}

ExtractionOutcome ExtractPolytope(ConeResult03& result, PolytopeData& poly) {
    // Seeded from the clock like the two-argument StoreTrianglesData.
    std::mt19937 rng(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return ExtractPolytope(result, poly, rng);
}

} // namespace pc

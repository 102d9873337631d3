#include "engine/polyhedral_cone.h"

#include "core/memory.h"
#include "core/utilities.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

namespace pc {

// What differs between the twins: interface intervals, storage steps, the
// unit named in failure texts, and whether lists are compacted during a run.
template <> struct ConeTraits<4> {
    static constexpr const char* unit = "FPolyhedralCone03";
    static constexpr int messageInterval = 1024;
    static constexpr int meterInterval = 1024;
    static constexpr std::size_t initialSlots = 128;
    static constexpr std::size_t initialKerRoom = 4;
    static constexpr int contiguousGrowth = 3;
    static constexpr int compactedIneqRoom = 3;
    static constexpr bool compactDuringRun = true;
};

template <> struct ConeTraits<3> {
    static constexpr const char* unit = "FPolyhedralCone02";
    static constexpr int messageInterval = 256;
    static constexpr int meterInterval = 20;
    static constexpr std::size_t initialSlots = 64;
    static constexpr std::size_t initialKerRoom = 2;
    static constexpr int contiguousGrowth = 128;
    static constexpr int compactedIneqRoom = 4;
    // The counters of the R^3 engine rise with the list indices, so its lists
    // are compacted once, at the end.
    static constexpr bool compactDuringRun = false;
};

namespace {

constexpr std::size_t kRayGrowth = 64;
constexpr std::size_t kIneqGrowth = 32;
constexpr std::size_t kNewIneqKerRoom = 5;
// Lists are compacted between steps once this many entries (and at least as
// many as were live at the last compaction) have been appended: the cost of
// compacting stays proportional to what was appended.
constexpr int kCompactionSlack = 500;
constexpr int kRedundant = -1; // a constraint's conflict: negative nowhere
// At most this many cut rays keep their components for new rays (ReleaseCutRays).
constexpr std::size_t kSpareComps = 4096;

// 2^e for a normal double's exponent, exactly, without a call.
double PowerOfTwo(int e) {
    return std::bit_cast<double>(static_cast<uint64_t>(1023 + e) << 52);
}

// Rays 0..lastRay are sampled every SampleStride(lastRay)-th: about the
// square root of their number, at least 32.
int SampleStride(int lastRay) {
    const int live = lastRay + 1;
    const int samples = std::max(32, static_cast<int>(std::sqrt(static_cast<double>(live))));
    return std::max(1, live / samples);
}

} // namespace

template <int N>
PolyhedralCone<N>::PolyhedralCone()
    : rayStore(ConeTraits<N>::initialKerRoom), ineqStore(kNewIneqKerRoom) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            basis[i][j] = i == j;
            coBasis[i][j] = i == j;
        }
}

template <int N> void PolyhedralCone<N>::Fail(const char* text, int line03, int line02) const {
    throw CheckFailure(text, ConeTraits<N>::unit, N == 4 ? line03 : line02);
}

// ---- entry ---------------------------------------------------------------------------

template <int N>
std::string PolyhedralCone<N>::ComputePolyhedralCone(int lastCC, const VectArrayBIN<N>& ccs,
                                                     bool implicit) {
    busy = true;
    std::string result;
    lastC = lastCC;
    try {
        if (lastC < 0) throw TPolyError("At least one constraint must be passed");
        if (ccs.size() < static_cast<std::size_t>(lastC) + 1)
            throw TPolyError("Less constraints than expected");
        vv = &ccs;
        constrInd.resize(lastC + 1);
        for (int i = 0; i <= lastC; ++i)
            constrInd[i] = i;
        if (link.sortBefore) SortConstraints();
        InitState(implicit);
        if (link.updateMeter) link.updateMeter(0);
        for (int i = 0; i <= lastC; ++i) {
            ProcessInterface(i);
            // Shown redundant ahead, with the rows of its block (ScreenRows).
            if (i - screen.from < screen.count && screen.shown[i - screen.from]) continue;
            if (i > 0 && !ConstraintsDiffer(i, i - 1)) continue;
            conflictPos = i;
            knownNegative = -1;
            if (conflictsOn) {
                if (pending[i] == kRedundant) continue;
                knownNegative = pending[i];
            } else if (ShownRedundant(i)) {
                continue;
            }
            AddInequation(ccs[constrInd[i]]);
            if (N == 4 && !conflictsOn && pDim == N - 1 && rayStore.last >= conflictRays) {
                EndScreen(i + 1);
                StartConflicts(i + 1);
            }
        }
        StopConflicts();
        knownNegative = -1;
        Compact(true);
        if (link.incidenceSets) BuildIncidenceSets();
        if (d == N - 1 && pDim == N - 1) {
            if constexpr (N == 4) ComputeCutForm();
        } else {
            ComputeSkeleton();
        }
        if (link.sortAfter) SortResults(link.incidenceSets);
        ThrowIfMemoryExhausted();
    } catch (const std::bad_alloc&) {
        result = "Not enough memory";
    } catch (const std::exception& e) {
        result = e.what();
    }
    StopConflicts();
    knownNegative = -1;
    busy = false;
    return result;
}

template <int N> void PolyhedralCone<N>::ProcessInterface(int i) {
    if (i % ConeTraits<N>::messageInterval == 0) {
        if (link.processMessages) link.processMessages();
        if (link.stop && link.stop->load()) throw TPolyError("Terminated by user");
    }
    if (i % ConeTraits<N>::meterInterval == 0 && link.updateMeter)
        link.updateMeter(static_cast<double>(i) / (lastC + 1));
}

template <int N> bool PolyhedralCone<N>::ConstraintsDiffer(int i, int j) const {
    return (*vv)[constrInd[i]] != (*vv)[constrInd[j]];
}

namespace {

// Lexicographic quicksort of positions lo..hi: keyOf(i) is the vector at
// position i, swap(i, j) exchanges two positions. The pivot is a copy of the
// middle vector; recursion goes into the smaller half so the depth stays
// logarithmic.
template <int N, class KeyOf, class Swap>
void QuickSortLex(int lo, int hi, KeyOf keyOf, Swap swap) {
    while (lo < hi) {
        const VectBIN<N> pivot = keyOf((lo + hi) / 2);
        int i = lo, j = hi;
        do {
            while (LexLess<N>(keyOf(i), pivot))
                ++i;
            while (LexLess<N>(pivot, keyOf(j)))
                --j;
            if (i <= j) {
                if (i < j) swap(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            QuickSortLex<N>(lo, j, keyOf, swap);
            lo = i;
        } else {
            QuickSortLex<N>(i, hi, keyOf, swap);
            hi = j;
        }
    }
}

} // namespace

template <int N> void PolyhedralCone<N>::SortConstraints() {
    const auto& v = *vv;
    QuickSortLex<N>(
        0, lastC, [&](int i) -> const Vect& { return v[constrInd[i]]; },
        [&](int i, int j) { std::swap(constrInd[i], constrInd[j]); });
}

template <int N> void PolyhedralCone<N>::InitState(bool implicit) {
    implic = implicit;
    screened = false;
    screen.from = screen.count = 0;
    d = -1;
    pDim = -1;
    lstCL = -1;
    contiguousList.assign(6, 0);
    rays.last = -1;
    ineqs.last = -1;
    rayStore.last = -1;
    ineqStore.last = -1;
    actCrd.fill(false);
    actSkelCrd.fill(false);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            basis[i][j] = i == j;
            coBasis[i][j] = i == j;
        }
    det = 1;
    slopeSet = false;
    ++raysVersion;
    bounds = SectionBounds{};
    ineqStore.Grow(ConeTraits<N>::initialSlots);
    rayStore.Grow(ConeTraits<N>::initialSlots);
    const std::size_t raySlots = rayStore.Slots();
    if (vals.size() < raySlots) vals.resize(raySlots);
    rs.resize(std::max(rs.size(), raySlots));
    std::fill(rs.begin(), rs.end(), RayState{});
    std::fill(candidateStep.begin(), candidateStep.end(), -1);
    negatives.clear();
    step = 0;
    sh.resize(std::max(sh.size(), ineqStore.Slots()));
    std::fill(sh.begin(), sh.end(), 0);
    raysAtCompaction = 0;
    ineqsAtCompaction = 0;
}

// ---- storage --------------------------------------------------------------------------

template <int N> void PolyhedralCone<N>::ReleaseWorkingLists() {
    // The lists of one computation are sized to its largest intermediate
    // state, several times its result: give them back before the result is
    // put to use. The stores, which hold what is published, go separately.
    auto release = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
    release(vals);
    release(rs);
    release(keptSpans);
    release(keptNeighbours);
    release(boundPoints);
    release(candidateStep);
    release(sh);
    release(nonPositive);
    release(negatives);
    release(scratchIneqNumbers);
    release(scratchRayNumbers);
    release(scratchOrphans);
    release(spareComps);
}

template <int N> int PolyhedralCone<N>::AppendRaySlot() {
    const int r = rayStore.last + 1;
    if (static_cast<std::size_t>(r) >= rayStore.Slots()) {
        const std::size_t size = rayStore.last + kRayGrowth;
        rayStore.Grow(size);
        vals.resize(std::max(vals.size(), size));
        rs.resize(std::max(rs.size(), size));
    }
    rayStore.last = r;
    rayStore.Clear(r);
    ++raysVersion;
    if (!spareComps.empty()) {
        std::swap(rayStore.Comps(r), spareComps.back());
        spareComps.pop_back();
        for (const BigInt& x : rayStore.Comps(r))
            x.Prefetch();
    }
    rs[r].primitive = true;
    rs[r].linked = false;
    if (conflictsOn) {
        if (conflictHead.size() < rayStore.Slots()) conflictHead.resize(rayStore.Slots(), -1);
        conflictHead[r] = -1;
    }
    return r;
}

template <int N> int PolyhedralCone<N>::NewRayFromPair(int p, int n) {
    // R = vals[p]·r_n − vals[n]·r_p lies on the hyperplane; both factors are
    // positive, so R lies between the two rays.
    Val(p);
    Val(n);
    const int r = AppendRaySlot();
    Vect& c = rayStore.Comps(r);
    const Vect& rp = rayStore.Comps(p);
    const Vect& rn = rayStore.Comps(n);
    CombinePrimitiveBI<N>(vals[p], rn, vals[n], rp, c);
    rs[r].approx = ApproxOf(c);
    OnHyperplane(r);
    return r;
}

// A new ray r on the hyperplane of the current step: its sign and value known.
template <int N> void PolyhedralCone<N>::OnHyperplane(int r) {
    rs[r].sr = 0;
    rs[r].signStep = step;
    vals[r] = 0;
    rs[r].valStep = step;
    // Between two rays held by the bounds, it is held too (see SectionBounds).
    if (bounds.built) ++bounds.rays;
}

// The ray of the edge p–q cut by H, where the 1-forms of the facets F and G
// through the edge vanish as well: for a pointed cone of R^4 the three are
// independent (H is positive on p and negative on q), so the ray spans the
// line on which all three vanish, their generalised cross product, oriented
// by slope, which is positive on the cone. This is the direction of the
// vector NewRayFromPair(p, q) makes, from the input's entries instead of
// products of values and rays, and left as it is: Compact makes the rays that
// stay primitive, most of those made here are cut off again first.
template <int N> int PolyhedralCone<N>::NewRayOnFacets(int F, int G, int H) {
    const int r = AppendRaySlot();
    Vect& c = rayStore.Comps(r);
    if constexpr (N == 4) {
        if (!CrossProduct03BI(ineqStore.Comps(F), ineqStore.Comps(G), ineqStore.Comps(H), c))
            Fail("new ray", 1271, 1271);
        rs[r].primitive = false;
    }
    Approx& a = rs[r].approx;
    a = ApproxOf(c);
    int sign = RoughSign(a, slopeApprox);
    if (sign == 2) {
        ScalarProdBI<N>(c, slope, aux4);
        sign = aux4.Sign();
    }
    if (sign == 0) Fail("new ray", 1271, 1271);
    if (sign < 0) {
        for (int i = 0; i < N; ++i) {
            Neg(c[i], c[i]);
            a[i] = -a[i];
        }
    }
    OnHyperplane(r);
    return r;
}

// The ray where the newest 1-form cuts the edge p–q of facet F: through the
// other facet of the edge when there is one to find, else from the pair.
template <int N> int PolyhedralCone<N>::NewRayOnEdge(int F, int p, int q) {
    if constexpr (N == 4) {
        const int G = OtherFacetOfEdge(F, p, q);
        if (G >= 0 && G < ineqStore.last) return NewRayOnFacets(F, G, ineqStore.last);
    }
    return NewRayFromPair(p, q);
}

template <int N> int PolyhedralCone<N>::NewRayFromVector(const Vect& v) {
    const int r = AppendRaySlot();
    rayStore.Comps(r) = v;
    NormalizeVectBI<N>(rayStore.Comps(r));
    rs[r].approx = ApproxOf(rayStore.Comps(r));
    rs[r].sr = 1;
    rs[r].signStep = step;
    vals[r] = 1;
    rs[r].valStep = step;
    return r;
}

template <int N> int PolyhedralCone<N>::AppendInequation(const Vect& h) {
    const int f = ineqStore.last + 1;
    if (static_cast<std::size_t>(f) >= ineqStore.Slots()) {
        const std::size_t size = ineqStore.last + kIneqGrowth;
        ineqStore.Grow(size);
        sh.resize(std::max(sh.size(), size));
    }
    ineqStore.last = f;
    ineqStore.Comps(f) = h;
    ineqStore.Clear(f);
    sh[f] = 0;
    return f;
}

template <int N> void PolyhedralCone<N>::ContiguousAppend(int r) {
    if (static_cast<std::size_t>(lstCL) + 1 >= contiguousList.size())
        contiguousList.resize(lstCL + 1 + ConeTraits<N>::contiguousGrowth);
    contiguousList[++lstCL] = r;
}

// ---- signs -------------------------------------------------------------------------------

template <int N>
inline typename PolyhedralCone<N>::Approx PolyhedralCone<N>::ApproxOf(const Vect& v) {
    Approx a{};
    if (AllInline<N>(v)) {
        // Machine words convert with one rounding; one power of two then
        // brings the largest below 1, exactly.
        uint64_t top = 0;
        for (int i = 0; i < N; ++i) {
            const int64_t x = v[i].Small();
            top |= x < 0 ? uint64_t(0) - uint64_t(x) : uint64_t(x);
        }
        if (top == 0) return a;
        const double scale = PowerOfTwo(__builtin_clzll(top) - 64);
        for (int i = 0; i < N; ++i)
            a[i] = static_cast<double>(v[i].Small()) * scale;
        return a;
    }
    // Each component as mantissa and exponent, then all scaled by the largest
    // exponent, so that huge integers neither overflow nor lose their ratios.
    std::array<long, N> e{};
    long top = LONG_MIN;
    for (int i = 0; i < N; ++i) {
        a[i] = v[i].Frexp(e[i]);
        if (a[i] != 0) top = std::max(top, e[i]);
    }
    for (int i = 0; i < N; ++i) {
        const long k = e[i] - top;
        if (a[i] == 0) continue;
        // 0.5 <= |a[i]| < 1 times 2^k, k >= -1021, is a normal number: the
        // product is exact, as ldexp's result; ldexp stays for smaller k,
        // where the result may be subnormal and rounded.
        if (k >= -1021)
            a[i] *= PowerOfTwo(static_cast<int>(k));
        else
            a[i] = std::ldexp(a[i], static_cast<int>(std::max(k, -2000L)));
    }
    return a;
}

template <int N> int PolyhedralCone<N>::RoughSign(const Approx& x, const Approx& h) {
    double sum = 0, magnitude = 0;
    for (int i = 0; i < N; ++i) {
        const double t = x[i] * h[i];
        sum += t;
        magnitude += std::fabs(t);
    }
    // Conversion truncates each component by less than 2^-52 relatively, and
    // the products and sums add a few roundings more; underflow adds at most
    // a few times 2^-1074. The bound covers both with a wide margin.
    if (std::fabs(sum) > magnitude * 1e-13 + 1e-290) return sum > 0 ? 1 : -1;
    return 2;
}

template <int N> int PolyhedralCone<N>::SignOfValue(int r, const Approx& h) {
    const int s = RoughSign(rs[r].approx, h);
    return s != 2 ? s : Val(r).Sign();
}

template <int N> int PolyhedralCone<N>::NewSign(int r) {
    rs[r].sr = SignOfValue(r, hApprox);
    rs[r].signStep = step;
    if (rs[r].sr < 0) {
        ++raysVersion;
        CutOffFromBounds(r);
        negatives.push_back(r);
    }
    return rs[r].sr;
}

// Calls f(u) for the rays u joined to ray r by an edge of the section: its
// neighbours in the cycle of every live facet through r. A ray may come twice.
template <int N> template <class F> void PolyhedralCone<N>::ForEachNeighbour(int r, F f) {
    if (rs[r].linked) {
        for (const int32_t u : rs[r].link)
            f(u);
        return;
    }
    const int32_t* ker = rayStore.Ker(r);
    for (int i = 0; i <= rayStore.Last(r); ++i) {
        const int g = ker[i];
        if (sh[g] < 0) continue;
        const int32_t* cycle = ineqStore.Ker(g);
        const int n = ineqStore.Last(g) + 1;
        for (int k = 0; k < n; ++k)
            if (cycle[k] == r) {
                f(cycle[k == 0 ? n - 1 : k - 1]);
                f(cycle[k == n - 1 ? 0 : k + 1]);
                break;
            }
    }
}

template <int N> template <class F> void PolyhedralCone<N>::ForEachNeighbourOnce(int r, F f) {
    if (rs[r].linked) {
        for (const int32_t u : rs[r].link)
            f(u);
        return;
    }
    const int32_t* kept = KeptNeighbours(r);
    for (int i = 1; i <= kept[0]; ++i)
        f(kept[i]);
}

template <int N> const int32_t* PolyhedralCone<N>::KeptNeighbours(int r) {
    if (keptVersion != raysVersion) {
        keptVersion = raysVersion;
        keptNeighbours.clear();
    }
    if (keptSpans.size() <= static_cast<std::size_t>(r)) keptSpans.resize(rs.size());
    KeptSpan& span = keptSpans[r];
    if (span.version != raysVersion) {
        span.version = raysVersion;
        span.at = static_cast<int32_t>(keptNeighbours.size());
        keptNeighbours.push_back(0);
        ForEachNeighbour(r, [&](int u) {
            const auto first = keptNeighbours.begin() + span.at + 1;
            if (std::find(first, keptNeighbours.end(), u) == keptNeighbours.end())
                keptNeighbours.push_back(u);
        });
        keptNeighbours[span.at] = static_cast<int32_t>(keptNeighbours.size()) - span.at - 1;
    }
    return keptNeighbours.data() + span.at;
}

// The other facet of the edge p–q of facet F: from p's links, or else the
// first live 1-form of p's list, other than F, that q's list holds too; -1
// when there is none.
template <int N> int PolyhedralCone<N>::OtherFacetOfEdge(int F, int p, int q) {
    const int32_t* pKer = rayStore.Ker(p);
    if (rs[p].linked) {
        const auto& link = rs[p].link;
        const int i = link[0] == q ? 0 : link[1] == q ? 1 : link[2] == q ? 2 : -1;
        if (i >= 0) {
            const int a = pKer[i == 0 ? 1 : 0], b = pKer[i == 2 ? 1 : 2];
            return a == F ? b : a;
        }
    }
    for (int i = 0; i <= rayStore.Last(p); ++i) {
        const int g = pKer[i];
        if (g != F && sh[g] >= 0 && rayStore.Contains(q, g)) return g;
    }
    return -1;
}

// Gives the rays the walk made on the new facet H their links: the rays
// before and after them on H's cycle, and the positive ray of the edge each
// was made on (link[2], with the cut ray in link[0] until now), whose link
// to the cut ray then leads to the new one.
template <int N> void PolyhedralCone<N>::LinkNewRays(int H) {
    const int32_t* face = ineqStore.Ker(H);
    const int n = ineqStore.Last(H) + 1;
    for (int k = 0; k < n; ++k) {
        const int r = face[k];
        if (r <= lastr) continue; // a ray on the hyperplane: on four facets now
        RayState& s = rs[r];
        const int p = s.link[2], q = s.link[0];
        if (p >= 0 && rs[p].linked) {
            auto& link = rs[p].link;
            int32_t* at = std::find(link.begin(), link.end(), q);
            if (at != link.end())
                *at = r;
            else
                rs[p].linked = false;
        }
        s.link[0] = face[k == 0 ? n - 1 : k - 1];
        s.link[1] = face[k + 1 == n ? 0 : k + 1];
        s.linked = true;
    }
}

template <int N> void PolyhedralCone<N>::UnlinkRays() {
    for (int r = 0; r <= rayStore.last; ++r)
        rs[r].linked = false;
}

// The section of a pointed cone of R^4 is a polytope, and on a polytope a
// linear function decreases along some edge from every vertex that is not a
// minimum. So a walk downhill from a few sampled rays finds a ray of least
// value, and the rays where h <= 0 form a connected part of the edge graph:
// the signs of the other rays are never needed, except where a facet through a
// non-positive ray asks for them (Sign computes them on demand).
template <int N> void PolyhedralCone<N>::LocateNonPositive(bool& anyNegative, bool& anyPositive) {
    int cur = knownNegative;
    if (cur < 0) {
        SetSlope();
        if (!screened && BoundsPositive(hApprox)) return; // positive on every ray: nothing is cut
        TakeSamples(lastr);
        cur = LeastSample(hApprox);
        if (cur < 0) return;
        cur = Descend(cur, *currentH, hApprox);
        if (cur == kRedundant) return; // a least value, not negative: nothing is cut
    }
    if (Sign(cur) >= 0) Fail("conflict", 1700, 1700);
    anyNegative = true;
    VectInt& queue = nonPositive;
    queue.push_back(cur);
    rs[cur].visitStep = step;
    for (std::size_t i = 0; i < queue.size(); ++i)
        ForEachNeighbour(queue[i], [&](int u) {
            if (rs[u].visitStep == step) return;
            if (Sign(u) > 0) {
                anyPositive = true;
                return;
            }
            rs[u].visitStep = step;
            queue.push_back(u);
        });
}

// Values on the section are compared through a 1-form positive on the cone:
// the sum of the pivot constraints, all non-negative on it. It changes only
// with the basis.
template <int N> void PolyhedralCone<N>::SetSlope() {
    if (slopeSet) return;
    slopeSet = true;
    ++raysVersion;
    bounds.built = false;
    for (int k = 0; k < N; ++k) {
        slope[k] = 0;
        for (int i = 0; i < N; ++i)
            slope[k] += basis[i][k];
    }
    slopeApprox = ApproxOf(slope);
    slopeNorm1 = 0;
    for (int i = 0; i < N; ++i)
        slopeNorm1 += std::fabs(slopeApprox[i]);
}

// Ray r's values of h and of the slope, in floating point.
template <int N>
void PolyhedralCone<N>::SectionValues(int r, const Approx& h, double& vh, double& vc) const {
    const Approx& x = rs[r].approx;
    vh = 0;
    vc = 0;
    for (int i = 0; i < N; ++i) {
        vh += x[i] * h[i];
        vc += x[i] * slopeApprox[i];
    }
}

// A few live rays spread over rays 0..lastRay, as points of the section (a
// value there is a scalar product, without a division): the starts of the
// walks downhill. They stay the same while the rays and the slope do, as over
// a run of redundant constraints.
template <int N> void PolyhedralCone<N>::TakeSamples(int lastRay) {
    if (samplesVersion == raysVersion && samplesLast == lastRay) return;
    samplesVersion = raysVersion;
    samplesLast = lastRay;
    const int stride = SampleStride(lastRay);
    samples.clear();
    Approx point;
    double inverse;
    for (int r = 0; r <= lastRay; r += stride)
        if (rs[r].sr >= 0 && SectionPoint(r, point, inverse)) samples.push_back({point, r});
    firstLive = -1;
    for (int r = 0; samples.empty() && firstLive < 0 && r <= lastRay; ++r)
        if (rs[r].sr >= 0) firstLive = r;
}

// The sample of least value of h (approximately), or else the first live ray;
// -1 when none is live.
template <int N> int PolyhedralCone<N>::LeastSample(const Approx& h) const {
    int cur = -1;
    double curValue = 0;
    for (const Sample& s : samples) {
        double v = 0;
        for (int i = 0; i < N; ++i)
            v += s.point[i] * h[i];
        if (cur < 0 || v < curValue) {
            cur = s.ray;
            curValue = v;
        }
    }
    return cur >= 0 ? cur : firstLive;
}

// ---- bounds of the section --------------------------------------------------------------

// The point of ray r on the section, p = approx / (approx·slopeApprox), and
// the inverse of that denominator; false when the denominator is not
// positive.
template <int N> bool PolyhedralCone<N>::SectionPoint(int r, Approx& p, double& inverse) const {
    const Approx& x = rs[r].approx;
    double vc = 0;
    for (int i = 0; i < N; ++i)
        vc += x[i] * slopeApprox[i];
    if (!(vc > 0)) return false;
    inverse = 1 / vc;
    for (int i = 0; i < N; ++i)
        p[i] = x[i] * inverse;
    return true;
}

template <int N> void PolyhedralCone<N>::BuildBounds() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    SectionBounds& b = bounds;
    b.built = true;
    b.lo.fill(kInf);
    b.hi.fill(-kInf);
    b.lowest.fill(-1);
    b.highest.fill(-1);
    b.boxMax = 0;
    b.radius = b.radius2 = 0;
    b.planeSlack = 0;
    b.farthest = -1;
    b.stale = false;
    b.rays = 0;
    b.dead = 0;
    // The ball's centre is the box's: the points are kept for a second pass.
    boundPoints.clear();
    for (int r = 0; r <= rayStore.last; ++r) {
        if (rs[r].sr < 0) continue;
        ++b.rays;
        BoundPoint q;
        if (!BoundedPoint(r, q)) return UnboundBounds();
        WidenBox(q);
        boundPoints.push_back(q);
    }
    b.slopeNorm2 = 0;
    b.slopeCenter = 0;
    b.centerMax = 0;
    for (int i = 0; i < N; ++i) {
        b.center[i] = 0.5 * (b.lo[i] + b.hi[i]);
        b.halfWidth[i] = 0.5 * (b.hi[i] - b.lo[i]);
        b.slopeNorm2 += slopeApprox[i] * slopeApprox[i];
        b.slopeCenter += slopeApprox[i] * b.center[i];
        b.centerMax = std::max(b.centerMax, std::fabs(b.center[i]));
    }
    b.slopeInverse2 = 1 / b.slopeNorm2;
    for (const BoundPoint& q : boundPoints)
        WidenBall(q);
}

// A ray whose point cannot be bounded makes the bounds infinite, and they
// then decide nothing until built again.
template <int N> void PolyhedralCone<N>::UnboundBounds() {
    SectionBounds& b = bounds;
    b.lo.fill(-std::numeric_limits<double>::infinity());
    b.boxMax = b.radius = b.radius2 = std::numeric_limits<double>::infinity();
}

// Ray r's point on the section and its slack: p is within slack of the same
// multiple of the exact ray, per component. Each component of the approx is
// within 2^-52 of the ray's, relatively, or below 2^-1000 where a huge ray's
// tiny component underflowed, and the inverse and the product add a rounding
// each. Any positive multiple will do, so the error of the denominator does
// not count, only its sign.
template <int N> bool PolyhedralCone<N>::BoundedPoint(int r, BoundPoint& q) const {
    double inverse;
    if (!SectionPoint(r, q.p, inverse)) return false;
    for (int i = 0; i < N; ++i)
        q.slack[i] = std::fabs(q.p[i]) * 1e-14 + 1e-290 * inverse;
    q.ray = r;
    return true;
}

template <int N> void PolyhedralCone<N>::WidenBox(const BoundPoint& q) {
    SectionBounds& b = bounds;
    for (int i = 0; i < N; ++i) {
        const double lo = q.p[i] - q.slack[i], hi = q.p[i] + q.slack[i];
        if (lo < b.lo[i]) b.lo[i] = lo, b.lowest[i] = q.ray;
        if (hi > b.hi[i]) b.hi[i] = hi, b.highest[i] = q.ray;
        b.boxMax = std::max(b.boxMax, std::max(-lo, hi));
    }
}

template <int N> void PolyhedralCone<N>::WidenBall(const BoundPoint& q) {
    SectionBounds& b = bounds;
    double d2 = 0, total = 0, cp = 0, cpMagnitude = 0, cpSlack = 0;
    for (int i = 0; i < N; ++i) {
        d2 += (q.p[i] - b.center[i]) * (q.p[i] - b.center[i]);
        total += q.slack[i];
        cp += slopeApprox[i] * q.p[i];
        cpMagnitude += std::fabs(slopeApprox[i] * q.p[i]);
        cpSlack += std::fabs(slopeApprox[i]) * q.slack[i];
    }
    const double d = std::sqrt(d2) * (1 + 1e-14) + total;
    if (d > b.radius) {
        b.radius = d;
        b.radius2 = d * d * (1 + 1e-12);
        b.farthest = q.ray;
    }
    b.planeSlack = std::max(b.planeSlack, std::fabs(cp - 1) + cpMagnitude * 1e-13 + cpSlack);
}

template <int N> void PolyhedralCone<N>::CutOffFromBounds(int r) {
    SectionBounds& b = bounds;
    ++b.dead;
    b.stale |= b.farthest == r;
    for (int i = 0; i < N; ++i)
        b.stale |= b.lowest[i] == r || b.highest[i] == r;
}

template <int N> bool PolyhedralCone<N>::BoundsPositive(const Approx& h) {
    SectionBounds& b = bounds;
    if (step < b.retryStep) return false;
    if (!b.built || (b.stale && 2 * b.dead >= b.rays)) BuildBounds();
    const bool ball = step >= b.ballRetryStep;
    const int decided = BoundsDecide(h, ball);
    TallyBounds(1, decided != 0, ball && decided != 1, decided == 2, step);
    return decided != 0;
}

// Where the bounds seldom decide (points of a sphere, each a vertex), their
// cost is not repaid: they are left aside, and tried again after twice as
// many constraints each time. The ball costs about twice the box and a walk
// not much more, so it is left aside the same way where it decides less than
// a quarter of what the box leaves (the vertices of a Dirichlet domain,
// unlike half-spaces around a ball). Counted over 64 tests at least, the last
// of them at step at.
template <int N>
void PolyhedralCone<N>::TallyBounds(int tries, int hits, int ballTries, int ballHits, int at) {
    SectionBounds& b = bounds;
    b.tries += tries;
    b.hits += hits;
    b.ballTries += ballTries;
    b.ballHits += ballHits;
    if (b.tries < 64) return;
    if (8 * b.hits < b.tries) {
        b.built = false;
        b.retryStep = at + b.backoff;
        b.backoff *= 2;
    } else {
        b.backoff = 64;
    }
    if (b.ballTries >= 16) {
        if (4 * b.ballHits < b.ballTries) {
            b.ballRetryStep = at + b.ballBackoff;
            b.ballBackoff *= 2;
        } else {
            b.ballBackoff = 64;
        }
    }
    b.tries = b.hits = b.ballTries = b.ballHits = 0;
}

// h (approximately) positive on the box (1) or on the ball (2, tested only
// when asked), beyond a bound on the error of h's approx (as the rays',
// relative or below 2^-1000) and of the sums; 0 when neither shows it. On
// the ball, h = g + λ·slope, so that h·p = g·p + λ·(slope·p), where slope·p
// is 1 up to planeSlack.
template <int N> inline int PolyhedralCone<N>::BoundsDecide(const Approx& h, bool ball) const {
    const SectionBounds& b = bounds;
    // On the box, h·p >= h·center - |h|·halfWidth. The error bounds take the
    // magnitudes of the terms from the 1-norm of h and the largest components
    // of the bounds, which are kept with them; centre and half widths are
    // rounded by a few units in the last place of boxMax, far below the
    // margin. Infinite bounds make the margin infinite, NaN bounds the
    // difference NaN: either decides nothing.
    double hm = 0, spread = 0, hNorm = N * 1e-290;
    for (int i = 0; i < N; ++i) {
        hm += h[i] * b.center[i];
        spread += std::fabs(h[i]) * b.halfWidth[i];
        hNorm += std::fabs(h[i]);
    }
    if (hm - spread > hNorm * b.boxMax * 1e-13) return 1;
    if (!ball) return 0;
    // Any λ splits h exactly as g + λ·slope; the projection's makes g
    // shortest. The rounding of g's components is in the magnitude.
    double hc = 0;
    for (int i = 0; i < N; ++i)
        hc += h[i] * slopeApprox[i];
    const double lambda = hc * b.slopeInverse2;
    const double gm = hm - lambda * b.slopeCenter; // g·center
    double gg = 0;
    for (int i = 0; i < N; ++i) {
        const double g = h[i] - lambda * slopeApprox[i];
        gg += g * g;
    }
    const double magnitude =
        std::fabs(lambda) + (hNorm + std::fabs(lambda) * slopeNorm1) * (b.centerMax + b.radius);
    // h·p >= reach - |g|·radius on the ball, compared through squares
    // (radius2 holds a relative 1e-12 more than the radius, which covers
    // their rounding and gg's); squares of tiny reaches are not trusted.
    const double reach = gm + lambda - std::fabs(lambda) * b.planeSlack - magnitude * 1e-13;
    return reach > 1e-140 && reach * reach > gg * b.radius2 ? 2 : 0;
}

// From the live ray cur, walks downhill on the section for h, first in
// floating point, then exactly. Returns a ray where h is negative, or
// kRedundant when the least value of h on the cone is not negative.
template <int N> int PolyhedralCone<N>::Descend(int cur, const Vect& h, const Approx& a) {
    // Each step goes to the neighbour of least value (h·u)/(c·u). Where the
    // walk stops, every neighbour has been compared with cur, and where no
    // comparison is within rounding (settled) the exact end need not look at
    // them again: most constraints of a Dirichlet domain end there, proved
    // redundant. Approximations have components below 1, so the terms'
    // magnitudes in RoughLower's bound are at most the 1-norms of a and of
    // the slope: a bound as sound as RoughLower's, and no sums of them.
    double aNorm = 0;
    for (int i = 0; i < N; ++i)
        aNorm += std::fabs(a[i]);
    const double bound = 2e-12 * aNorm * slopeNorm1 + 1e-290;
    double curH, curC;
    SectionValues(cur, a, curH, curC);
    double curValue = curH / curC;
    bool settled = false;
    for (bool moved = true; moved;) {
        moved = false;
        int best = cur;
        double bestValue = curValue, bestH = curH, bestC = curC;
        settled = true;
        ForEachNeighbourOnce(cur, [&](int u) {
            double uh, uc;
            SectionValues(u, a, uh, uc);
            settled &= uh * curC - curH * uc > bound;
            const double v = uh / uc;
            if (v < bestValue) best = u, bestValue = v, bestH = uh, bestC = uc;
        });
        if (best != cur) {
            cur = best;
            curValue = bestValue;
            curH = bestH;
            curC = bestC;
            moved = true;
        }
    }
    // Rounding may stop the walk early: finish it exactly, comparing
    // (h·u)/(c·u) with (h·cur)/(c·cur) through cross products, each decided
    // in floating point where the rounding cannot change it.
    BigInt hcur, ccur, hu, cu, left, right;
    for (;;) {
        int sign = RoughSign(rs[cur].approx, a);
        if (sign == 2) {
            ScalarProdBI<N>(PrimitiveComps(cur), h, hcur);
            sign = hcur.Sign();
        }
        if (sign < 0) return cur;
        if (settled) return kRedundant;
        bool exactCur = false, slopeCur = false;
        const RoughValues roughCur = RoughValuesOf(cur, a);
        int lower = -1;
        ForEachNeighbourOnce(cur, [&](int u) {
            if (lower >= 0) return;
            const int rough = RoughLower(RoughValuesOf(u, a), roughCur);
            if (rough != 2) {
                if (rough == 1) lower = u;
                return;
            }
            if (!exactCur) {
                ScalarProdBI<N>(PrimitiveComps(cur), h, hcur);
                exactCur = true;
            }
            ScalarProdBI<N>(PrimitiveComps(u), h, hu);
            // On a hyperplane through cur (a supporting one, as often), u is
            // lower exactly where h is negative.
            if (hcur.IsZero()) {
                if (hu.Sign() < 0) lower = u;
                return;
            }
            if (!slopeCur) {
                ScalarProdBI<N>(PrimitiveComps(cur), slope, ccur);
                slopeCur = true;
            }
            ScalarProdBI<N>(PrimitiveComps(u), slope, cu);
            Mul(left, hu, ccur);
            Mul(right, hcur, cu);
            if (Compare(left, right) < 0) lower = u;
        });
        if (lower < 0) return kRedundant;
        cur = lower;
    }
}

template <int N>
typename PolyhedralCone<N>::RoughValues PolyhedralCone<N>::RoughValuesOf(int r,
                                                                         const Approx& h) const {
    RoughValues v;
    const Approx& x = rs[r].approx;
    for (int i = 0; i < N; ++i) {
        double t = x[i] * h[i];
        v.h += t;
        v.hMagnitude += std::fabs(t);
        t = x[i] * slopeApprox[i];
        v.c += t;
        v.cMagnitude += std::fabs(t);
    }
    return v;
}

// Whether ray u is lower than ray cur on the section for h, the sign of
// (h·u)(c·cur) - (h·cur)(c·u), in floating point: 1 lower, 0 not, 2 too close
// to call. Each scalar product is off by less than 1e-15 of the sum of its
// terms' magnitudes (the rays' and 1-forms' conversions and the sums), so
// the bound below, a thousand times that, decides only what rounding cannot
// turn; the constant covers underflow, as in RoughSign.
template <int N> int PolyhedralCone<N>::RoughLower(const RoughValues& u, const RoughValues& cur) {
    const double d = u.h * cur.c - cur.h * u.c;
    const double bound = 1e-12 * (u.hMagnitude * cur.cMagnitude + cur.hMagnitude * u.cMagnitude);
    if (std::fabs(d) > bound + 1e-290) return d < 0 ? 1 : 0;
    return 2;
}

// A ray of NewRayOnFacets is made primitive when exact arithmetic first reads
// it: its components are products of 1-forms, huge where those are, and read
// again and again where the input is degenerate. Its approx is left as it
// is, a direction like the ray's, and its value is computed again.
template <int N> const typename PolyhedralCone<N>::Vect& PolyhedralCone<N>::PrimitiveComps(int r) {
    Vect& c = rayStore.Comps(r);
    if (!rs[r].primitive) {
        NormalizeVectBI<N>(c);
        rs[r].primitive = true;
        rs[r].valStep = -1;
    }
    return c;
}

template <int N> const BigInt& PolyhedralCone<N>::Val(int r) {
    if (rs[r].valStep != step) {
        ScalarProdBI<N>(PrimitiveComps(r), *currentH, vals[r]);
        rs[r].valStep = step;
    }
    return vals[r];
}

// ---- one constraint -------------------------------------------------------------------

// Most constraints of a large input are redundant and most of those the
// bounds show so: the rows ahead are tested in blocks, in one loop without
// the work of a step, and those shown redundant are passed over in the main
// loop. A constraint positive on the cone stays so on the smaller cones of
// later steps, so the test holds for the whole block; the others go on to
// AddInequation with the test done and the steps they would have had.
template <int N> void PolyhedralCone<N>::ScreenRows(int from) {
    SetSlope(); // the bounds are points of the section it defines
    SectionBounds& b = bounds;
    if (!b.built || (b.stale && 2 * b.dead >= b.rays)) BuildBounds();
    Screen& s = screen;
    s.from = from;
    s.count = std::min(static_cast<int>(s.shown.size()), lastC + 1 - from);
    s.step = step;
    s.ball = step + 1 >= b.ballRetryStep;
    const auto& v = *vv;
    int hits = 0, ballTries = 0, ballHits = 0;
    for (int k = 0; k < s.count; ++k) {
        const Approx a = ApproxOf(v[constrInd[from + k]]);
        const int decided = BoundsDecide(a, s.ball);
        s.approx[k] = a;
        s.shown[k] = decided != 0;
        hits += decided != 0;
        ballTries += decided != 1;
        ballHits += decided == 2;
    }
    TallyBounds(s.count, hits, s.ball ? ballTries : 0, ballHits, step + s.count);
}

// The block's rows before row i are done: the steps go on after theirs.
template <int N> void PolyhedralCone<N>::EndScreen(int i) {
    Screen& s = screen;
    if (s.count == 0) return;
    step = std::max(step, s.step + std::min(i, s.from + s.count) - s.from);
    s.count = 0;
}

template <int N> bool PolyhedralCone<N>::ShownRedundant(int i) {
    screened = false;
    Screen& s = screen;
    if (N != 4 || d != N - 1 || pDim != N - 1) {
        EndScreen(i);
        return false;
    }
    if (s.count == 0 || i >= s.from + s.count) {
        EndScreen(i);
        if (step + 1 < bounds.retryStep) return false;
        ScreenRows(i);
    }
    const int k = i - s.from;
    if (s.shown[k]) return true;
    step = s.step + k + 1;
    currentH = &(*vv)[constrInd[i]];
    hApprox = s.approx[k];
    SetSlope();
    // Bounds built again since the block was tested are narrower: worth a
    // second test before a walk.
    SectionBounds& b = bounds;
    if (b.built && b.stale && 2 * b.dead >= b.rays) {
        BuildBounds();
        if (BoundsDecide(hApprox, s.ball) != 0) return true;
    }
    screened = true;
    return false;
}

template <int N> void PolyhedralCone<N>::AddInequation(const Vect& h) {
    // A GMP allocation that failed since the last constraint was served from
    // the reserve of core/memory.h; end here, outside of GMP.
    ThrowIfMemoryExhausted();
    bool firstCase = false;
    if (d < N - 1) {
        BigInt& t = aux1;
        BigInt& u = aux2;
        for (int j = 0; j < N && !firstCase; ++j) {
            if (actCrd[j]) continue;
            ScalarProdBI<N>(h, coBasis[j], t);
            if (t.IsZero()) continue;
            actCrd[j] = true;
            ++d;
            basis[j] = h;
            slopeSet = false;
            const bool negative = t.Sign() < 0;
            for (int k = 0; k < N; ++k) {
                if (k == j) continue;
                ScalarProdBI<N>(h, coBasis[k], u);
                for (int m = 0; m < N; ++m) {
                    BigInt& x = coBasis[k][m];
                    Mul(aux3, t, x);
                    SubMul(aux3, u, coBasis[j][m]);
                    if (negative) Neg(aux3, aux3);
                    if (N == 3 && !Divisible(aux3, det)) SystemBeep();
                    DivExact(x, aux3, det);
                }
            }
            Abs(det, t);
            if (negative)
                for (auto& x : coBasis[j])
                    Neg(x, x);
            AddInequationFirstCase(h, j);
            firstCase = true;
        }
    }
    if (!firstCase) {
        lastr = rayStore.last;
        lasth = ineqStore.last;
        if (!screened) {
            ++step;
            currentH = &h;
            hApprox = ApproxOf(h);
        }
        for (const int r : negatives)
            if (rs[r].sr == -1) rs[r].sr = -2;
        negatives.clear();
        bool anyNegative = false, anyPositive = false;
        nonPositive.clear();
        if (N == 4 && pDim == 3) {
            LocateNonPositive(anyNegative, anyPositive);
        } else {
            for (int r = 0; r <= lastr; ++r) {
                if (rs[r].sr < 0) {
                    rs[r].sr = -2;
                    continue;
                }
                const int sign = Sign(r);
                if (sign > 0)
                    anyPositive = true;
                else {
                    anyNegative |= sign < 0;
                    nonPositive.push_back(r);
                }
            }
        }
        if (anyNegative && anyPositive) {
            AddInequationThirdCase(h);
            if (conflictsOn) ReassignConflicts(ineqStore.last);
            ReleaseCutRays();
        } else if (anyNegative) {
            StopConflicts(); // the cone shrank to a face: no polytope any more
            AddInequationSecondCase();
        }
        screened = false;
    }
    if (ConeTraits<N>::compactDuringRun) {
        const int ineqLimit = std::max(kCompactionSlack, ineqsAtCompaction);
        const int rayLimit = std::max(kCompactionSlack, raysAtCompaction);
        if (ineqStore.last - ineqsAtCompaction > ineqLimit ||
            rayStore.last - raysAtCompaction > rayLimit)
            CompactLists();
    }
}

template <int N> void PolyhedralCone<N>::AddInequationFirstCase(const Vect& h, int j) {
    UnlinkRays();
    if (pDim < 2) {
        lstCL = -1;
        for (int r = 0; r <= rayStore.last; ++r)
            if (rs[r].sr >= 0) ContiguousAppend(r);
    }
    const Vect c = coBasis[j];
    BigInt a, b;
    ScalarProdBI<N>(h, c, a);
    const int H = AppendInequation(h);
    // Every live ray moves into the hyperplane h = 0 along c; its incidences
    // with the older 1-forms stay, as they all vanish on c.
    for (int k = 0; k <= lstCL; ++k) {
        const int r = contiguousList[k];
        if (rs[r].sr < 0) continue;
        Vect& x = rayStore.Comps(r);
        ScalarProdBI<N>(x, h, b);
        CombinePrimitiveBI<N>(a, x, b, c, x);
        rs[r].approx = ApproxOf(x);
        ineqStore.Append(H, r);
        rayStore.Append(r, H);
    }
    const int newRay = NewRayFromVector(c);
    for (int f = 0; f < H; ++f) {
        if (sh[f] < 0) continue;
        ineqStore.Append(f, newRay);
        rayStore.Append(newRay, f);
    }
    ++pDim;
    if (pDim < 3) ContiguousAppend(newRay);
    if (N == 3 && pDim == 2) PurgeIncidences();
}

template <int N> void PolyhedralCone<N>::AddInequationSecondCase() {
    UnlinkRays();
    bounds.built = false;
    int z0 = -1, z1 = -1;
    pDim = -1;
    for (int r = 0; r <= rayStore.last && pDim < 2; ++r) {
        if (Sign(r) != 0) continue;
        ++pDim;
        if (pDim == 0) z0 = r;
        if (pDim == 1) z1 = r;
    }
    if (pDim == 0) {
        bool kept = false;
        for (int f = 0; f <= ineqStore.last; ++f) {
            if (sh[f] < 0)
                sh[f] = -2;
            else if (kept || ineqStore.Contains(f, z0))
                sh[f] = -1;
            else {
                ineqStore.Clear(f);
                rayStore.Clear(z0);
                kept = true;
            }
        }
        if (!kept) Fail("Failed pDim=0 in 'AddInequationSecondCase'", 401, 379);
        return;
    }
    if (pDim == 1) {
        bool keptZ0 = false, keptZ1 = false;
        for (int f = 0; f <= ineqStore.last; ++f) {
            if (sh[f] < 0) {
                sh[f] = -2;
                continue;
            }
            sh[f] = -1;
            const bool c0 = ineqStore.Contains(f, z0), c1 = ineqStore.Contains(f, z1);
            if (!keptZ1 && c1 && !c0) {
                sh[f] = 0;
                ineqStore.SetLast(f, 0);
                ineqStore.Ker(f)[0] = z1;
                keptZ1 = true;
            }
            if (!keptZ0 && c0 && !c1) {
                sh[f] = 0;
                ineqStore.SetLast(f, 0);
                ineqStore.Ker(f)[0] = z0;
                keptZ0 = true;
            }
        }
        if (!keptZ0 || !keptZ1) Fail("Failed AddInequationSecondCase pDim=1", 441, 419);
        return;
    }
    // The face is a polygon (its rays in cyclic order come from the facet that
    // contains it) or, with no ray on the hyperplane, the linearity space.
    int m = -1;
    for (int r = 0; r <= rayStore.last; ++r)
        m += Sign(r) == 0;
    lstCL = m;
    if (contiguousList.size() < static_cast<std::size_t>(m) + 5) contiguousList.resize(m + 5);
    bool cycleTaken = false;
    for (int f = 0; f <= ineqStore.last; ++f) {
        if (sh[f] < 0) {
            sh[f] = -2;
            continue;
        }
        int32_t* ker = ineqStore.Ker(f);
        int k = -1;
        for (int i = 0; i <= ineqStore.Last(f); ++i)
            if (Sign(ker[i]) == 0) ker[++k] = ker[i];
        ineqStore.SetLast(f, k);
        if (k == 1) continue;
        sh[f] = -1;
        if (k == m && !cycleTaken) {
            std::copy_n(ker, m + 1, contiguousList.begin()); // ker is null when empty
            cycleTaken = true;
        }
    }
}

template <int N> void PolyhedralCone<N>::AddInequationThirdCase(const Vect& h) {
    lastr = rayStore.last;
    lasth = ineqStore.last;
    if (pDim == 1)
        CutSegment(h);
    else if (pDim == 2)
        CutPolygon(h);
    else if constexpr (N == 4)
        FacetWalk(h);
}

template <int N> void PolyhedralCone<N>::CutSegment(const Vect& h) {
    int p = -1, n = -1;
    for (int f = 0; f <= ineqStore.last; ++f) {
        if (sh[f] < 0 || ineqStore.Last(f) < 0) {
            sh[f] = -2;
            continue;
        }
        const int32_t* ker = ineqStore.Ker(f);
        for (int i = 0; i <= ineqStore.Last(f); ++i) {
            const int r = ker[i];
            if (Sign(r) > 0 && p < 0) p = r;
            if (Sign(r) == -1 && n < 0) {
                n = r;
                sh[f] = -1;
            }
        }
    }
    if (p < 0 || n < 0) Fail("Failed AddIneq31", 176, 155);
    const int R = NewRayFromPair(p, n);
    const int H = AppendInequation(h);
    ineqStore.Append(H, R);
    rayStore.Append(R, H);
}

template <int N> void PolyhedralCone<N>::CutPolygon(const Vect& h) {
    for (int f = 0; f <= ineqStore.last; ++f) {
        if (sh[f] < 0) {
            sh[f] = -2;
            continue;
        }
        const int32_t* ker = ineqStore.Ker(f);
        bool positive = false;
        for (int i = 0; i <= ineqStore.Last(f) && !positive; ++i)
            positive = Sign(ker[i]) > 0;
        sh[f] = positive ? 0 : -1;
    }
    const int H = AppendInequation(h);
    VectInt cycle;
    cycle.reserve(lstCL + 3);
    const int n = lstCL + 1;
    for (int k = 0; k <= lstCL; ++k) {
        const int cur = contiguousList[k], next = contiguousList[(k + 1) % n];
        const int sc = Sign(cur), sn = Sign(next);
        if (sc >= 0) {
            cycle.push_back(cur);
            if (sc == 0) {
                ineqStore.Append(H, cur);
                rayStore.Append(cur, H);
            }
        }
        if (sc * sn != -1) continue;
        const int p = sc == 1 ? cur : next, q = sc == 1 ? next : cur;
        const int R = NewRayFromPair(p, q);
        ineqStore.Append(H, R);
        rayStore.Append(R, H);
        cycle.push_back(R);
        for (int i = 0; i <= rayStore.Last(p); ++i) {
            const int g = rayStore.Ker(p)[i];
            if (sh[g] < 0) continue;
            int32_t* ker = ineqStore.Ker(g);
            int32_t* end = ker + ineqStore.Last(g) + 1;
            int32_t* it = std::find(ker, end, q);
            if (it == end) continue;
            *it = R;
            rayStore.Append(R, g);
            break;
        }
    }
    if (contiguousList.size() < cycle.size()) contiguousList.resize(cycle.size() + 3);
    std::copy(cycle.begin(), cycle.end(), contiguousList.begin());
    lstCL = static_cast<int>(cycle.size()) - 1;
}

// ---- the facet walk (pointed cones of R^4) ----------------------------------------------

template <int N> int PolyhedralCone<N>::ClassifyFacet(int f) {
    const int32_t* ker = ineqStore.Ker(f);
    bool pos = false, neg = false;
    int z = 0;
    for (int i = 0; i <= ineqStore.Last(f); ++i) {
        const int s = Sign(ker[i]);
        pos |= s > 0;
        neg |= s == -1;
        z += s == 0;
    }
    if (!pos) return -1;
    return (z >= 2 || neg) ? 1 : 0;
}

template <int N> void PolyhedralCone<N>::FacetWalk(const Vect& h) {
    // Only the facets through a ray on the hyperplane or below it can change;
    // every other live facet has only positive rays and keeps code 0. The
    // facets of a live ray are all in its list.
    if (candidateStep.size() < static_cast<std::size_t>(lasth) + 1)
        candidateStep.resize(lasth + 1, -1);
    VectInt& candidates = scratchCandidates;
    candidates.clear();
    for (const int r : nonPositive) {
        const int32_t* ker = rayStore.Ker(r);
        for (int i = 0; i <= rayStore.Last(r); ++i) {
            const int f = ker[i];
            if (f > lasth || sh[f] < 0 || candidateStep[f] == step) continue;
            candidateStep[f] = step;
            candidates.push_back(f);
        }
    }
    int F = -1;
    for (const int f : candidates) {
        sh[f] = ClassifyFacet(f);
        if (sh[f] == 1 && (F < 0 || f < F)) F = f;
    }
    if (F < 0) Fail("first facet", 555, 555);
    SetSlope(); // orients the new rays (NewRayOnFacets)
    const int H = AppendInequation(h);
    Pair pair = FindFirstPair(F);
    do {
        UpdateFacet(F, pair);
        MoveToNextFacet(F, pair, H);
    } while (F != -1);
    LinkNewRays(H);
}

template <int N> Pair PolyhedralCone<N>::FindFirstPair(int F) {
    const int32_t* ker = ineqStore.Ker(F);
    const int n = ineqStore.Last(F) + 1;
    Pair pair{-1, -1};
    bool found = false;
    for (int k = 0; k < n && !found; ++k) {
        const int cur = ker[k], next = ker[k + 1 == n ? 0 : k + 1];
        if (Sign(cur) == 0) {
            pair = {-1, cur};
            firstRay = cur;
            found = true;
        } else if (Sign(cur) * Sign(next) == -1) {
            pair = Sign(cur) == 1 ? Pair{cur, next} : Pair{next, cur};
            found = true;
        }
    }
    if (!found) Fail("first pair", 1032, 1032);
    if (pair[0] >= 0) {
        firstRay = NewRayOnEdge(F, pair[0], pair[1]);
        rs[firstRay].link = {pair[1], -1, pair[0]};
    }
    firstPair = pair;
    firstIneq = F;
    return pair;
}

template <int N> void PolyhedralCone<N>::UpdateFacet(int F, Pair& pair) {
    const int32_t* ker = ineqStore.Ker(F);
    const int n = ineqStore.Last(F) + 1;
    // Each ray of the cycle gives at most two entries of the new one.
    VectInt& cycle = scratchList;
    if (cycle.size() < 2 * static_cast<std::size_t>(n)) cycle.resize(2 * n);
    int m = 0;
    int exits = 0;
    Pair exit{-1, -1};
    const int s0 = Sign(ker[0]);
    int sn = s0;
    for (int k = 0; k < n; ++k) {
        const int cur = ker[k], next = ker[k + 1 == n ? 0 : k + 1];
        const int sc = sn;
        sn = k + 1 == n ? s0 : Sign(next);
        if (sc == 0) {
            cycle[m++] = cur;
            if (!(pair[0] == -1 && pair[1] == cur)) {
                exit = {-1, cur};
                ++exits;
            }
        } else if (sc == 1) {
            cycle[m++] = cur;
            if (sn == -1) {
                if (pair[0] == cur && pair[1] == next)
                    cycle[m++] = rayStore.last;
                else {
                    exit = {cur, next};
                    ++exits;
                    cycle[m++] = rayStore.last + 1;
                }
            }
        } else if (sc == -1 && sn == 1) {
            if (pair[0] == next && pair[1] == cur)
                cycle[m++] = rayStore.last;
            else {
                exit = {next, cur};
                ++exits;
                cycle[m++] = rayStore.last + 1;
            }
        }
    }
    if (exits != 1) Fail("update", 1556, 1556);
    sh[F] = 0;
    ineqStore.Set(F, cycle.data(), m - 1);
    pair = exit;
}

template <int N> void PolyhedralCone<N>::MoveToNextFacet(int& F, Pair pair, int H) {
    auto prefixed = [&](const std::string& text) {
        return "Last ineq = " + std::to_string(ineqStore.last) + " . " + text;
    };
    auto fail = [&](const std::string& text, int line) {
        throw CheckFailure(prefixed(text), ConeTraits<N>::unit, line);
    };
    const int p = pair[0], q = pair[1];
    if (p == -1) {
        const int32_t* ker = rayStore.Ker(q);
        int G = -1;
        for (int i = 0; i <= rayStore.Last(q) && G < 0; ++i)
            if (sh[ker[i]] == 1) G = ker[i];
        if (G >= 0) {
            if (G == F) fail("salient dls2[i] <> h", 1275);
            F = G;
        } else {
            F = -1;
            if (pair != firstPair) fail("salient 3", 1282);
        }
        PurgeRayIncidences(q);
        rayStore.Append(q, H);
        rs[q].linked = false;
        ineqStore.Append(H, q);
        return;
    }
    const int G = OtherFacetOfEdge(F, p, q);
    if (G < 0) fail("salient 2", 1270);
    if (sh[G] == 1) {
        const int R = N == 4 ? NewRayOnFacets(F, G, H) : NewRayFromPair(p, q);
        const int list[3] = {G, F, H};
        rayStore.Set(R, list, 2);
        rs[R].link = {q, -1, p};
        ineqStore.Append(H, R);
        F = G;
        return;
    }
    if (pair != firstPair) fail("salient 1. ineqs.last= " + std::to_string(ineqStore.last), 1252);
    int32_t* fKer = ineqStore.Ker(F);
    const int placeholder = rayStore.last + 1;
    for (int i = 0; i <= ineqStore.Last(F); ++i)
        if (fKer[i] == placeholder) fKer[i] = firstRay;
    const int list[3] = {firstIneq, F, H};
    rayStore.Set(firstRay, list, 2);
    ineqStore.Append(H, firstRay);
    F = -1;
}

// ---- conflicts of the constraints still to come -----------------------------------

template <int N> void PolyhedralCone<N>::StartConflicts(int from) {
    if (from > lastC) return;
    conflictsOn = true;
    // The polytope is large: room for its rays and 1-forms is reserved at
    // once, so that the arrays grow without being copied and their pages
    // touched twice. The section has at most 2n - 4 vertices for n facets,
    // and between compactions at most as many dead rays again (and the
    // slack) wait; each constraint adds one 1-form at most.
    const std::size_t raySlots =
        4 * static_cast<std::size_t>(lastC + 1) + kCompactionSlack + kRayGrowth;
    rayStore.Reserve(raySlots);
    rs.reserve(raySlots);
    vals.reserve(raySlots);
    conflictHead.reserve(raySlots);
    const std::size_t ineqSlots = static_cast<std::size_t>(lastC + 1) + kIneqGrowth;
    ineqStore.Reserve(ineqSlots);
    sh.reserve(ineqSlots);
    candidateStep.reserve(ineqSlots);
    pending.assign(lastC + 1, -1);
    conflictNext.assign(lastC + 1, -1);
    conflictHead.assign(rayStore.Slots(), -1);
    SetSlope();
    TakeSamples(rayStore.last);
    for (int q = from; q <= lastC; ++q) {
        const Vect& h = (*vv)[constrInd[q]];
        const Approx a = ApproxOf(h);
        Attach(q, Descend(LeastSample(a), h, a));
    }
}

// The first of rays[0..n-1] on which the constraint at position q is
// negative, or kRedundant.
template <int N> int PolyhedralCone<N>::FirstNegative(int q, const int32_t* rays, int n) {
    const Vect& h = (*vv)[constrInd[q]];
    const Approx a = ApproxOf(h);
    int found = kRedundant;
    for (int k = 0; k < n && found < 0; ++k) {
        int s = RoughSign(rs[rays[k]].approx, a);
        if (s == 2) {
            ScalarProdBI<N>(PrimitiveComps(rays[k]), h, aux4);
            s = aux4.Sign();
        }
        if (s < 0) found = rays[k];
    }
    return found;
}

template <int N> void PolyhedralCone<N>::Attach(int q, int ray) {
    pending[q] = ray;
    if (ray < 0) return;
    conflictNext[q] = conflictHead[ray];
    conflictHead[ray] = q;
}

// The rays cut off by the constraint just added take their constraints'
// conflicts with them. Such a constraint q is negative on a cut ray u; if it
// is negative anywhere on the new cone, say on v, then it is negative at the
// point of the segment u–v on the new facet H, since h(u) < 0 <= h(v). So it
// is negative on a ray of H, or nowhere.
template <int N> void PolyhedralCone<N>::ReassignConflicts(int H) {
    // The lists are gathered first, so that the records of their constraints,
    // scattered over the input's order, are fetched side by side rather than
    // one after the other.
    VectInt& orphans = scratchOrphans;
    orphans.clear();
    for (const int r : negatives) {
        for (int q = conflictHead[r]; q >= 0; q = conflictNext[q])
            if (q > conflictPos) {
                __builtin_prefetch(&(*vv)[constrInd[q]]);
                orphans.push_back(q);
            }
        conflictHead[r] = -1;
    }
    const int32_t* face = ineqStore.Ker(H);
    const int n = ineqStore.Last(H) + 1;
    for (const int q : orphans)
        Attach(q, FirstNegative(q, face, n));
}

// The rays the step just made cut off (all of them negative) are never read
// again: their components hand their blocks over now to the rays of the next
// steps (AppendRaySlot), which are about as many and as long, instead of
// holding them in their slots until the lists are compacted and the slots
// reused (10^5 points near a sphere, r = 10^30: a quarter of the slots at
// the end, 14 MB of blocks). Beyond kSpareComps they are freed.
template <int N> void PolyhedralCone<N>::ReleaseCutRays() {
    for (const int r : negatives) {
        Vect& c = rayStore.Comps(r);
        if (AllInline<N>(c)) continue; // no blocks
        if (spareComps.size() < kSpareComps) {
            spareComps.emplace_back();
            std::swap(spareComps.back(), c);
        } else {
            for (BigInt& x : c)
                x = 0;
        }
    }
}

template <int N> void PolyhedralCone<N>::StopConflicts() {
    if (!conflictsOn) return;
    conflictsOn = false;
    HugeVector<int32_t>().swap(pending);
    HugeVector<int32_t>().swap(conflictNext);
    HugeVector<int32_t>().swap(conflictHead);
}

template <int N> void PolyhedralCone<N>::PurgeRayIncidences(int r) {
    int32_t* ker = rayStore.Ker(r);
    int k = -1;
    for (int i = 0; i <= rayStore.Last(r); ++i)
        if (sh[ker[i]] >= 0) ker[++k] = ker[i];
    rayStore.SetLast(r, k);
}

// ---- finishing ------------------------------------------------------------------------------

template <int N> void PolyhedralCone<N>::PurgeIncidences() {
    auto purge = [](ElementStore<N>& list, auto live, auto otherLive) {
        for (int f = 0; f <= list.last; ++f) {
            if (!live(f) || list.Last(f) < 0) continue;
            int32_t* ker = list.Ker(f);
            int k = -1;
            for (int i = 0; i <= list.Last(f); ++i)
                if (otherLive(ker[i])) ker[++k] = ker[i];
            list.SetLast(f, k);
        }
    };
    const auto liveIneq = [this](int f) { return sh[f] >= 0; };
    const auto liveRay = [this](int r) { return rs[r].sr >= 0; };
    purge(ineqStore, liveIneq, liveRay);
    purge(rayStore, liveRay, liveIneq);
}

template <int N> void PolyhedralCone<N>::Finish(const FinishSteps& steps) {
    Compact();
    if (steps.primitive)
        for (int f = 0; f <= ineqs.last; ++f)
            NormalizeVectBI<N>(ineqs.ee[f].comps);
    if (steps.incidenceSets) BuildIncidenceSets();
    if (steps.sortAfter) SortResults(steps.incidenceSets);
    if (steps.cutFormIfSpans && d == N - 1 && pDim == N - 1) {
        if constexpr (N == 4) ComputeCutForm();
    } else {
        ComputeSkeleton();
    }
}

namespace {

template <int N> void MoveLive(ElementArrayN<N>& from, ElementArrayN<N>& to) {
    const int n = LiveCount<N>(from);
    to.ee = std::move(from.ee);
    to.ee.resize(n);
    to.last = n - 1;
    from.ee.clear();
    from.last = -1;
}

} // namespace

template <int N> ConeResult<N> PolyhedralCone<N>::TakeResult(InputType mode) {
    ConeResult<N> r;
    const bool dual = mode == InputType::Parametric;
    MoveLive<N>(dual ? rays : ineqs, r.ineqs);
    MoveLive<N>(dual ? ineqs : rays, r.rays);
    r.iType = mode;
    r.d = d;
    r.pDim = pDim;
    r.basis = basis;
    r.coBasis = coBasis;
    r.actCrd = actCrd;
    r.actSkelCrd = actSkelCrd;
    r.cutForm = cutForm;
    return r;
}

template <int N> void PolyhedralCone<N>::Compact(bool last) {
    for (int r = 0; r <= rayStore.last; ++r)
        if (!rs[r].primitive && rs[r].sr >= 0) {
            NormalizeVectBI<N>(rayStore.Comps(r));
            rs[r].primitive = true;
        }
    CompactLists();
    if (last) ReleaseWorkingLists();
    rayStore.Publish(rays);
    if (last) rayStore.Release();
    ineqStore.Publish(ineqs);
    if (last) ineqStore.Release();
}

template <int N> void PolyhedralCone<N>::CompactLists() {
    // The stores' compaction drops the entries of discarded elements from the
    // lists as it renumbers them: no purge beforehand.
    if (ineqStore.last < 0 || rayStore.last < 0) return;
    VectInt& newIneq = scratchIneqNumbers;
    VectInt& newRay = scratchRayNumbers;
    newIneq.assign(ineqStore.last + 1, -1);
    newRay.assign(rayStore.last + 1, -1);
    int liveIneqs = 0, liveRays = 0;
    for (int f = 0; f <= ineqStore.last; ++f)
        if (sh[f] >= 0) newIneq[f] = liveIneqs++;
    for (int r = 0; r <= rayStore.last; ++r)
        if (rs[r].sr >= 0) newRay[r] = liveRays++;
    if (pDim == 2) {
        int k = -1;
        for (int i = 0; i <= lstCL; ++i)
            if (newRay[contiguousList[i]] >= 0) contiguousList[++k] = newRay[contiguousList[i]];
        lstCL = k;
    }
    if (conflictsOn) {
        for (int r = 0; r <= rayStore.last; ++r)
            if (newRay[r] >= 0) conflictHead[newRay[r]] = conflictHead[r];
        std::fill(conflictHead.begin() + liveRays, conflictHead.end(), -1);
        for (int q = conflictPos + 1; q <= lastC; ++q)
            if (pending[q] >= 0) pending[q] = newRay[pending[q]];
    }
    ineqStore.Compact(newIneq, newRay, ConeTraits<N>::compactedIneqRoom - 1);
    rayStore.Compact(newRay, newIneq, 2);
    for (int f = 0; f < static_cast<int>(newIneq.size()); ++f)
        if (newIneq[f] >= 0) sh[newIneq[f]] = sh[f];
    for (int r = 0; r < static_cast<int>(newRay.size()); ++r) {
        if (newRay[r] < 0) continue;
        RayState& s = rs[r];
        for (int i = 0; i < 3 && s.linked; ++i) {
            s.link[i] = newRay[s.link[i]];
            s.linked = s.link[i] >= 0;
        }
        rs[newRay[r]] = s;
    }
    raysAtCompaction = rayStore.last;
    ineqsAtCompaction = ineqStore.last;
    ++raysVersion;
    bounds.built = false; // built again from the live rays only
}

template <int N> void PolyhedralCone<N>::BuildIncidenceSets() {
    for (auto* list : {&ineqs, &rays}) {
        const int otherLast = list == &ineqs ? rays.last : ineqs.last;
        for (int i = 0; i <= list->last; ++i) {
            ElementN<N>& e = list->ee[i];
            AssignBigSet(e.Z, otherLast, e.ker.data(), e.last + 1);
        }
    }
}

template <int N> void PolyhedralCone<N>::ComputeCutForm() {
    const ElementArray& extremes = implic ? rays : ineqs;
    bool firstPositive = true;
    for (int i = 0; i <= extremes.last && firstPositive; ++i)
        firstPositive = extremes.ee[i].comps[0].Sign() > 0;
    for (int i = 0; i < N; ++i)
        cutForm[i] = (firstPositive && i == 0) ? 1 : 0;
    if (firstPositive) return;
    // The sum of N independent 1-forms that are non-negative on the cone is
    // positive on every non-zero point of a pointed cone.
    if (!implic) ComputeSkeleton();
    const Matrix& rows = implic ? basis : coBasis;
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k)
            cutForm[k] += rows[i][k];
}

template <int N> void PolyhedralCone<N>::ComputeSkeleton() {
    int count = -1;
    BigInt& t = aux1;
    BigInt& u = aux2;
    for (int j = 0; j < N; ++j) {
        if (!actCrd[j]) continue;
        for (int r = 0; r <= rays.last; ++r) {
            const Vect& ray = rays.ee[r].comps;
            ScalarProdBI<N>(ray, basis[j], t);
            if (t.IsZero()) continue;
            actSkelCrd[j] = true;
            ++count;
            coBasis[j] = ray;
            for (int k = 0; k < N; ++k) {
                if (k == j) continue;
                ScalarProdBI<N>(ray, basis[k], u);
                for (int m = 0; m < N; ++m) {
                    Mul(basis[k][m], t, basis[k][m]);
                    SubMul(basis[k][m], u, basis[j][m]);
                }
            }
            break;
        }
        if (count >= pDim) break;
    }
    for (int i = 0; i < N; ++i) {
        NormalizeVectBI<N>(basis[i]);
        NormalizeVectBI<N>(coBasis[i]);
    }
    slopeSet = false;
}

template <int N> void PolyhedralCone<N>::SortResults(bool incidenceSets) {
    VectInt perm, inv;
    auto sortList = [&](ElementArray& list) {
        perm.resize(list.last + 1);
        for (int i = 0; i <= list.last; ++i)
            perm[i] = i;
        QuickSortLex<N>(
            0, list.last, [&](int i) -> const Vect& { return list.ee[i].comps; },
            [&](int i, int j) {
                std::swap(list.ee[i], list.ee[j]);
                std::swap(perm[i], perm[j]);
            });
        inv.resize(list.last + 1);
        for (int k = 0; k <= list.last; ++k)
            inv[perm[k]] = k;
    };
    auto renumber = [&](ElementArray& list) {
        for (int i = 0; i <= list.last; ++i) {
            ElementN<N>& e = list.ee[i];
            for (int k = 0; k <= e.last; ++k)
                e.ker[k] = inv[e.ker[k]];
            if (incidenceSets) AssignBigSet(e.Z, e.last, e.ker.data(), e.last + 1);
        }
    };
    sortList(ineqs);
    renumber(rays);
    sortList(rays);
    renumber(ineqs);
}

template class PolyhedralCone<4>;
template class PolyhedralCone<3>;

} // namespace pc

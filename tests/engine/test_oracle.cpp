// The engine against cddlib's scdd_gmp on seeded random and degenerate inputs
// in R^4 and R^3, fed 1-forms and fed rays. For each input the engine's facets,
// extreme rays, linearity space and span must be those of cddlib, and its own
// promises must hold: incidences are exactly the vanishing pairs, facet cycles
// are cyclic, 1-forms are input rows as given, rays are primitive, the skeleton
// and the cut form are what the finishing steps say. A failing input is shrunk
// row by row and printed as a cdd file.

#include "core/utilities.h"
#include "engine/polyhedral_cone.h"
#include "tests/engine/cdd_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>

using namespace pc;
using namespace pc::oracle;

namespace {

// ---- seeded generation ---------------------------------------------------------------
// SplitMix64: the same inputs on every platform and standard library.
struct Rng {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    long Int(long lo, long hi) { return lo + long(Next() % uint64_t(hi - lo + 1)); }
    bool Percent(int p) { return Int(0, 99) < p; }
    BigInt Digits(int digits, bool allowNegative = true) {
        std::string s(1, char('1' + Int(0, 8)));
        for (int i = 1; i < digits; ++i)
            s += char('0' + Int(0, 9));
        if (allowNegative && Percent(50)) s = "-" + s;
        return BigInt(s);
    }
};

Row RandomRow(Rng& rng, int n, long range) {
    Row r(n);
    for (auto& x : r)
        x = rng.Int(-range, range);
    return r;
}

Row NonZeroRow(Rng& rng, int n, long range) {
    Row r;
    do
        r = RandomRow(rng, n, range);
    while (IsZeroRow(r));
    return r;
}

Row Scaled(const Row& r, const BigInt& f) {
    Row s(r.size());
    for (size_t i = 0; i < r.size(); ++i)
        s[i] = r[i] * f;
    return s;
}

Row Add(const Row& a, const Row& b) {
    Row s(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + b[i];
    return s;
}

// A random integer row orthogonal to every row of `normals`: a random row made
// orthogonal by exact projection, then primitive.
Row OrthogonalRow(Rng& rng, int n, const Rows& normals, long range) {
    for (;;) {
        Row r = ModuloSpan(RandomRow(rng, n, range), normals);
        if (!IsZeroRow(r)) return r;
    }
}

// A positive combination of some rows (redundant as a constraint, inside the
// cone as a ray).
Row PositiveCombination(Rng& rng, const Rows& rows, int terms) {
    Row s(rows[0].size());
    for (int t = 0; t < terms; ++t)
        s = Add(s, Scaled(rows[rng.Int(0, long(rows.size()) - 1)], BigInt(rng.Int(1, 4))));
    return s;
}

// Sprinkles the kinds of redundancy users paste: rows repeated right away or
// later, positive multiples, zero rows.
void AddRedundancy(Rng& rng, Rows& rows, int count) {
    const int n = int(rows[0].size());
    for (int k = 0; k < count; ++k) {
        const size_t at = rng.Int(0, long(rows.size()));
        const Row& src = rows[rng.Int(0, long(rows.size()) - 1)];
        Row extra;
        switch (rng.Int(0, 3)) {
        case 0:
            extra = src;
            break;
        case 1:
            extra = Scaled(src, BigInt(rng.Int(2, 9)));
            break;
        case 2:
            extra = Row(n);
            break;
        default:
            extra = src;
            rows.insert(rows.begin() + at, src);
            break;
        }
        rows.insert(rows.begin() + at, extra);
    }
}

// `through` rows vanishing on the span of `normals` and `others` random rows,
// each signed to be positive on a random point p: the cone contains p, and
// the span of the normals, where it lies in the cone, is a face on which many
// facets meet.
Rows AroundPoint(Rng& rng, int n, const Rows& normals, int through, int others) {
    const Row p = NonZeroRow(rng, n, 4);
    Rows rows;
    auto add = [&](Row h) {
        const int s = Dot(h, p).Sign();
        if (s != 0) rows.push_back(s > 0 ? h : Scaled(h, BigInt(-1)));
    };
    for (int i = 0; i < through; ++i)
        add(OrthogonalRow(rng, n, normals, 5));
    // One row positive on the first normal too, so that it is a ray of the
    // cone (an extreme one when the through rows span its complement).
    for (int tries = 0; tries < 100; ++tries) {
        const Row g = NonZeroRow(rng, n, 5);
        if (Dot(g, p).Sign() > 0 && Dot(g, normals[0]).Sign() > 0) {
            rows.push_back(g);
            break;
        }
    }
    for (int i = 0; i < others; ++i)
        add(NonZeroRow(rng, n, 5));
    if (rows.empty()) rows.push_back(p);
    AddRedundancy(rng, rows, 3);
    return rows;
}

// Lattice points of the cube or ball of this radius, shuffled: highly
// degenerate as rays and as 1-forms.
Rows LatticeRows(Rng& rng, int n, long radius, bool ball) {
    Rows rows;
    std::vector<long> a(n - 1, -radius);
    for (;;) {
        long norm = 0;
        for (long x : a)
            norm += x * x;
        if (!ball || norm <= radius * radius) {
            Row r(n);
            r[0] = radius;
            for (int i = 1; i < n; ++i)
                r[i] = a[i - 1];
            rows.push_back(r);
        }
        int k = 0;
        while (k < n - 1 && a[k] == radius)
            a[k++] = -radius;
        if (k == n - 1) break;
        ++a[k];
    }
    for (size_t i = rows.size(); i > 1; --i)
        std::swap(rows[i - 1], rows[rng.Int(0, long(i) - 1)]);
    return rows;
}

struct Case {
    std::string name;
    int n = 4;
    bool implicit = true;
    bool sortBefore = false;
    bool sortAfter = false;
    bool conflictsEarly = false; // the engine keeps conflicts from its first polytope
    Rows rows;
};

// One family per kind of input; each takes the dimension and a seed and
// returns rows that are read both as 1-forms and as rays.
using Family = std::function<Rows(Rng&, int)>;

const std::vector<std::pair<std::string, Family>>& Families() {
    static const std::vector<std::pair<std::string, Family>> families = {
        {"general",
         [](Rng& rng, int n) {
             Rows rows;
             const int m = int(rng.Int(1, 14));
             for (int i = 0; i < m; ++i)
                 rows.push_back(RandomRow(rng, n, 6));
             return rows;
         }},
        // Cones over polytopes: first component positive.
        {"pointed",
         [](Rng& rng, int n) {
             Rows rows;
             const int m = int(rng.Int(n, 24));
             for (int i = 0; i < m; ++i) {
                 Row r = RandomRow(rng, n, 9);
                 r[0] = rng.Int(1, 12);
                 rows.push_back(r);
             }
             return rows;
         }},
        // Many small rows: most redundant, many through each vertex.
        {"pointed many",
         [](Rng& rng, int n) {
             Rows rows;
             const int m = int(rng.Int(30, 80));
             for (int i = 0; i < m; ++i) {
                 Row r = RandomRow(rng, n, 3);
                 r[0] = rng.Int(1, 4);
                 rows.push_back(r);
             }
             return rows;
         }},
        // Lattice points of a cube or a ball, shuffled, some twice: highly
        // degenerate as rays and as 1-forms.
        {"lattice",
         [](Rng& rng, int n) {
             const long radius = rng.Int(1, 2);
             Rows rows = LatticeRows(rng, n, radius, rng.Percent(50));
             AddRedundancy(rng, rows, 4);
             return rows;
         }},
        {"redundant",
         [](Rng& rng, int n) {
             Rows base;
             for (int i = 0; i < n + 2; ++i)
                 base.push_back(NonZeroRow(rng, n, 5));
             Rows rows = base;
             for (int i = 0; i < 6; ++i)
                 rows.push_back(PositiveCombination(rng, base, 3));
             AddRedundancy(rng, rows, 8);
             return rows;
         }},
        // Many rows through one ray r of a cone around p: a vertex where many
        // facets meet (as rays: coplanar points).
        {"through one vertex",
         [](Rng& rng, int n) {
             const Rows normal = {NonZeroRow(rng, n, 3)};
             return AroundPoint(rng, n, normal, 14, int(rng.Int(0, 4)));
         }},
        // Many rows through one 2-plane: an edge where many facets meet (as
        // rays: collinear points).
        {"through one edge",
         [](Rng& rng, int n) {
             const Rows normals = {NonZeroRow(rng, n, 3), NonZeroRow(rng, n, 3)};
             return AroundPoint(rng, n, normals, 10, int(rng.Int(0, 4)));
         }},
        // Rows in a proper subspace: a linearity space of dimension 1 or 2 (as
        // rays: a cone spanning a proper subspace).
        {"linearity space",
         [](Rng& rng, int n) {
             Rows normals = {NonZeroRow(rng, n, 3)};
             if (rng.Percent(40)) normals.push_back(NonZeroRow(rng, n, 3));
             Rows rows;
             const int m = int(rng.Int(1, 10));
             for (int i = 0; i < m; ++i)
                 rows.push_back(OrthogonalRow(rng, n, normals, 6));
             return rows;
         }},
        // Opposite rows and rows whose positive combination is zero: the cone
        // spans a proper subspace (as rays: a linearity space).
        {"proper span",
         [](Rng& rng, int n) {
             Rows rows;
             const Row e = NonZeroRow(rng, n, 4);
             rows.push_back(e);
             if (rng.Percent(50)) {
                 rows.push_back(Scaled(e, BigInt(-rng.Int(1, 3))));
             } else {
                 const Row f = NonZeroRow(rng, n, 4);
                 rows.push_back(f);
                 rows.push_back(Scaled(Add(e, f), BigInt(-1)));
             }
             const int m = int(rng.Int(0, 8));
             for (int i = 0; i < m; ++i)
                 rows.push_back(RandomRow(rng, n, 6));
             AddRedundancy(rng, rows, 2);
             return rows;
         }},
        // The cone is its linearity space, or {0}; as rays: everything, or a
        // subspace.
        {"empty interior",
         [](Rng& rng, int n) {
             Rows rows;
             const int k = int(rng.Int(1, n));
             Rows gens;
             for (int i = 0; i < k; ++i)
                 gens.push_back(NonZeroRow(rng, n, 5));
             Row sum(n);
             for (const auto& g : gens) {
                 const Row s = Scaled(g, BigInt(rng.Int(1, 3)));
                 rows.push_back(s);
                 sum = Add(sum, s);
             }
             if (!IsZeroRow(sum)) rows.push_back(Scaled(sum, BigInt(-1)));
             if (rng.Percent(30)) rows.push_back(Row(n));
             return rows;
         }},
        {"zero rows",
         [](Rng& rng, int n) {
             Rows rows(rng.Int(1, 4), Row(n));
             if (rng.Percent(50))
                 rows.insert(rows.begin() + rng.Int(0, long(rows.size())), NonZeroRow(rng, n, 4));
             return rows;
         }},
        // 40-digit coefficients: random ones, and small geometry scaled by
        // 40-digit factors (multiples of facets that only gcds reveal).
        {"40 digits",
         [](Rng& rng, int n) {
             Rows rows;
             if (rng.Percent(50)) {
                 const int m = int(rng.Int(1, 7));
                 for (int i = 0; i < m; ++i) {
                     Row r(n);
                     for (auto& x : r)
                         x = rng.Digits(40);
                     rows.push_back(r);
                 }
             } else {
                 Rows base;
                 for (int i = 0; i < n + 1; ++i)
                     base.push_back(NonZeroRow(rng, n, 4));
                 for (int i = 0; i < 10; ++i) {
                     const Row& b =
                         i < int(base.size()) ? base[i] : base[rng.Int(0, long(base.size()) - 1)];
                     rows.push_back(Scaled(b, rng.Digits(40, false)));
                 }
                 rows.push_back(PositiveCombination(rng, rows, 2));
             }
             return rows;
         }},
        // Huge rows off a common hyperplane by a unit or not at all: signs
        // that rounding cannot see (positive combinations of n-1 rows with
        // 25-digit entries, a few nudged by +-1, and one row off the plane).
        {"nearly coplanar",
         [](Rng& rng, int n) {
             Rows base;
             for (int i = 0; i < n - 1; ++i) {
                 Row b(n);
                 for (auto& x : b)
                     x = rng.Digits(25);
                 base.push_back(b);
             }
             Rows rows = base;
             for (int i = 0; i < 12; ++i) {
                 Row r = PositiveCombination(rng, base, 3);
                 if (rng.Percent(50)) r[rng.Int(0, n - 1)] += BigInt(rng.Percent(50) ? 1 : -1);
                 rows.push_back(r);
             }
             Row off(n);
             for (auto& x : off)
                 x = rng.Digits(25);
             rows.push_back(off);
             for (size_t i = rows.size(); i > 1; --i)
                 std::swap(rows[i - 1], rows[rng.Int(0, long(i) - 1)]);
             return rows;
         }},
        // Entries at the machine-word boundary, where BigInt leaves or
        // re-enters its inline range inside the computation: values near
        // 2^62 and 2^63; entries near 2^31.5, whose products overflow a word
        // once; and small geometry scaled by factors near 2^40, 2^61, 2^62 and
        // 2^63, so that new rays grow past a word and shrink back when divided
        // by their gcd.
        {"word boundary",
         [](Rng& rng, int n) {
             static const char* const near[] = {"4611686018427387903", "4611686018427387904",
                                                "9223372036854775807", "9223372036854775808",
                                                "3037000499"};
             static const char* const factors[] = {"1099511627776", "2305843009213693951",
                                                   "4611686018427387905", "9223372036854775783"};
             const int kind = int(rng.Int(0, 2));
             Rows rows;
             const int m = int(rng.Int(n, 12));
             for (int i = 0; i < m; ++i) {
                 Row r = NonZeroRow(rng, n, 4);
                 for (auto& x : r) {
                     if (kind == 0 && rng.Percent(50)) {
                         x = BigInt(near[rng.Int(0, 4)]) + BigInt(rng.Int(-2, 2));
                         if (rng.Percent(50)) x = -x;
                     } else if (kind == 1) {
                         x = BigInt(rng.Int(3037000400L, 3037000600L) * (rng.Percent(50) ? 1 : -1));
                     }
                 }
                 if (kind == 2) r = Scaled(r, BigInt(factors[rng.Int(0, 3)]));
                 rows.push_back(r);
             }
             return rows;
         }},
        // Cones over polytopes whose rows have entries at 2^31, where a new
        // ray of the facet walk leaves its computation in machine words
        // (below 2^31 every entry) for one through BigInt; read as rays,
        // each new facet of the hull comes from three such rows.
        {"half-word boundary",
         [](Rng& rng, int n) {
             Rows rows;
             const int m = int(rng.Int(n + 2, 30));
             for (int i = 0; i < m; ++i) {
                 Row r = RandomRow(rng, n, 9);
                 r[0] = rng.Int(1, 12);
                 for (int k = 1; k < n; ++k)
                     if (rng.Percent(40))
                         r[k] =
                             BigInt(rng.Int(2147483645L, 2147483650L) * (rng.Percent(50) ? 1 : -1));
                 if (rng.Percent(30)) r[0] = BigInt(rng.Int(2147483645L, 2147483650L));
                 rows.push_back(r);
             }
             return rows;
         }},
        // Lattice points on a sphere (a circle in R^3), shuffled, some twice:
        // cospherical, with many coplanar points on each face, past the
        // threshold of conflicts when the engine keeps them early.
        {"cospherical",
         [](Rng& rng, int n) {
             static const long squares[] = {25, 50, 65, 81, 125};
             const long r2 = squares[rng.Int(0, 4)];
             const long k = 12;
             Rows rows;
             for (long x = -k; x <= k; ++x)
                 for (long y = -k; y <= k; ++y)
                     for (long z = n == 4 ? -k : 0; z <= (n == 4 ? k : 0); ++z)
                         if (x * x + y * y + z * z == r2) {
                             Row r(n);
                             r[0] = 1;
                             r[1] = x;
                             r[2] = y;
                             if (n == 4) r[3] = z;
                             rows.push_back(r);
                         }
             for (size_t i = rows.size(); i > 1; --i)
                 std::swap(rows[i - 1], rows[rng.Int(0, long(i) - 1)]);
             AddRedundancy(rng, rows, 3);
             return rows;
         }},
    };
    return families;
}

// POLYCONE_ORACLE_SEEDS=K runs K inputs per family, dimension and direction
// instead of 5 (a longer hunt; the first 5 are always the same).
std::vector<Case> Cases() {
    std::vector<Case> cases;
    const char* env = std::getenv("POLYCONE_ORACLE_SEEDS");
    const int perFamily = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    uint64_t familySeed = 0;
    for (const auto& [name, make] : Families()) {
        ++familySeed;
        for (int n : {4, 3})
            for (bool implicit : {true, false})
                for (int k = 0; k < perFamily; ++k) {
                    Rng rng{
                        (familySeed * 1000003 + uint64_t(n) * 101 + implicit * 7 + uint64_t(k)) *
                        7919};
                    Case c;
                    c.name = name + " R^" + std::to_string(n) + (implicit ? " 1-forms" : " rays") +
                             " #" + std::to_string(k);
                    c.n = n;
                    c.implicit = implicit;
                    c.sortBefore = rng.Percent(30);
                    c.sortAfter = rng.Percent(30);
                    c.rows = make(rng, n);
                    c.conflictsEarly = rng.Percent(50);
                    cases.push_back(std::move(c));
                }
    }
    return cases;
}

// ---- the engine's side ------------------------------------------------------------------
template <int N> Row ToRow(const VectBIN<N>& v) {
    return Row(v.begin(), v.end());
}

// Everything the engine delivers, in the oracle's terms, plus the problems
// found with its own promises.
struct EngineRun {
    std::string failure;
    Description dd;
    std::string broken;
    int d = 0, pDim = 0;
};

template <int N> EngineRun RunEngine(const Case& c) {
    EngineRun run;
    VectArrayBIN<N> ccs;
    for (const auto& r : c.rows) {
        VectBIN<N> v;
        for (int i = 0; i < N; ++i)
            v[i] = r[i];
        ccs.push_back(v);
    }
    PolyhedralCone<N> engine;
    engine.link.sortBefore = c.sortBefore;
    engine.link.sortAfter = c.sortAfter;
    if (c.conflictsEarly) engine.conflictRays = 0;
    run.failure = engine.ComputePolyhedralCone(int(ccs.size()) - 1, ccs, c.implicit);
    if (!run.failure.empty()) return run;
    // Taken as the Hyperplanes mode takes it, the lists stay the engine's own:
    // the checks below are of the cone the engine computed (for rays, the dual).
    const ConeResult<N> e = engine.TakeResult(InputType::Hyperplanes);
    run.d = e.d;
    run.pDim = e.pDim;
    std::string& err = run.broken;
    const bool pointedFull = e.d == N - 1 && e.pDim == N - 1;
    for (int f = 0; f <= e.ineqs.last; ++f)
        run.dd.facets.push_back(ToRow<N>(e.ineqs.ee[f].comps));
    for (int r = 0; r <= e.rays.last; ++r)
        run.dd.rays.push_back(ToRow<N>(e.rays.ee[r].comps));
    for (int j = 0; j < N; ++j) {
        if (!e.actCrd[j])
            run.dd.lineality.push_back(ToRow<N>(e.coBasis[j]));
        else if (!pointedFull && !e.actSkelCrd[j])
            run.dd.equations.push_back(ToRow<N>(e.basis[j]));
    }
    const Rows& F = run.dd.facets;
    const Rows& R = run.dd.rays;
    const Rows& L = run.dd.lineality;

    // 1-forms are input rows as given, vanishing on the linearity space.
    for (size_t f = 0; f < F.size(); ++f) {
        if (std::find_if(c.rows.begin(), c.rows.end(), [&](const Row& r) { return r == F[f]; }) ==
            c.rows.end())
            err += "1-form " + std::to_string(f) + " is not an input row\n";
        for (const auto& l : L)
            if (!Dot(F[f], l).IsZero())
                err += "1-form " + std::to_string(f) + " does not vanish on L\n";
    }
    for (size_t r = 0; r < R.size(); ++r)
        if (Primitive(R[r]) != R[r] || IsZeroRow(R[r]))
            err += "ray " + std::to_string(r) + " is not primitive\n";

    // Incidences: ker and Z hold exactly the vanishing pairs, once each.
    auto checkKer = [&](const char* what, const ElementN<N>& el, size_t self, const Rows& other,
                        const Row& mine) {
        std::set<int> want, got;
        for (size_t o = 0; o < other.size(); ++o)
            if (Dot(mine, other[o]).IsZero()) want.insert(int(o));
        for (int k = 0; k <= el.last; ++k)
            if (!got.insert(el.ker[k]).second)
                err += std::string(what) + " " + std::to_string(self) + ": repeated incidence\n";
        if (got != want)
            err += std::string(what) + " " + std::to_string(self) + ": wrong incidences\n";
        // R^3 builds the sets only when it sorts.
        if (N == 4 || c.sortAfter) {
            std::set<int> z;
            for (size_t o = 0; o < other.size(); ++o)
                if (InBigSet(int(o), el.Z)) z.insert(int(o));
            if (z != want)
                err += std::string(what) + " " + std::to_string(self) +
                       ": Z differs from the incidences\n";
        }
        if (!el.good) err += std::string(what) + " " + std::to_string(self) + ": not good\n";
    };
    for (size_t f = 0; f < F.size(); ++f)
        checkKer("1-form", e.ineqs.ee[f], f, R, F[f]);
    for (size_t r = 0; r < R.size(); ++r)
        checkKer("ray", e.rays.ee[r], r, F, R[r]);

    // Pointed 4-cones: each facet lists its rays around the facet polygon, so
    // neighbours in the cycle share a second facet.
    if (N == 4 && e.pDim == 3) {
        for (size_t f = 0; f < F.size(); ++f) {
            const auto& el = e.ineqs.ee[f];
            const int k = el.last + 1;
            for (int i = 0; i < k && k >= 3; ++i) {
                const int a = el.ker[i], b = el.ker[(i + 1) % k];
                bool shared = false;
                for (size_t g = 0; g < F.size() && !shared; ++g)
                    shared = g != f && Dot(F[g], R[a]).IsZero() && Dot(F[g], R[b]).IsZero();
                if (!shared) err += "facet " + std::to_string(f) + ": cycle not in order\n";
            }
        }
    }

    // The skeleton: pDim + 1 rays of the list, spanning the cone with L. A
    // pointed full-dimensional cone gets one only for a cut form of the caller's
    // rays (R^4, fed rays, not all of them with a positive first component).
    const bool anySkeleton =
        std::find(e.actSkelCrd.begin(), e.actSkelCrd.end(), true) != e.actSkelCrd.end();
    if (pointedFull && (c.implicit || N == 3) && anySkeleton)
        err += "skeleton of a pointed full-dimensional cone\n";
    if (!pointedFull || anySkeleton) {
        Rows skel = L;
        int count = 0;
        for (int j = 0; j < N; ++j) {
            if (!e.actSkelCrd[j]) continue;
            ++count;
            if (!e.actCrd[j]) err += "skeleton ray at an inactive coordinate\n";
            const Row s = ToRow<N>(e.coBasis[j]);
            if (std::find(R.begin(), R.end(), s) == R.end()) err += "skeleton row is not a ray\n";
            skel.push_back(s);
        }
        if (count != e.pDim + 1) err += "skeleton has " + std::to_string(count) + " rays\n";
        Rows span = L;
        span.insert(span.end(), R.begin(), R.end());
        if (Rank(skel) != int(skel.size()) || Rank(skel) != Rank(span))
            err += "skeleton does not span the cone\n";
    }

    // The cut form is positive on every extreme ray of the caller's cone.
    if constexpr (N == 4) {
        if (pointedFull)
            for (const auto& x : c.implicit ? R : F)
                if (Dot(ToRow<N>(e.cutForm), x).Sign() <= 0)
                    err += "cut form not positive on " + RowText(x) + "\n";
    }

    if (c.sortAfter) {
        for (size_t i = 1; i < F.size(); ++i)
            if (RowLess(F[i], F[i - 1])) err += "1-forms not sorted\n";
        for (size_t i = 1; i < R.size(); ++i)
            if (RowLess(R[i], R[i - 1])) err += "rays not sorted\n";
    }
    return run;
}

// "" when the engine agrees with cddlib on this case.
std::string Check(const Case& c) {
    const EngineRun run = c.n == 4 ? RunEngine<4>(c) : RunEngine<3>(c);
    if (!run.failure.empty()) return "engine failed: " + run.failure + "\n";
    const Description want = CddDescription(c.rows, c.n, c.implicit);
    std::string err = run.broken + CompareDescriptions(run.dd, want);
    const int dimL = int(want.lineality.size());
    const int dimSpan = c.n - int(want.equations.size());
    if (run.d != c.n - 1 - dimL)
        err += "d = " + std::to_string(run.d) + ", want " + std::to_string(c.n - 1 - dimL) + "\n";
    if (run.pDim != dimSpan - dimL - 1)
        err += "pDim = " + std::to_string(run.pDim) + ", want " +
               std::to_string(dimSpan - dimL - 1) + "\n";
    return err;
}

std::string CaseText(const Case& c) {
    CddRep rep;
    rep.isH = c.implicit;
    rep.n = c.n;
    rep.rows = c.rows;
    return std::string("sortBefore ") + (c.sortBefore ? "on" : "off") + ", sortAfter " +
           (c.sortAfter ? "on" : "off") + ", conflicts " + (c.conflictsEarly ? "early" : "late") +
           "\n" + FormatCdd(rep);
}

// Drops rows, then simplifies entries, as long as the case still fails.
Case Shrink(Case c) {
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = c.rows.size(); i-- > 0 && c.rows.size() > 1;) {
            Case t = c;
            t.rows.erase(t.rows.begin() + i);
            if (!Check(t).empty()) c = t, progress = true;
        }
        for (int flag = 0; flag < 2; ++flag) {
            Case t = c;
            (flag ? t.sortAfter : t.sortBefore) = false;
            if ((flag ? c.sortAfter : c.sortBefore) && !Check(t).empty()) c = t, progress = true;
        }
    }
    return c;
}

void ExpectAgreement(const std::vector<Case>& cases) {
    ASSERT_FALSE(FindScdd().empty())
        << "scdd_gmp is missing: run tools/install-deps.sh (Debian package libcdd-tools)";
    int failures = 0;
    for (const auto& c : cases) {
        std::string err;
        try {
            err = Check(c);
        } catch (const std::exception& ex) {
            err = std::string("oracle failed: ") + ex.what() + "\n";
        }
        if (err.empty()) continue;
        ++failures;
        if (failures > 3) continue; // the first few, shrunk, say enough
        Case small = c;
        try {
            small = Shrink(c);
        } catch (const std::exception&) {
        }
        ADD_FAILURE() << c.name << ":\n"
                      << err << "input:\n"
                      << CaseText(c) << "smallest failing input (" << small.rows.size()
                      << " rows):\n"
                      << CaseText(small) << Check(small);
    }
    EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
}

} // namespace

TEST(CddOracle, ReadsScddOutput) {
    const CddRep rep =
        ParseCdd("* comment\nV-representation\nlinearity 1  3\nbegin\n 3 4 rational\n"
                 " 1 0 0 0\n 0 21/2 -7/4 0\n 0 0 2 -2\nend\n");
    EXPECT_FALSE(rep.isH);
    ASSERT_EQ(rep.rows.size(), 2u); // the origin point is dropped
    EXPECT_EQ(rep.rows[0], (Row{BigInt(6), BigInt(-1), BigInt(0)}));
    EXPECT_EQ(rep.rows[1], (Row{BigInt(0), BigInt(1), BigInt(-1)}));
    EXPECT_EQ(rep.linearity, (std::vector<bool>{false, true}));
    EXPECT_THROW(ParseCdd("H-representation\nbegin\n 1 3 integer\n 1 0 0\nend\n"),
                 std::runtime_error);
    EXPECT_THROW(ParseCdd("H-representation\nbegin\n 2 3 integer\n 0 1 0\nend\n"),
                 std::runtime_error);
}

TEST(CddOracle, ModuloSpanIsPositiveScalingModuloTheSubspace) {
    const Rows sub = {{BigInt(0), BigInt(0), BigInt(1)}};
    EXPECT_EQ(ModuloSpan({BigInt(2), BigInt(4), BigInt(7)}, sub),
              ModuloSpan({BigInt(1), BigInt(2), BigInt(-3)}, sub));
    EXPECT_NE(ModuloSpan({BigInt(2), BigInt(4), BigInt(7)}, sub),
              ModuloSpan({BigInt(-1), BigInt(-2), BigInt(0)}, sub));
    EXPECT_TRUE(SameSpan({{BigInt(1), BigInt(1), BigInt(0)}, {BigInt(1), BigInt(-1), BigInt(0)}},
                         {{BigInt(0), BigInt(5), BigInt(0)}, {BigInt(3), BigInt(0), BigInt(0)}}));
}

// The peer's own two runs must be consistent with the input: every facet is a
// positive multiple of an input 1-form modulo the span's equations (fed
// 1-forms), and the dimensions add up.
TEST(CddOracle, PeerIsConsistentWithItsInput) {
    ASSERT_FALSE(FindScdd().empty())
        << "scdd_gmp is missing: run tools/install-deps.sh (Debian package libcdd-tools)";
    int checked = 0;
    for (const auto& c : Cases()) {
        if (!c.implicit || checked++ % 4) continue;
        const Description dd = CddDescription(c.rows, c.n, true);
        EXPECT_EQ(int(dd.lineality.size()), c.n - Rank(c.rows)) << c.name;
        Rows inputs = CanonicalSet(c.rows, dd.equations);
        for (const auto& f : CanonicalSet(dd.facets, dd.equations))
            EXPECT_TRUE(std::binary_search(inputs.begin(), inputs.end(), f, RowLess))
                << c.name << ": " << RowText(f);
    }
}

TEST(EngineAgainstCdd, R4OneForms) {
    std::vector<Case> cases;
    for (auto& c : Cases())
        if (c.n == 4 && c.implicit) cases.push_back(c);
    ExpectAgreement(cases);
}

TEST(EngineAgainstCdd, R4Rays) {
    std::vector<Case> cases;
    for (auto& c : Cases())
        if (c.n == 4 && !c.implicit) cases.push_back(c);
    ExpectAgreement(cases);
}

TEST(EngineAgainstCdd, R3OneForms) {
    std::vector<Case> cases;
    for (auto& c : Cases())
        if (c.n == 3 && c.implicit) cases.push_back(c);
    ExpectAgreement(cases);
}

TEST(EngineAgainstCdd, R3Rays) {
    std::vector<Case> cases;
    for (auto& c : Cases())
        if (c.n == 3 && !c.implicit) cases.push_back(c);
    ExpectAgreement(cases);
}

// Hundreds of rows, most of them redundant or on a facet of others, so the
// working lists are compacted while later rows hold their conflicts.
TEST(EngineAgainstCdd, LatticeHundreds) {
    std::vector<Case> cases;
    for (const auto& [radius, ball] : {std::pair{6L, true}, std::pair{4L, false}})
        for (bool implicit : {true, false})
            for (bool sortBefore : {false, true}) {
                Rng rng{uint64_t(radius) * 31 + implicit * 7 + sortBefore};
                Case c;
                c.name = std::string(ball ? "ball" : "cube") + " of radius " +
                         std::to_string(radius) + (implicit ? " 1-forms" : " rays");
                c.implicit = implicit;
                c.sortBefore = sortBefore;
                c.conflictsEarly = true;
                c.rows = LatticeRows(rng, 4, radius, ball);
                AddRedundancy(rng, c.rows, 4);
                cases.push_back(std::move(c));
            }
    ExpectAgreement(cases);
}

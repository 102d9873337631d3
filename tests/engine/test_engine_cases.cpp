// Exact outputs of the engine on small inputs worked out by hand: the order of
// the rays and 1-forms, every incidence list in order, d, pDim, the skeleton
// flags and the cut form; then the failure texts and the interface calls.

#include "core/utilities.h"
#include "engine/polyhedral_cone.h"
#include "tests/engine/bigint_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <vector>

using namespace pc;

namespace {

using Longs = std::vector<long>;

template <int N> VectBIN<N> V(const Longs& x) {
    VectBIN<N> v;
    for (int i = 0; i < N; ++i)
        v[i] = x[i];
    return v;
}

template <int N> VectArrayBIN<N> Vs(const std::vector<Longs>& rows) {
    VectArrayBIN<N> out;
    for (const auto& r : rows)
        out.push_back(V<N>(r));
    return out;
}

template <int N> std::vector<Longs> Comps(const ElementArrayN<N>& a) {
    std::vector<Longs> out;
    for (int i = 0; i <= a.last; ++i) {
        Longs r;
        for (const auto& x : a.ee[i].comps)
            r.push_back(x.ToLong());
        out.push_back(r);
    }
    return out;
}

template <int N> std::vector<std::vector<int>> Kers(const ElementArrayN<N>& a) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i <= a.last; ++i)
        out.emplace_back(a.ee[i].ker.begin(), a.ee[i].ker.begin() + (a.ee[i].last + 1));
    return out;
}

struct Expected {
    int d, pDim;
    std::vector<Longs> ineqs, rays;
    std::vector<std::vector<int>> ineqKer, rayKer;
};

struct Row {
    const char* name;
    std::vector<Longs> input;
    bool sortBefore;
    Expected want;
};

template <int N> void ExpectCase(const Row& row, PolyhedralCone<N>& e) {
    SCOPED_TRACE(row.name);
    e.link.sortBefore = row.sortBefore;
    const auto ccs = Vs<N>(row.input);
    ASSERT_EQ(e.ComputePolyhedralCone(int(ccs.size()) - 1, ccs, true), "");
    const ConeResult<N> r = e.TakeResult(InputType::Hyperplanes);
    EXPECT_EQ(r.d, row.want.d);
    EXPECT_EQ(r.pDim, row.want.pDim);
    EXPECT_EQ(Comps<N>(r.ineqs), row.want.ineqs);
    EXPECT_EQ(Comps<N>(r.rays), row.want.rays);
    EXPECT_EQ(Kers<N>(r.ineqs), row.want.ineqKer);
    EXPECT_EQ(Kers<N>(r.rays), row.want.rayKer);
}

// The record of a successful computation.
template <int N>
ConeResult<N> Computed(PolyhedralCone<N>& e, const VectArrayBIN<N>& ccs, bool implicit) {
    EXPECT_EQ(e.ComputePolyhedralCone(int(ccs.size()) - 1, ccs, implicit), "");
    return e.TakeResult(implicit ? InputType::Hyperplanes : InputType::Parametric);
}

const Longs e0{1, 0, 0, 0}, e1{0, 1, 0, 0}, e2{0, 0, 1, 0}, e3{0, 0, 0, 1};

} // namespace

// Each row is also what the report prints, so orders matter, not only sets.
TEST(EngineCases, R4ExactResults) {
    const std::vector<Row> rows = {
        {"a constraint repeated is processed once",
         {e0, e0, e0},
         false,
         {0, 0, {e0}, {e0}, {{}}, {{}}}},
        {"a repeat after another constraint is redundant",
         {e0, e1, e0},
         false,
         {1, 1, {e0, e1}, {e0, e1}, {{1}, {0}}, {{1}, {0}}}},
        {"sorted first, the repeat is skipped",
         {e0, e1, e0},
         true,
         {1, 1, {e1, e0}, {e1, e0}, {{1}, {0}}, {{1}, {0}}}},
        {"only zero vectors: the cone is R^4",
         {{0, 0, 0, 0}, {0, 0, 0, 0}},
         false,
         {-1, -1, {}, {}, {}, {}}},
        {"the orthant",
         {e0, e1, e2, e3},
         false,
         {3,
          3,
          {e0, e1, e2, e3},
          {e0, e1, e2, e3},
          {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}},
          {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}}},
        {"opposite half-spaces leave the hyperplane",
         {e0, {-1, 0, 0, 0}},
         false,
         {0, -1, {}, {}, {}, {}}},
        {"a positive multiple of a facet is redundant",
         {e0, {2, 0, 0, 0}},
         false,
         {0, 0, {e0}, {e0}, {{}}, {{}}}},
        {"the rank step with t < 0",
         {{-1, 0, 0, 0}},
         false,
         {0, 0, {{-1, 0, 0, 0}}, {{-1, 0, 0, 0}}, {{}}, {{}}}},
        {"a segment cut keeps the positive end's 1-form",
         {e0, e1, {1, -2, 0, 0}},
         false,
         {1, 1, {e1, {1, -2, 0, 0}}, {e0, {2, 1, 0, 0}}, {{0}, {1}}, {{0}, {1}}}},
        {"a facet moves to index 0 in compaction, its empty list stays empty",
         {e1, e0, {0, -1, 0, 0}},
         false,
         {1, 0, {e0}, {e0}, {{}}, {{}}}},
        {"a square section",
         {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}},
         false,
         {2,
          2,
          {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}},
          {{1, 1, -1, 0}, {1, -1, -1, 0}, {1, -1, 1, 0}, {1, 1, 1, 0}},
          {{1, 2}, {0, 3}, {0, 1}, {2, 3}},
          {{1, 2}, {0, 2}, {3, 0}, {3, 1}}}},
        {"a diagonal through two vertices of the square makes a triangle",
         {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}, {0, 1, -1, 0}},
         false,
         {2,
          2,
          {{1, -1, 0, 0}, {1, 0, 1, 0}, {0, 1, -1, 0}},
          {{1, 1, -1, 0}, {1, -1, -1, 0}, {1, 1, 1, 0}},
          {{0, 2}, {0, 1}, {1, 2}},
          {{0, 1}, {1, 2}, {0, 2}}}},
        // The facet walk enters x0 >= 0 at the edge e1-e2, leaves it through
        // e3, crosses x1 >= 0 and x3 >= 0 and closes at the first edge.
        {"the orthant cut through a vertex and two edges",
         {e0, e1, e2, e3, {1, 1, -1, 0}},
         false,
         {3,
          3,
          {e0, e1, e2, e3, {1, 1, -1, 0}},
          {e0, e1, e3, {0, 1, 1, 0}, {1, 0, 1, 0}},
          {{1, 3, 2}, {0, 4, 2}, {0, 1, 2}, {0, 1, 3, 4}, {2, 4, 3}},
          {{1, 2, 3}, {0, 2, 3}, {0, 1, 2, 4}, {0, 3, 4}, {3, 1, 4}}}},
        // A simple vertex cut off: a triangle whose new rays lie on the two
        // facets of their edge and on the new one.
        {"the orthant with the vertex e3 cut off",
         {e0, e1, e2, e3, {1, 1, 1, -1}},
         false,
         {3,
          3,
          {e0, e1, e2, e3, {1, 1, 1, -1}},
          {e0, e1, e2, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}},
          {{1, 2, 3, 4}, {0, 2, 3, 5}, {0, 1, 4, 5}, {0, 1, 2}, {4, 5, 3}},
          {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 4}, {2, 0, 4}, {1, 2, 4}}}},
    };
    TPolyhedralCone03 e; // one object for all rows: storage is reused
    for (const auto& row : rows)
        ExpectCase<4>(row, e);
}

TEST(EngineCases, R3ExactResults) {
    const Longs f0{1, 0, 0}, f1{0, 1, 0}, f2{0, 0, 1};
    const std::vector<Row> rows = {
        {"the octant",
         {f0, f1, f2},
         false,
         {2, 2, {f0, f1, f2}, {f0, f1, f2}, {{1, 2}, {0, 2}, {0, 1}}, {{1, 2}, {0, 2}, {0, 1}}}},
        {"a positive multiple of a facet is redundant",
         {f0, {3, 0, 0}},
         false,
         {0, 0, {f0}, {f0}, {{}}, {{}}}},
        {"opposite half-spaces leave the plane", {f1, {0, -5, 0}}, false, {0, -1, {}, {}, {}, {}}},
        {"a segment cut",
         {f0, f1, {1, -2, 0}},
         false,
         {1, 1, {f1, {1, -2, 0}}, {f0, {2, 1, 0}}, {{0}, {1}}, {{0}, {1}}}},
    };
    TPolyhedralCone02 e;
    for (const auto& row : rows)
        ExpectCase<3>(row, e);
    // A pointed full-dimensional cone of R^3 gets no skeleton.
    EXPECT_EQ(Computed<3>(e, Vs<3>(rows[0].input), true).actSkelCrd,
              (Vector02Bool{false, false, false}));
}

// The cube, hundreds of far-off constraints, which bounds of the polytope
// prove redundant without a walk, then one at the vertex (1, 1, 1) of the cube
// [-1, 1]^3, b - a·(x + y + z) >= 0, that cuts it off, touches it, or misses
// it by a hair no double can see.
TEST(EngineCases, FarOffConstraintsThenOneAtAVertex) {
    struct Case {
        const char* name;
        const char *b, *a;
        int rays, facets;
    };
    const Case cases[] = {
        {"cuts off by a third", "2", "1", 10, 7},
        {"cuts off by 10^-30", "2999999999999999999999999999999", "1000000000000000000000000000000",
         10, 7},
        {"touches", "3000000000000000000000000000000", "1000000000000000000000000000000", 8, 6},
        {"misses by 10^-30", "3000000000000000000000000000001", "1000000000000000000000000000000",
         8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A simplex around the cube first: its 1-forms add up to a multiple
        // of x0, so that the vertex is a corner of the bounds.
        VectArrayBI03 ccs = Vs<4>({{3, 1, 0, 0}, {3, 0, 1, 0}, {3, 0, 0, 1}, {9, -1, -1, -1}});
        for (int i = 1; i < 4; ++i)
            for (const long s : {1L, -1L}) {
                VectBIN<4> f{1, 0, 0, 0};
                f[i] = s;
                ccs.push_back(f);
            }
        std::mt19937_64 rng(11);
        std::uniform_int_distribution<long> entry(-1000, 1000);
        while (ccs.size() < 600) {
            const long x = entry(rng), y = entry(rng), z = entry(rng);
            if (x == 0 && y == 0 && z == 0) continue;
            ccs.push_back({2 * (std::abs(x) + std::abs(y) + std::abs(z)) + 1, x, y, z});
        }
        const BigInt a(c.a);
        ccs.push_back({BigInt(c.b), -a, -a, -a});
        TPolyhedralCone03 e;
        const ConeResult03 r = Computed<4>(e, ccs, true);
        EXPECT_EQ(r.rays.last + 1, c.rays);
        EXPECT_EQ(r.ineqs.last + 1, c.facets);
    }
}

// An engine computes cone after cone in the window: nothing of a large
// input's run may reach the next, small or large.
TEST(EngineCases, OneEngineForConeAfterCone) {
    VectArrayBI03 far = Vs<4>({{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}});
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<long> entry(-1000, 1000);
    while (far.size() < 900) {
        const long x = entry(rng), y = entry(rng), z = entry(rng);
        if (x == 0 && y == 0 && z == 0) continue;
        // Planes that keep the cube [-2, 2]^3 or [-3, 3]^3 inside: some cut,
        // most are redundant.
        const long n = std::abs(x) + std::abs(y) + std::abs(z);
        far.push_back({n * (2 + far.size() % 2), x, y, z});
    }
    // Its first four 1-forms another basis than the large input's.
    const VectArrayBI03 cube = Vs<4>(
        {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, -1, 0}});
    TPolyhedralCone03 reused;
    const VectArrayBI03* inputs[] = {&far, &cube, &far, &cube};
    for (const VectArrayBI03* ccs : inputs) {
        TPolyhedralCone03 fresh;
        const ConeResult03 want = Computed<4>(fresh, *ccs, true);
        const ConeResult03 got = Computed<4>(reused, *ccs, true);
        EXPECT_EQ(Comps<4>(got.ineqs), Comps<4>(want.ineqs));
        EXPECT_EQ(Comps<4>(got.rays), Comps<4>(want.rays));
        EXPECT_EQ(Kers<4>(got.rays), Kers<4>(want.rays));
    }
}

// Rows tested ahead in a block stay decided when the cone shrinks to a face
// in the middle of the block, and the rows after the face are taken one by
// one: the far-off planes change nothing, the cut after the face does.
TEST(EngineCases, ConeShrinksToAFaceAmongRedundantRows) {
    VectArrayBI03 ccs = Vs<4>(
        {{1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}, {1, 0, 0, -1}});
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<long> entry(-1000, 1000);
    auto farOff = [&](int count) {
        for (int k = 0; k < count;) {
            const long x = entry(rng), y = entry(rng), z = entry(rng);
            if (x == 0 && y == 0 && z == 0) continue;
            ccs.push_back({2 * (std::abs(x) + std::abs(y) + std::abs(z)), x, y, z});
            ++k;
        }
    };
    farOff(100);
    ccs.push_back(V<4>({0, 0, 0, 1})); // with the next, x3 = 0: the face of the square
    ccs.push_back(V<4>({0, 0, 0, -1}));
    farOff(20);
    ccs.push_back(V<4>({1, -2, 0, 0})); // x1 <= 1/2, in the same block of 64
    farOff(100);
    TPolyhedralCone03 e;
    const ConeResult03 r = Computed<4>(e, ccs, true);
    std::vector<Longs> rays = Comps<4>(r.rays);
    std::sort(rays.begin(), rays.end());
    EXPECT_EQ(rays,
              (std::vector<Longs>{{1, -1, -1, 0}, {1, -1, 1, 0}, {2, 1, -2, 0}, {2, 1, 2, 0}}));
    EXPECT_EQ(r.ineqs.last + 1, 4);
}

TEST(EngineCases, LinearitySkeletonAndCutForm) {
    TPolyhedralCone03 e;
    // {x1 = 0, x0 >= 0}: the linearity space is spanned by e2 and e3.
    ConeResult03 r = Computed<4>(e, Vs<4>({e1, e0, {0, -1, 0, 0}}), true);
    EXPECT_EQ(r.actCrd, (Vector03Bool{true, true, false, false}));
    EXPECT_EQ(r.coBasis[2], V<4>(e2));
    EXPECT_EQ(r.coBasis[3], V<4>(e3));

    // A half-space: one skeleton ray, at the pivot coordinate.
    r = Computed<4>(e, Vs<4>({{0, 2, 1, 0}}), true);
    EXPECT_EQ(r.actSkelCrd, (Vector03Bool{false, true, false, false}));
    EXPECT_EQ(r.coBasis[1], V<4>(e1));
    EXPECT_EQ(Comps<4>(r.rays), (std::vector<Longs>{e1}));

    // The first ray (-1,0,0,0) comes from a pivot with t < 0.
    r = Computed<4>(e, Vs<4>({{-1, 0, 0, 0}}), true);
    EXPECT_EQ(r.actSkelCrd, (Vector03Bool{true, false, false, false}));
    EXPECT_EQ(r.coBasis[0], V<4>({-1, 0, 0, 0}));

    // The orthant: e1, e2, e3 have first component 0, so the cut form is the
    // sum of the basis rows; no skeleton for a pointed full-dimensional cone.
    r = Computed<4>(e, Vs<4>({e0, e1, e2, e3}), true);
    EXPECT_EQ(r.cutForm, V<4>({1, 1, 1, 1}));
    EXPECT_EQ(r.actSkelCrd, (Vector03Bool{false, false, false, false}));

    // The cone over a cube at x0 = 1: every ray has x0 > 0.
    r = Computed<4>(e,
                    Vs<4>({{1, 1, 0, 0},
                           {1, -1, 0, 0},
                           {1, 0, 1, 0},
                           {1, 0, -1, 0},
                           {1, 0, 0, 1},
                           {1, 0, 0, -1}}),
                    true);
    EXPECT_EQ(r.rays.last, 7);
    EXPECT_EQ(r.cutForm, V<4>(e0));

    // Fed the rays of the cube's cone, the engine's 1-forms are those rays,
    // all with x0 > 0 (the record calls them rays again).
    r = Computed<4>(e,
                    Vs<4>({{1, 1, 1, 1},
                           {1, 1, 1, -1},
                           {1, 1, -1, 1},
                           {1, 1, -1, -1},
                           {1, -1, 1, 1},
                           {1, -1, 1, -1},
                           {1, -1, -1, 1},
                           {1, -1, -1, -1}}),
                    false);
    EXPECT_EQ(r.rays.last, 7);
    EXPECT_EQ(r.ineqs.last, 5);
    EXPECT_EQ(r.cutForm, V<4>(e0));

    // Fed the orthant's rays: the cut form is the sum of four engine rays
    // (the skeleton), a 1-form positive on every ray of the caller's cone.
    r = Computed<4>(e, Vs<4>({e0, e1, e2, e3}), false);
    EXPECT_EQ(r.actSkelCrd, (Vector03Bool{true, true, true, true}));
    EXPECT_EQ(r.cutForm, V<4>({1, 1, 1, 1}));
}

// With sortAfter the lists come out in lexicographic order and are the
// unsorted results renamed: every incidence list keeps its order.
TEST(EngineCases, SortAfterRenamesAndKeepsCycles) {
    const auto ccs = Vs<4>({{3, 1, 0, 0},
                            {3, -1, 0, 0},
                            {3, 0, 1, 0},
                            {3, 0, -1, 0},
                            {3, 0, 0, 1},
                            {3, 0, 0, -1},
                            {2, 1, 1, 1},
                            {5, -2, 1, 3},
                            {1, 1, -1, 0},
                            {4, 1, 2, -3}});
    TPolyhedralCone03 plainEngine, sortedEngine;
    sortedEngine.link.sortAfter = true;
    const ConeResult03 p = Computed<4>(plainEngine, ccs, true);
    const ConeResult03 s = Computed<4>(sortedEngine, ccs, true);
    ASSERT_EQ(p.pDim, 3);
    const auto pf = Comps<4>(p.ineqs), sf = Comps<4>(s.ineqs);
    const auto pr = Comps<4>(p.rays), sr = Comps<4>(s.rays);
    ASSERT_EQ(pf.size(), sf.size());
    ASSERT_EQ(pr.size(), sr.size());
    EXPECT_TRUE(std::is_sorted(sf.begin(), sf.end()));
    EXPECT_TRUE(std::is_sorted(sr.begin(), sr.end()));
    const auto pfk = Kers<4>(p.ineqs), sfk = Kers<4>(s.ineqs);
    const auto prk = Kers<4>(p.rays), srk = Kers<4>(s.rays);
    auto indexIn = [](const std::vector<Longs>& list, const Longs& x) {
        return int(std::find(list.begin(), list.end(), x) - list.begin());
    };
    for (size_t f = 0; f < pf.size(); ++f) {
        const int g = indexIn(sf, pf[f]);
        ASSERT_LT(g, int(sf.size()));
        std::vector<int> renamed;
        for (int r : pfk[f])
            renamed.push_back(indexIn(sr, pr[r]));
        EXPECT_EQ(sfk[g], renamed);
        for (int r : renamed)
            EXPECT_TRUE(InBigSet(r, s.ineqs.ee[g].Z));
    }
    for (size_t r = 0; r < pr.size(); ++r) {
        const int s = indexIn(sr, pr[r]);
        ASSERT_LT(s, int(sr.size()));
        std::vector<int> renamed;
        for (int f : prk[r])
            renamed.push_back(indexIn(sf, pf[f]));
        EXPECT_EQ(srk[s], renamed);
    }
}

TEST(EngineCases, FailureTexts) {
    TPolyhedralCone03 cone4;
    TPolyhedralCone02 cone3;
    const auto four = Vs<4>({e0, e1, e2, e3});
    ASSERT_EQ(cone4.ComputePolyhedralCone(3, four, true), "");
    EXPECT_EQ(cone4.ComputePolyhedralCone(-1, four, true),
              "At least one constraint must be passed");
    EXPECT_EQ(cone4.ComputePolyhedralCone(5, four, true), "Less constraints than expected");
    EXPECT_FALSE(cone4.Busy());
    // A refusal leaves the engine fit for the next computation.
    EXPECT_EQ(Computed<4>(cone4, four, true).rays.last, 3);
    const auto three = Vs<3>({{1, 0, 0}});
    EXPECT_EQ(cone3.ComputePolyhedralCone(-1, three, false),
              "At least one constraint must be passed");
    EXPECT_EQ(cone3.ComputePolyhedralCone(1, three, false), "Less constraints than expected");
}

namespace {

// Counts the interface calls of one computation of `count` redundant
// constraints, stopping at the message call number `stopAt` (0: never).
template <int N> struct InterfaceLog {
    int messages = 0;
    std::vector<double> meter;
    std::string result;
};

template <int N> InterfaceLog<N> RunWithInterface(int count, int stopAt) {
    VectArrayBIN<N> ccs;
    for (int i = 0; i < N; ++i) {
        VectBIN<N> v;
        v[i] = 1;
        ccs.push_back(v);
    }
    for (int i = int(ccs.size()); i < count; ++i) {
        VectBIN<N> v;
        for (int k = 0; k < N; ++k)
            v[k] = 1 + (i + k) % 7; // positive: redundant, never a repeat
        ccs.push_back(v);
    }
    InterfaceLog<N> log;
    std::atomic<bool> stop{false};
    PolyhedralCone<N> e;
    e.link.stop = &stop;
    e.link.processMessages = [&] {
        if (++log.messages == stopAt) stop = true;
    };
    e.link.updateMeter = [&](double f) { log.meter.push_back(f); };
    log.result = e.ComputePolyhedralCone(count - 1, ccs, true);
    return log;
}

} // namespace

TEST(EngineCases, MessageAndProgressIntervals) {
    // R^4: messages and progress before constraints 0, 1024, 2048, after the
    // initial 0.
    auto l4 = RunWithInterface<4>(3000, 0);
    EXPECT_EQ(l4.result, "");
    EXPECT_EQ(l4.messages, 3);
    EXPECT_EQ(l4.meter, (std::vector<double>{0.0, 0.0, 1024.0 / 3000, 2048.0 / 3000}));

    // R^3: messages before 0 and 256, progress before 0, 20, ..., 280.
    auto l3 = RunWithInterface<3>(300, 0);
    EXPECT_EQ(l3.result, "");
    EXPECT_EQ(l3.messages, 2);
    std::vector<double> want{0.0};
    for (int i = 0; i < 300; i += 20)
        want.push_back(i / 300.0);
    EXPECT_EQ(l3.meter, want);
}

TEST(EngineCases, StopEndsAtTheNextMessageCheck) {
    // Stop pressed while constraints 0..1023 run: noticed before 1024.
    auto l4 = RunWithInterface<4>(3000, 2);
    EXPECT_EQ(l4.result, "Terminated by user");
    EXPECT_EQ(l4.messages, 2);
    EXPECT_EQ(l4.meter, (std::vector<double>{0.0, 0.0}));

    auto l3 = RunWithInterface<3>(600, 2);
    EXPECT_EQ(l3.result, "Terminated by user");
    EXPECT_EQ(l3.messages, 2);
    EXPECT_EQ(l3.meter.size(), 1u + 13u); // 0, then 0, 20, ..., 240

    // Already set before the start: the first check ends it.
    auto l0 = RunWithInterface<4>(10, 1);
    EXPECT_EQ(l0.result, "Terminated by user");
}

#include "core/failure.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_polyhedron.h"

#include "tests/dirichlet/small_matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace pc;
using namespace pc::testing_matrices;
using namespace std::chrono_literals;

namespace {

// The reflection x_k -> -x_k.
template <int N> MatrixBIN<N> Mirror(int k) {
    MatrixBIN<N> m = Identity<N>();
    m[k][k] = -1;
    return m;
}

template <int N> VectBIN<N> Q0() {
    if constexpr (N == 4)
        return V<4>({1, 2, 3, 4});
    else
        return V<3>({1, 2, 3});
}

// Runs to the end; the completion must come within a minute, since a hung
// thread must fail the suite rather than stall it.
template <int N>
std::string RunToEnd(DirichletPolyhedron<N>& dp, const DirichletData<N>& data, int workers) {
    std::promise<std::string> done;
    std::future<std::string> finished = done.get_future();
    bool idleAtCompletion = false;
    int completions = 0;
    dp.link.completed = [&](const std::string& status) {
        idleAtCompletion = !dp.Busy();
        ++completions;
        done.set_value(status);
    };
    const std::string refused = dp.ComputePolyhedralCone(data, workers);
    if (!refused.empty()) return "refused: " + refused;
    if (finished.wait_for(60s) != std::future_status::ready) {
        std::fprintf(stderr, "Dirichlet run did not complete within 60 s\n");
        std::abort();
    }
    const std::string status = finished.get();
    EXPECT_TRUE(dp.WaitFor(10s));
    EXPECT_EQ(dp.Wait(), status);
    EXPECT_TRUE(idleAtCompletion);
    EXPECT_EQ(completions, 1);
    return status;
}

std::string Text(const BigInt* c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + c[i].ToString();
    return s;
}

// The components of a list's live elements, in list order.
template <int N> std::vector<std::string> Comps(const ElementArrayN<N>& list) {
    std::vector<std::string> out;
    for (int i = 0; i <= list.last; ++i)
        out.push_back(Text(list.ee[i].comps.data(), N));
    return out;
}

template <int N> std::vector<std::string> Sorted(const ElementArrayN<N>& list) {
    std::vector<std::string> out = Comps<N>(list);
    std::sort(out.begin(), out.end());
    return out;
}

// Rows of basis with an active coordinate and no skeleton ray: the equations
// of the cone's span.
template <int N> std::vector<std::string> Equations(const ConeResult<N>& c) {
    std::vector<std::string> out;
    for (int j = 0; j < N; ++j)
        if (c.actCrd[j] && !c.actSkelCrd[j]) out.push_back(Text(c.basis[j].data(), N));
    return out;
}

using Dimensions = ::testing::Types<std::integral_constant<int, 4>, std::integral_constant<int, 3>>;
struct DimensionName {
    template <typename T> static std::string GetName(int) { return T::value == 4 ? "R4" : "R3"; }
};
template <typename T> class DirichletBoth : public ::testing::Test {};
TYPED_TEST_SUITE(DirichletBoth, Dimensions, DimensionName);

TYPED_TEST(DirichletBoth, IdentityGeneratorsGiveTheWholeSpace) {
    constexpr int N = TypeParam::value;
    DirichletPolyhedron<N> dp;
    ASSERT_EQ(RunToEnd<N>(dp, Data<N>({Identity<N>(), Identity<N>()}, 3, Q0<N>()), 2), "");
    const auto& r = dp.Result();
    EXPECT_EQ(r.d, -1);
    EXPECT_EQ(r.pDim, -1);
    EXPECT_EQ(r.ineqs.last, -1);
    EXPECT_EQ(r.rays.last, -1);
    EXPECT_EQ(dp.processedPlanes, 14); // 2 + 4 + 8 words, none of them a 1-form
}

// One reflection: its words of odd length give one 1-form, of even length
// none. The form is Q·(q0 − g·q0) made primitive and signed by q0: with the
// non-symmetric Q below it is (2,1,0,...), and q0 with a(q0) < 0 flips it.
TYPED_TEST(DirichletBoth, OneReflectionGivesAHalfSpace) {
    constexpr int N = TypeParam::value;
    MatrixBIN<N> q = Identity<N>();
    q[0][0] = 2;
    q[1][0] = 1;
    VectBIN<N> q0 = Q0<N>();
    q0[1] = -5;
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
        DirichletPolyhedron<N> dp;
        ASSERT_EQ(RunToEnd<N>(dp, Data<N>({Mirror<N>(0)}, 3, q0, q), workers), "");
        const auto& r = dp.Result();
        EXPECT_EQ(r.d, 0);
        EXPECT_EQ(r.pDim, 0);
        ASSERT_EQ(r.ineqs.last, 0);
        EXPECT_EQ(Comps<N>(r.ineqs)[0], N == 4 ? "-2,-1,0,0" : "-2,-1,0");
        ASSERT_EQ(r.rays.last, 0);
        EXPECT_EQ(dp.lastPartialHypp[0], 0); // the form of (0) and (0,0,0), once
        for (int t = 1; t < workers; ++t)
            EXPECT_EQ(dp.lastPartialHypp[t], -1);
    }
}

// C = diag(2,1,...): a word counts only when C^-1·w·C is integral, that is
// when row 0 of w has even entries off the diagonal. g0 = (I + E01)·mirror of
// x2 conjugates to a matrix with the entry 1/2 and is skipped, and so are
// g1·g0 and g0·g1; g0·g0 conjugates to I + E01 and gives x0 >= 0, the mirror
// g1 of x1 gives x1 >= 0. Rounding the 1/2 away would add x2 >= 0; without
// the conjugation g0 gives the facet 3 x2 >= x0 instead.
TYPED_TEST(DirichletBoth, ConjugationSkipsFractionalConjugates) {
    constexpr int N = TypeParam::value;
    MatrixBIN<N> g0 = Mirror<N>(2);
    g0[0][1] = 1;
    DirichletData<N> data = Data<N>({g0, Mirror<N>(1)}, 2, Q0<N>());
    data.ConjMap = Identity<N>();
    data.ConjMap[0][0] = 2;
    ASSERT_TRUE(AdjointBI<N>(data.ConjMap, data.Adjoint, data.det));
    data.withExtConj = true;

    DirichletPolyhedron<N> dp;
    ASSERT_EQ(RunToEnd<N>(dp, data, 2), "");
    const std::vector<std::string> quadrant = N == 4
                                                  ? std::vector<std::string>{"0,1,0,0", "1,0,0,0"}
                                                  : std::vector<std::string>{"0,1,0", "1,0,0"};
    EXPECT_EQ(Sorted<N>(dp.Result().ineqs), quadrant);
    EXPECT_EQ(dp.Result().d, 1);
    EXPECT_EQ(dp.Result().pDim, 1);

    data.withExtConj = false;
    ASSERT_EQ(RunToEnd<N>(dp, data, 2), "");
    const std::vector<std::string> unconjugated =
        N == 4 ? std::vector<std::string>{"-1,0,3,0", "0,1,0,0", "1,0,0,0"}
               : std::vector<std::string>{"-1,0,3", "0,1,0", "1,0,0"};
    EXPECT_EQ(Sorted<N>(dp.Result().ineqs), unconjugated);
}

// Reflections generating O(3,1;Z) and O(2,1;Z) for Q = diag(-1,1,...).
template <int N> DirichletData<N> Hyperbolic(int wLen) {
    if constexpr (N == 4) {
        return Data<4>({M<4>({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}),
                        M<4>({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}),
                        Mirror<4>(3),
                        M<4>({{2, -1, -1, -1}, {1, 0, -1, -1}, {1, -1, 0, -1}, {1, -1, -1, 0}})},
                       wLen, V<4>({1000003, 300007, 200003, 100001}), Diag<4>({-1, 1, 1, 1}));
    } else {
        return Data<3>({M<3>({{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}), Mirror<3>(2),
                        M<3>({{3, -2, -2}, {2, -1, -2}, {2, -2, -1}})},
                       wLen, V<3>({1000003, 300007, 100001}), Diag<3>({-1, 1, 1}));
    }
}

// Two words whose 1-forms are a and -a with a(q0) = 0, a = (2,-1,0,...): one
// worker finds the hyperplane itself and passes it on as an equation pair,
// two workers find one half-space each.
template <int N> DirichletData<N> Hyperplane() {
    MatrixBIN<N> g1 = Identity<N>(), g2 = Identity<N>();
    g1[0][0] = -1;
    g1[1][0] = 1;
    g2[0][0] = 3;
    g2[1][0] = -1;
    return Data<N>({g1, g2}, 1, Q0<N>());
}

TYPED_TEST(DirichletBoth, OneTwoAndEightWorkersGiveTheSameResult) {
    constexpr int N = TypeParam::value;
    for (const auto& data : {Hyperbolic<N>(4), Hyperplane<N>()}) {
        std::vector<std::string> ineqs, rays, equations;
        int d = -2, pDim = -2;
        for (int workers : {1, 2, 8}) {
            SCOPED_TRACE(workers);
            DirichletPolyhedron<N> dp;
            ASSERT_EQ(RunToEnd<N>(dp, data, workers), "");
            const auto& r = dp.Result();
            if (workers == 1) {
                ineqs = Sorted<N>(r.ineqs);
                rays = Sorted<N>(r.rays);
                equations = Equations<N>(r);
                d = r.d;
                pDim = r.pDim;
                continue;
            }
            EXPECT_EQ(Sorted<N>(r.ineqs), ineqs);
            EXPECT_EQ(Sorted<N>(r.rays), rays);
            EXPECT_EQ(r.d, d);
            EXPECT_EQ(r.pDim, pDim);
            EXPECT_EQ(Equations<N>(r).size(), equations.size());
        }
        if (data.lastDirM == 1) { // the hyperplane 2x0 = x1
            EXPECT_EQ(d, 0);
            EXPECT_EQ(pDim, -1);
            EXPECT_TRUE(ineqs.empty());
            ASSERT_EQ(equations.size(), 1u);
            EXPECT_TRUE(equations[0].rfind("2,-1,0", 0) == 0 ||
                        equations[0].rfind("-2,1,0", 0) == 0)
                << equations[0];
        } else {
            EXPECT_FALSE(ineqs.empty());
        }
    }
}

// With one worker the order of the words is fixed: (0), (0,0), then the first
// stop check, which asks for the stop, then (0,1) and the next check ends the
// run. The mirrors give x0 >= 0 and, for (0,1), x0 + 2 x1 >= 0; a full run
// would give the whole orthant.
TYPED_TEST(DirichletBoth, StopEndsWithTheConeOfTheWordsSeen) {
    constexpr int N = TypeParam::value;
    std::vector<MatrixBIN<N>> mirrors;
    for (int k = 0; k < N; ++k)
        mirrors.push_back(Mirror<N>(k));
    std::atomic<bool> stop{false};
    DirichletPolyhedron<N> dp;
    dp.link.stop = &stop;
    dp.link.progress = [&](double) { stop = true; };
    ASSERT_EQ(RunToEnd<N>(dp, Data<N>(mirrors, 2, Q0<N>()), 1), "");
    const std::vector<std::string> seen = N == 4 ? std::vector<std::string>{"1,0,0,0", "1,2,0,0"}
                                                 : std::vector<std::string>{"1,0,0", "1,2,0"};
    EXPECT_EQ(Sorted<N>(dp.Result().ineqs), seen);

    stop = false;
    dp.link.progress = nullptr;
    ASSERT_EQ(RunToEnd<N>(dp, Data<N>(mirrors, 2, Q0<N>()), 2), "");
    EXPECT_EQ(dp.Result().ineqs.last, N - 1);
    EXPECT_EQ(dp.Result().pDim, N - 1);
}

// Worker 0 is asked for its progress at every stop check that lets it go on:
// after each first letter and each word of levels 2 to 4, none below. With 2
// letters, length 5 and one worker: 2 + 4 + 8 + 16 checks for 62 words. R^4
// measures them against all the words, R^3 against the 32 of length 5.
TYPED_TEST(DirichletBoth, ProgressAtTheStopChecksOfWorkerZero) {
    constexpr int N = TypeParam::value;
    std::vector<double> seen;
    DirichletPolyhedron<N> dp;
    dp.link.progress = [&](double f) { seen.push_back(f); };
    ASSERT_EQ(RunToEnd<N>(dp, Data<N>({Mirror<N>(0), Mirror<N>(1)}, 5, Q0<N>()), 1), "");
    EXPECT_EQ(seen.size(), 30u);
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.back(), N == 4 ? 1.0 : 62.0 / 32.0);
    EXPECT_EQ(dp.processedPlanes, 62);
}

// A worker that fails (here its progress callback throws) reports its
// message through the completion, its slot holds nothing of the run before,
// and the driver returns to idle and runs again.
TYPED_TEST(DirichletBoth, FailedWorkerIsReported) {
    constexpr int N = TypeParam::value;
    const DirichletData<N> data = Data<N>({Mirror<N>(0), Mirror<N>(1)}, 3, Q0<N>());
    DirichletPolyhedron<N> dp;
    ASSERT_EQ(RunToEnd<N>(dp, data, 2), "");
    EXPECT_EQ(dp.lastPartialHypp[0], 1); // x0 >= 0 and x1 >= 0

    dp.link.progress = [](double) { throw TPolyError("meter lost"); };
    EXPECT_EQ(RunToEnd<N>(dp, data, 2), "meter lost");
    EXPECT_FALSE(dp.Busy());
    EXPECT_EQ(dp.Status(), "meter lost");
    EXPECT_EQ(dp.lastPartialHypp[0], -1);
    EXPECT_EQ(dp.lastPartialHypp[1], 1);
    EXPECT_EQ(dp.Result().ineqs.last, -1); // nothing of an earlier result is left to read

    dp.link.progress = nullptr;
    EXPECT_EQ(RunToEnd<N>(dp, data, 2), "");
    EXPECT_EQ(dp.Result().ineqs.last, 1);
}

// Destroying a running driver ends its workers at their next stop check
// instead of waiting for millions of words and a merge.
TYPED_TEST(DirichletBoth, DestroyingARunningDriverEndsIt) {
    constexpr int N = TypeParam::value;
    std::promise<std::string> done;
    std::future<std::string> completed = done.get_future();
    auto dp = std::make_unique<DirichletPolyhedron<N>>();
    dp->link.completed = [&](const std::string& status) { done.set_value(status); };
    ASSERT_EQ(dp->ComputePolyhedralCone(Hyperbolic<N>(10), 2), "");
    std::thread destroy([&] { dp.reset(); });
    if (completed.wait_for(60s) != std::future_status::ready) {
        std::fprintf(stderr, "a destroyed Dirichlet driver did not end within 60 s\n");
        std::abort();
    }
    destroy.join();
    EXPECT_EQ(completed.get(), "The Dirichlet computation was ended");
}

TYPED_TEST(DirichletBoth, RefusedDataStartNothing) {
    constexpr int N = TypeParam::value;
    std::vector<MatrixBIN<N>> many(79, Identity<N>());
    struct Refusal {
        DirichletData<N> data;
        std::string message;
    };
    std::vector<Refusal> refusals;
    refusals.push_back({Data<N>({}, 2, Q0<N>()), "At least one generating matrix must be passed"});
    DirichletData<N> short_ = Data<N>({Identity<N>()}, 2, Q0<N>());
    short_.lastDirM = 3;
    refusals.push_back({short_, "Less generating matrices than expected"});
    refusals.push_back(
        {Data<N>({Identity<N>()}, 0, Q0<N>()), "The word length must be at least 1"});
    // The editors' reading shortens the word length and says so; the driver
    // is not to compute another cone than it was asked for.
    refusals.push_back({Data<N>({Identity<N>()}, 25, Q0<N>()), "Word length too big: at most 10"});
    refusals.push_back({Data<N>(many, 10, Q0<N>()),
                        "Too many words: 79 generating matrices and word length 10 give more than "
                        "9223372036854775807 words"});
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        DirichletPolyhedron<N> dp;
        bool completed = false;
        dp.link.completed = [&](const std::string&) { completed = true; };
        EXPECT_EQ(dp.ComputePolyhedralCone(r.data, 2), r.message);
        EXPECT_FALSE(dp.Busy());
        EXPECT_EQ(dp.Wait(), r.message);
        EXPECT_FALSE(completed);
    }

    // 78 letters of length 10 still fit.
    int64_t words = 0;
    EXPECT_TRUE(CountWords(78, 10, words));
    EXPECT_FALSE(CountWords(79, 10, words));
}

// R^4: the merged result is sorted on request and a pointed result spanning
// R^4 gets its cut form; R^3 results keep the order of the merge.
TEST(DirichletDriver, SortingAndCutFormInR4Only) {
    DirichletPolyhedron<4> dp4;
    dp4.link.sortAfter = true;
    std::vector<Matrix0303BI> mirrors4{Mirror<4>(0), Mirror<4>(1), Mirror<4>(2), Mirror<4>(3)};
    ASSERT_EQ(RunToEnd<4>(dp4, Data<4>(mirrors4, 1, Q0<4>()), 1), "");
    const auto& r = dp4.Result();
    EXPECT_EQ(Comps<4>(r.ineqs),
              (std::vector<std::string>{"0,0,0,1", "0,0,1,0", "0,1,0,0", "1,0,0,0"}));
    EXPECT_EQ(Comps<4>(r.rays),
              (std::vector<std::string>{"0,0,0,1", "0,0,1,0", "0,1,0,0", "1,0,0,0"}));
    EXPECT_EQ(Text(r.cutForm.data(), 4), "1,1,1,1");
    for (int f = 0; f <= r.ineqs.last; ++f) // each facet holds the three rays it does not cut
        for (int k = 0; k <= r.rays.last; ++k)
            EXPECT_EQ(InBigSet(k, r.ineqs.ee[f].Z), k != f);

    DirichletPolyhedron<3> dp3;
    dp3.link.sortAfter = true;
    ASSERT_EQ(RunToEnd<3>(dp3, Data<3>({Mirror<3>(0), Mirror<3>(1), Mirror<3>(2)}, 1, Q0<3>()), 1),
              "");
    EXPECT_EQ(Comps<3>(dp3.Result().ineqs), (std::vector<std::string>{"1,0,0", "0,1,0", "0,0,1"}));
}

// ---- orbit enumeration and shares of several processes ---------------------------------

// What must not depend on how the words or points were visited.
template <int N> struct Cone {
    std::vector<std::string> ineqs, rays;
    int d = -2, pDim = -2;
    std::size_t equations = 0;
    bool operator==(const Cone&) const = default;
};

template <int N> Cone<N> ConeOf(const DirichletPolyhedron<N>& dp) {
    const auto& r = dp.Result();
    return {Sorted<N>(r.ineqs), Sorted<N>(r.rays), r.d, r.pDim, Equations<N>(r).size()};
}

template <int N> std::ostream& operator<<(std::ostream& os, const Cone<N>& c) {
    os << "d " << c.d << " pDim " << c.pDim << " equations " << c.equations << " facets";
    for (const auto& f : c.ineqs)
        os << " (" << f << ")";
    return os;
}

// The ball by brute force over every word: the points w·q0 (with conjugation
// the products w), the centre included.
template <int N> int64_t BallSize(const DirichletData<N>& data) {
    std::set<std::string> seen;
    std::function<void(int, const MatrixBIN<N>&)> walk = [&](int k, const MatrixBIN<N>& w) {
        if (data.withExtConj) {
            std::string key;
            for (const auto& row : w)
                key += Text(row.data(), N) + ";";
            seen.insert(key);
        } else {
            VectBIN<N> p;
            MatVectBI<N>(w, data.QPoint, p);
            seen.insert(Text(p.data(), N));
        }
        if (k == data.DirWLength) return;
        for (int i = 0; i <= data.lastDirM; ++i) {
            MatrixBIN<N> next;
            MatMulBI<N>(next, data.DirM[i], w);
            walk(k + 1, next);
        }
    };
    walk(0, Identity<N>());
    return static_cast<int64_t>(seen.size());
}

// The transpositions of neighbouring coordinates: the permutations of the
// coordinates, N! points for a q0 with distinct coordinates.
template <int N> std::vector<MatrixBIN<N>> Transpositions() {
    std::vector<MatrixBIN<N>> out;
    for (int k = 0; k + 1 < N; ++k) {
        MatrixBIN<N> m = Identity<N>();
        m[k][k] = m[k + 1][k + 1] = 0;
        m[k][k + 1] = m[k + 1][k] = 1;
        out.push_back(m);
    }
    return out;
}

template <int N> DirichletData<N> Conjugated() {
    MatrixBIN<N> g0 = Mirror<N>(2);
    g0[0][1] = 1;
    DirichletData<N> data = Data<N>({g0, Mirror<N>(1)}, 3, Q0<N>());
    data.ConjMap = Identity<N>();
    data.ConjMap[0][0] = 2;
    EXPECT_TRUE(AdjointBI<N>(data.ConjMap, data.Adjoint, data.det));
    data.withExtConj = true;
    return data;
}

template <int N> struct OrbitCase {
    const char* name;
    DirichletData<N> data;
};

template <int N> std::vector<OrbitCase<N>> OrbitCases() {
    std::vector<MatrixBIN<N>> withIdentity = Transpositions<N>();
    withIdentity.insert(withIdentity.begin() + 1, Identity<N>());
    return {
        {"permutations", Data<N>(Transpositions<N>(), 7, Q0<N>())},
        {"reflection group", Hyperbolic<N>(4)},
        {"fractional conjugates skipped", Conjugated<N>()},
        {"identity among the generators", Data<N>(withIdentity, 3, Q0<N>())},
        {"only the identity", Data<N>({Identity<N>()}, 4, Q0<N>())},
        {"length 1", Hyperbolic<N>(1)},
        {"a hyperplane and equations", Hyperplane<N>()},
    };
}

TYPED_TEST(DirichletBoth, OrbitGivesTheConeOfTheWords) {
    constexpr int N = TypeParam::value;
    for (const OrbitCase<N>& c : OrbitCases<N>()) {
        SCOPED_TRACE(c.name);
        DirichletPolyhedron<N> dp;
        ASSERT_EQ(RunToEnd<N>(dp, c.data, 1), "");
        const Cone<N> words = ConeOf<N>(dp);
        const int64_t wordCount = dp.processedPlanes;
        EXPECT_EQ(dp.distinctPoints, -1);
        for (int workers : {1, 2}) {
            SCOPED_TRACE(workers);
            dp.link.orbit = true;
            ASSERT_EQ(RunToEnd<N>(dp, c.data, workers), "");
            EXPECT_EQ(ConeOf<N>(dp), words);
            EXPECT_EQ(dp.processedPlanes, wordCount); // still the number of words
            EXPECT_EQ(dp.distinctPoints, BallSize<N>(c.data));
        }
    }
    const int factorial = N == 4 ? 24 : 6;
    EXPECT_EQ(BallSize<N>(OrbitCases<N>()[0].data), factorial);
    EXPECT_EQ(BallSize<N>(OrbitCases<N>()[4].data), 1);
}

// Worker 0 reports once a level while the levels hold fewer than 10,000
// points; a stop asked for then ends the run at that level's barrier with the
// cone of the points of the levels done, the cone of the shorter words.
TYPED_TEST(DirichletBoth, OrbitStopGivesTheConeOfThePointsSeen) {
    constexpr int N = TypeParam::value;
    const DirichletData<N> data = Hyperbolic<N>(6);
    for (int levels : {1, 2}) {
        DirichletPolyhedron<N> dp;
        ASSERT_EQ(RunToEnd<N>(dp, Hyperbolic<N>(levels), 1), "");
        const Cone<N> seen = ConeOf<N>(dp);
        for (int workers : {1, 2}) {
            SCOPED_TRACE(testing::Message() << levels << " levels, " << workers << " workers");
            std::atomic<bool> stop{false};
            int reports = 0;
            dp.link.orbit = true;
            dp.link.stop = &stop;
            dp.link.progress = [&](double fraction) {
                EXPECT_DOUBLE_EQ(fraction, (reports + 1) / 6.0);
                if (++reports == levels) stop = true;
            };
            ASSERT_EQ(RunToEnd<N>(dp, data, workers), "");
            EXPECT_EQ(reports, levels);
            EXPECT_EQ(ConeOf<N>(dp), seen);
            EXPECT_EQ(dp.distinctPoints, BallSize<N>(Hyperbolic<N>(levels)));
        }
    }
}

// Several processes, here several drivers in one test process: each takes
// its share (rank r of 3, 2 workers each) and the first merges the others'
// describing forms. The orbit's keys pass through an exchange in memory that
// meets the drivers' barrier completions as the processes' one would.
class MemoryExchange {
  public:
    explicit MemoryExchange(int ranks)
        : exchanges(ranks), sync(ranks), boxes(ranks, std::vector<std::string>(ranks)),
          halts(ranks) {}
    OrbitExchange For(int rank) {
        return
            [this, rank](std::vector<std::string>& out, std::vector<std::string>& in, bool halt) {
                const int ranks = static_cast<int>(boxes.size());
                for (int to = 0; to < ranks; ++to)
                    boxes[rank][to] = out[to];
                halts[rank] = halt;
                sync.arrive_and_wait();
                bool any = false;
                for (int from = 0; from < ranks; ++from) {
                    in[from] = boxes[from][rank];
                    any = any || halts[from];
                }
                ++exchanges[rank];
                sync.arrive_and_wait();
                return any;
            };
    }
    std::vector<int> exchanges; // per rank, written by its own completions only

  private:
    std::barrier<> sync;
    std::vector<std::vector<std::string>> boxes;
    std::vector<char> halts;
};

template <int N>
std::vector<std::unique_ptr<DirichletPolyhedron<N>>>
RunShared(const DirichletData<N>& data, bool orbit, int ranks, MemoryExchange* exchange,
          std::atomic<bool>* stopOfRank1 = nullptr) {
    std::vector<std::unique_ptr<DirichletPolyhedron<N>>> dps;
    std::vector<std::future<std::string>> done;
    for (int r = 0; r < ranks; ++r) {
        auto dp = std::make_unique<DirichletPolyhedron<N>>();
        dp->link.orbit = orbit;
        dp->link.share.rank = r;
        dp->link.share.ranks = ranks;
        if (exchange) dp->link.share.exchange = exchange->For(r);
        if (r == 1 && stopOfRank1) {
            dp->link.stop = stopOfRank1;
            dp->link.progress = [stopOfRank1](double) { *stopOfRank1 = true; };
        }
        dps.push_back(std::move(dp));
    }
    for (auto& dp : dps) {
        EXPECT_EQ(dp->ComputePolyhedralCone(data, 2), "");
        done.push_back(std::async(std::launch::async, [&dp] { return dp->Wait(); }));
    }
    for (auto& f : done) {
        if (f.wait_for(60s) != std::future_status::ready) {
            std::fprintf(stderr, "a shared Dirichlet run did not complete within 60 s\n");
            std::abort();
        }
        EXPECT_EQ(f.get(), "");
    }
    std::vector<VectArrayBIN<N>> more;
    for (int r = 1; r < ranks; ++r) {
        VectArrayBIN<N> forms;
        forms.resize(DescribingForms<N>(dps[r]->Result(), forms) + 1);
        more.push_back(std::move(forms));
    }
    EXPECT_EQ(dps[0]->MergeWith(std::move(more), false), "");
    return dps;
}

TYPED_TEST(DirichletBoth, SharesOfSeveralProcessesMergeToTheCone) {
    constexpr int N = TypeParam::value;
    for (const OrbitCase<N>& c : OrbitCases<N>()) {
        SCOPED_TRACE(c.name);
        DirichletPolyhedron<N> single;
        ASSERT_EQ(RunToEnd<N>(single, c.data, 1), "");
        const Cone<N> cone = ConeOf<N>(single);

        auto words = RunShared<N>(c.data, false, 3, nullptr);
        EXPECT_EQ(ConeOf<N>(*words[0]), cone);

        MemoryExchange exchange(3);
        auto orbit = RunShared<N>(c.data, true, 3, &exchange);
        EXPECT_EQ(ConeOf<N>(*orbit[0]), cone);
        int64_t distinct = 0;
        for (const auto& dp : orbit)
            distinct += dp->distinctPoints;
        EXPECT_EQ(distinct, BallSize<N>(c.data)); // each point on one process only
        // Two exchanges a level, the same on every process.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(exchange.exchanges[r], 2 * c.data.DirWLength);
    }
}

// An orbit's points are sharded by hash among all the workers of all
// processes; its result, lists and bases in their order, is nonetheless the
// same for every number of workers and processes.
template <int N> struct ExactCone {
    std::vector<std::string> ineqs, rays, equations, linearity;
    std::vector<std::vector<int>> ineqKers;
    std::string cutForm;
    bool operator==(const ExactCone&) const = default;
};

template <int N> ExactCone<N> ExactOf(const ConeResult<N>& r) {
    ExactCone<N> c{Comps<N>(r.ineqs), Comps<N>(r.rays), Equations<N>(r), {}, {}, ""};
    for (const VectBIN<N>& v : ShapeOf<N>(r).linearity)
        c.linearity.push_back(Text(v.data(), N));
    for (const ElementN<N>& e : r.ineqs.ee)
        c.ineqKers.emplace_back(e.ker.begin(), e.ker.begin() + e.last + 1);
    c.cutForm = Text(r.cutForm.data(), N);
    return c;
}

TYPED_TEST(DirichletBoth, OrbitResultsAreTheSameWhateverTheWorkersAndProcesses) {
    constexpr int N = TypeParam::value;
    for (const OrbitCase<N>& c : OrbitCases<N>()) {
        SCOPED_TRACE(c.name);
        DirichletPolyhedron<N> one;
        one.link.orbit = true;
        ASSERT_EQ(RunToEnd<N>(one, c.data, 1), "");
        const ExactCone<N> want = ExactOf<N>(one.Result());
        for (int workers : {2, 3}) {
            SCOPED_TRACE(workers);
            DirichletPolyhedron<N> dp;
            dp.link.orbit = true;
            ASSERT_EQ(RunToEnd<N>(dp, c.data, workers), "");
            EXPECT_EQ(ExactOf<N>(dp.Result()), want);
        }
        MemoryExchange exchange(3);
        auto shared = RunShared<N>(c.data, true, 3, &exchange);
        EXPECT_EQ(ExactOf<N>(shared[0]->Result()), want);
    }
}

// An orbit that grows until it suffices passes the cone of every radius in
// turn, the same as a run of that radius, and ends at the first accepted.
TYPED_TEST(DirichletBoth, AGrowingOrbitEndsAtTheFirstRadiusAccepted) {
    constexpr int N = TypeParam::value;
    const DirichletData<N> data = Hyperbolic<N>(6);
    for (int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        std::vector<int> radii;
        std::vector<ExactCone<N>> seen;
        DirichletPolyhedron<N> dp;
        dp.link.orbit = true;
        dp.growUntil = [&](const ConeResult<N>& cone, int radius) {
            radii.push_back(radius);
            seen.push_back(ExactOf<N>(cone));
            return radius == 3;
        };
        ASSERT_EQ(RunToEnd<N>(dp, data, workers), "");
        EXPECT_EQ(radii, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(dp.grownLength, 3);
        EXPECT_EQ(dp.Result().wordLength, 3);
        int64_t words = 0;
        ASSERT_TRUE(CountWords(data.lastDirM + 1, 3, words));
        EXPECT_EQ(dp.Result().words, words);
        for (int radius = 1; radius <= 3; ++radius) {
            DirichletData<N> fixed = data;
            fixed.DirWLength = radius;
            DirichletPolyhedron<N> plain;
            plain.link.orbit = true;
            ASSERT_EQ(RunToEnd<N>(plain, fixed, workers), "");
            EXPECT_EQ(seen[radius - 1], ExactOf<N>(plain.Result())) << radius;
            if (radius == 3) {
                EXPECT_EQ(ExactOf<N>(dp.Result()), ExactOf<N>(plain.Result()));
                EXPECT_EQ(dp.Result().distinctPoints, plain.Result().distinctPoints);
            }
        }
    }

    // Never accepted: the whole ball, and no radius.
    DirichletPolyhedron<N> dp;
    dp.link.orbit = true;
    dp.growUntil = [](const ConeResult<N>&, int) { return false; };
    ASSERT_EQ(RunToEnd<N>(dp, Hyperbolic<N>(2), 2), "");
    EXPECT_EQ(dp.grownLength, 0);
    EXPECT_EQ(dp.Result().wordLength, 2);

    // Past the words' limit of 10 only while growing, and in one process.
    DirichletData<N> far = Data<N>({Identity<N>()}, 40, Q0<N>());
    EXPECT_EQ(RunToEnd<N>(dp, far, 1), "");
    EXPECT_EQ(dp.Result().wordLength, 40);
    dp.growUntil = nullptr;
    EXPECT_EQ(dp.ComputePolyhedralCone(far, 1), "Word length too big: at most 10");
    dp.growUntil = [](const ConeResult<N>&, int) { return true; };
    dp.link.share.ranks = 2;
    EXPECT_EQ(dp.ComputePolyhedralCone(Hyperbolic<N>(2), 1),
              "An orbit grows until its domain is complete in one process only");
}

// A stop on one process ends the orbit on all of them at the same barrier.
TYPED_TEST(DirichletBoth, StopOnOneProcessEndsTheOrbitOnAll) {
    constexpr int N = TypeParam::value;
    DirichletPolyhedron<N> single;
    ASSERT_EQ(RunToEnd<N>(single, Hyperbolic<N>(1), 1), "");
    std::atomic<bool> stop{false};
    MemoryExchange exchange(3);
    auto dps = RunShared<N>(Hyperbolic<N>(6), true, 3, &exchange, &stop);
    EXPECT_EQ(ConeOf<N>(*dps[0]), ConeOf<N>(single));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(exchange.exchanges[r], 2);
}

} // namespace

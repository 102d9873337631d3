// The library's front door, as a user of the installed library calls it.
#include "polycone/compute.h"

#include "core/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using namespace pc;

namespace {

using Longs = std::vector<long>;

// Copies the first N entries of each row into a VectArrayBIN<N>; every test row therefore has
// exactly N entries, since a shorter row would be read past its end.
template <int N> VectArrayBIN<N> Rows(const std::vector<Longs>& rows) {
    VectArrayBIN<N> out(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < N; ++k)
            out[i][k] = rows[i][k];
    return out;
}

// Reads the live elements of a result list as longs and sorts them lexicographically, so
// comparisons ignore the engine's output order; ToLong means expected components must fit in a
// long.
template <int N> std::vector<Longs> Sorted(const ElementArrayN<N>& list) {
    std::vector<Longs> out;
    for (int i = 0; i < LiveCount<N>(list); ++i) {
        Longs row;
        for (const BigInt& x : list.ee[i].comps)
            row.push_back(x.ToLong());
        out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One expected cone: input rows in a given mode, the facets and rays that should come back, and
// two dimensions derived from the result's shape.
struct ConeCase {
    const char* name;
    InputType mode;
    std::vector<Longs> rows;
    std::vector<Longs> facets, rays; // sorted
    int linearity;                   // dimension of the linearity space
    int dimension;                   // of the span
};

// Computes the cone, checks that the mode is echoed and that the facet and ray lists match in any
// order, then derives the dimension as N minus the number of equations from ShapeOf. A plain cone
// computation reports words as -1 and no energies; only Dirichlet runs fill them.
template <int N> void ExpectCone(const ConeCase& c) {
    SCOPED_TRACE(c.name);
    const ConeResult<N> r = ComputeCone<N>(Rows<N>(c.rows), c.mode);
    EXPECT_EQ(r.iType, c.mode);
    auto sorted = [](std::vector<Longs> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(Sorted<N>(r.ineqs), sorted(c.facets));
    EXPECT_EQ(Sorted<N>(r.rays), sorted(c.rays));
    const ConeShape<N> shape = ShapeOf<N>(r);
    EXPECT_EQ(static_cast<int>(shape.linearity.size()), c.linearity);
    // Example: the quadrant of a plane in R^4 has two equations, so its dimension is 4 - 2 = 2.
    EXPECT_EQ(N - static_cast<int>(shape.equations.size()), c.dimension);
    EXPECT_EQ(r.words, -1);
    EXPECT_TRUE(r.energies.empty());
}

} // namespace

// Both modes and both twins give the user's cone: facets as 1-forms, rays as
// rays, whichever the engine computed.
TEST(ComputeCone, KnownCones) {
    // In the half-space case the facet {0, 2, 0, 0} keeps its factor 2, while its single ray is b;
    // the three other unit directions form the linearity space, giving linearity 3.
    const Longs a{1, 0, 0, 0}, b{0, 1, 0, 0}, c{0, 0, 1, 0}, d{0, 0, 0, 1};
    const ConeCase r4[] = {
        {"the orthant from its facets",
         InputType::Hyperplanes,
         {d, c, b, a},
         {a, b, c, d},
         {a, b, c, d},
         0,
         4},
        {"the orthant from its rays, one repeated and one inside",
         InputType::Parametric,
         {a, b, c, d, a, {1, 1, 1, 1}},
         {a, b, c, d},
         {a, b, c, d},
         0,
         4},
        // A 1-form stands as given; rays are primitive.
        {"a half-space: three lines",
         InputType::Hyperplanes,
         {{0, 2, 0, 0}},
         {{0, 2, 0, 0}},
         {b},
         3,
         4},
        {"a quadrant of a plane",
         InputType::Parametric,
         {a, b, {1, 1, 0, 0}},
         {a, b},
         {a, b},
         0,
         2},
    };
    for (const ConeCase& k : r4)
        ExpectCone<4>(k);
    // In R^3, adding {0, 0, -1} to e, f and g makes the z axis a line, so only facets e and f
    // remain and linearity is 1.
    const Longs e{1, 0, 0}, f{0, 1, 0}, g{0, 0, 1};
    const ConeCase r3[] = {
        {"the octant", InputType::Hyperplanes, {e, f, g}, {e, f, g}, {e, f, g}, 0, 3},
        {"a wedge with a line", InputType::Parametric, {e, f, g, {0, 0, -1}}, {e, f}, {e, f}, 1, 3},
    };
    for (const ConeCase& k : r3)
        ExpectCone<3>(k);
}

// Left out on request, the incidence sets change nothing else: the same
// lists in the same order, sorted or not, with every set Z empty.
TEST(ComputeCone, IncidenceSetsOnRequest) {
    // The eight corners of the box [-2, 3] x [-1, 4] x [-5, 1] with a leading 1, plus an interior
    // point that adds nothing and an apex (7, 1, -1) beyond x = 3, which replaces that face by
    // four triangles: 6 - 1 + 4 = 9 facets.
    std::vector<Longs> rows;
    for (long x : {-2, 3})
        for (long y : {-1, 4})
            for (long z : {-5, 1})
                rows.push_back({1, x, y, z});
    rows.push_back({1, 0, 0, 0});
    rows.push_back({1, 7, 1, -1});
    // Pairs each element's components with its ker entries up to last, so the comparison covers
    // the kernel indices as well as the vectors.
    auto lists = [](const ElementArrayN<4>& list) {
        std::vector<std::pair<Longs, VectInt>> out;
        for (int i = 0; i < LiveCount<4>(list); ++i) {
            Longs row;
            for (const BigInt& x : list.ee[i].comps)
                row.push_back(x.ToLong());
            const ElementN<4>& e = list.ee[i];
            out.emplace_back(row, VectInt(e.ker.begin(), e.ker.begin() + e.last + 1));
        }
        return out;
    };
    auto noSets = [](const ElementArrayN<4>& list) {
        for (int i = 0; i < LiveCount<4>(list); ++i)
            if (list.ee[i].Z.Stored() != 0) return false;
        return true;
    };
    // Both settings of sortAfter are run, and in each the lists with and without incidence sets
    // must agree element by element.
    for (const bool sortAfter : {false, true}) {
        SCOPED_TRACE(sortAfter ? "sorted" : "as computed");
        const ConeResult<4> with =
            ComputeCone<4>(Rows<4>(rows), InputType::Parametric, {.sortAfter = sortAfter});
        const ConeResult<4> without = ComputeCone<4>(
            Rows<4>(rows), InputType::Parametric, {.sortAfter = sortAfter, .incidenceSets = false});
        EXPECT_EQ(LiveCount<4>(with.ineqs), 9); // the box with a pyramid on one face
        EXPECT_FALSE(noSets(with.ineqs));
        EXPECT_TRUE(noSets(without.ineqs));
        EXPECT_TRUE(noSets(without.rays));
        EXPECT_EQ(lists(without.ineqs), lists(with.ineqs));
        EXPECT_EQ(lists(without.rays), lists(with.rays));
    }
}

TEST(ComputeCone, RefusalsAndStops) {
    // Returns the TPolyError text, or "no failure" if the call returns normally; other exception
    // types propagate and fail the test.
    auto message = [](auto compute) {
        try {
            compute();
        } catch (const TPolyError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([] { ComputeCone<4>({}, InputType::Hyperplanes); }),
              "At least one constraint must be passed");
    EXPECT_EQ(message([] {
                  ComputeCone<3>(Rows<3>({{1, 0, 0}}), InputType::Dirichlet);
              }),
              "Dirichlet data are computed by ComputeDirichlet");

    // 5000 rows: the engine polls before rows 0, 1024, 2048, ...; the first
    // poll raises the flag and the computation ends there.
    std::vector<Longs> many;
    // 5000 rows means polls before rows 0, 1024, 2048, 3072 and 4096, which is the five polls
    // counted in the full run.
    for (int i = 0; i < 5000; ++i)
        many.push_back({3 + i % 5, 1, i % 7 - 3, 1});
    // The engine reads this flag, and the poll callback raises it, so the stop is seen at the very
    // first poll.
    std::atomic<bool> stop{false};
    int polls = 0;
    double lastProgress = -1;
    const TComputeOptions stopping{.stop = &stop,
                                   .progress = [&](double f) { lastProgress = f; },
                                   .poll =
                                       [&] {
                                           ++polls;
                                           stop = true;
                                       }};
    EXPECT_EQ(message([&] { ComputeCone<4>(Rows<4>(many), InputType::Hyperplanes, stopping); }),
              "Terminated by user");
    EXPECT_EQ(polls, 1);
    // The only progress reported before the stop is the starting fraction 0.
    EXPECT_EQ(lastProgress, 0.0);

    // The flag and counter are reset because the second options capture the same objects by
    // reference.
    stop = false;
    polls = 0;
    const TComputeOptions counting{.progress = [&](double f) { lastProgress = f; },
                                   .poll = [&] { ++polls; }};
    ComputeCone<4>(Rows<4>(many), InputType::Hyperplanes, counting);
    EXPECT_EQ(polls, 5);
    // The run completes without a stop, so progress must have advanced beyond 0.8.
    EXPECT_GT(lastProgress, 0.8);
}

namespace {

// The identity matrix with -1 at (k, k): the reflection in the k-th coordinate hyperplane.
template <int N> MatrixBIN<N> Mirror(int k) {
    MatrixBIN<N> m;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            m[i][j] = i == j ? (i == k ? -1 : 1) : 0;
    return m;
}

// The reflections in the coordinate hyperplanes about a base point with
// positive coordinates, under the standard form: the Dirichlet cone is the
// orthant.
template <int N> DirichletData<N> Mirrors(int wordLength) {
    // N reflections with lastDirM as the index of the last one, QPoint (1, 2, ..., N) and an
    // identity QForm; wordLength only sets DirWLength.
    DirichletData<N> data;
    for (int k = 0; k < N; ++k)
        data.DirM.push_back(Mirror<N>(k));
    data.lastDirM = N - 1;
    data.DirWLength = wordLength;
    for (int k = 0; k < N; ++k) {
        data.QPoint[k] = k + 1;
        for (int j = 0; j < N; ++j)
            data.QForm[k][j] = j == k ? 1 : 0;
    }
    return data;
}

// At word length 2 the expected word counts 4 + 16 and 3 + 9 equal N + N·N; every energy is 1 and
// the form is returned unchanged.
template <int N> void ExpectOrthant(const TComputeOptions& options, int64_t words) {
    const ConeResult<N> r = ComputeDirichlet<N>(Mirrors<N>(2), options);
    EXPECT_EQ(r.iType, InputType::Dirichlet);
    EXPECT_TRUE(r.PointedFullDimensional());
    EXPECT_EQ(LiveCount<N>(r.ineqs), N);
    EXPECT_EQ(LiveCount<N>(r.rays), N);
    EXPECT_EQ(r.words, words);
    EXPECT_EQ(r.energies, VectBI(N, BigInt(1)));
    EXPECT_EQ(r.qForm, Mirrors<N>(2).QForm);
    // With orbit on, distinct points are 1 + N + C(N, 2): 1 + 4 + 6 = 11 for N = 4, and 1 + 3 + 3
    // = 7 for N = 3; without orbit the count is -1.
    EXPECT_EQ(r.distinctPoints, options.orbit ? (N == 4 ? 11 : 7) : -1);
}

} // namespace

TEST(ComputeDirichlet, TheOrthantOfMirrors) {
    ExpectOrthant<4>({.threads = 2}, 4 + 16);
    ExpectOrthant<3>({.threads = 1}, 3 + 9);
    // The ball of radius 2: the centre, N mirror images and C(N, 2) images
    // under two different mirrors.
    ExpectOrthant<4>({.threads = 2, .orbit = true}, 4 + 16);
    // Three threads for three mirrors: the thread count may equal the number of generators.
    ExpectOrthant<3>({.threads = 3, .orbit = true}, 3 + 9);
}

// The mirrors' orthant is complete at radius 1; a criterion that nothing
// meets is a failure at the data's word length.
TEST(ComputeDirichlet, AnOrbitGrowsUntilItSuffices) {
    // Accepts a cone with exactly four facets that is pointed and full dimensional; the int
    // argument is ignored.
    const auto orthant = [](const ConeResult03& cone, int) {
        return LiveCount<4>(cone.ineqs) == 4 && cone.PointedFullDimensional();
    };
    // The data allow word length 5, but the orbit stops at length 1: 4 words and 5 distinct points
    // (the centre plus four images).
    const ConeResult03 r = ComputeDirichlet<4>(Mirrors<4>(5), {.orbit = true}, orthant);
    EXPECT_EQ(r.wordLength, 1);
    EXPECT_EQ(r.words, 4);
    EXPECT_EQ(r.distinctPoints, 5);
    // A criterion that never holds grows the orbit to the data's word length 2 and then throws;
    // reaching ADD_FAILURE means no exception was raised.
    try {
        ComputeDirichlet<4>(Mirrors<4>(2), {.orbit = true},
                            [](const ConeResult03&, int) { return false; });
        ADD_FAILURE() << "no failure";
    } catch (const TPolyError& e) {
        EXPECT_STREQ(e.what(), "The orbit did not suffice up to word length 2");
    }
}

TEST(ComputeDirichlet, Refusals) {
    auto message = [](DirichletData<4> data, TComputeOptions options = {}) {
        try {
            ComputeDirichlet<4>(data, options);
        } catch (const TPolyError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    // One past kMaxWordLength is refused, and the message states the bound.
    EXPECT_EQ(message(Mirrors<4>(kMaxWordLength + 1)), "Word length too big: at most 10");
    EXPECT_EQ(message(Mirrors<4>(0)), "The word length must be at least 1");
    DirichletData<4> none = Mirrors<4>(2);
    // A lastDirM of -1 counts as no matrices, even though DirM still holds four.
    none.lastDirM = -1;
    EXPECT_EQ(message(none), "At least one generating matrix must be passed");
    EXPECT_EQ(message(Mirrors<4>(2), {.threads = 65}),
              "threads takes a whole number from 1 to 64, not 65");
    // A flag that is already raised is honoured with the same message as a stop in mid-run.
    std::atomic<bool> stop{true};
    EXPECT_EQ(message(Mirrors<4>(2), {.stop = &stop}), "Terminated by user");
}

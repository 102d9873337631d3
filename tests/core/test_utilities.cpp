/*
 * Tests the exact integer helpers and a few floating-point ones. Vectors are checked for gcd and
 * for normalization by the gcd with signs kept. Adjugates of 3×3 and 4×4 matrices are compared
 * against a determinant from the permutation expansion and against A·adj = adj·A = det·I. The file
 * also covers decimal text of numbers with thousands of digits, block-stored incidence sets,
 * distances, projections, rectangles and colour blending.
 */
#include "core/utilities.h"

#include <gtest/gtest.h>

#include <random>

using namespace pc;

namespace {

Vect03BI V(long a, long b, long c, long d) {
    return {BigInt(a), BigInt(b), BigInt(c), BigInt(d)};
}

// uniform_int_distribution includes both bounds, so range 1 gives entries in {-1, 0, 1}, where
// singular matrices are common.
template <int N> MatrixBIN<N> RandomMatrix(std::mt19937& rng, int range) {
    std::uniform_int_distribution<long> dist(-range, range);
    MatrixBIN<N> m;
    for (auto& row : m)
        for (auto& x : row)
            x = dist(rng);
    return m;
}

// The return of AdjointBI must agree with whether the reference determinant is nonzero; adj and
// det are checked only when it reports success.
template <int N> void ExpectAdjugate(const MatrixBIN<N>& a) {
    MatrixBIN<N> adj, prod;
    BigInt det;
    const bool ok = AdjointBI<N>(a, adj, det);
    // Reference determinant by Laplace expansion over permutations.
    std::array<int, N> perm;
    for (int i = 0; i < N; ++i)
        perm[i] = i;
    BigInt ref;
    // Starting from the sorted permutation, next_permutation visits all N! orders once; the sign
    // is the parity of the inversions, e.g. (1,0,2) has one inversion and gives a negative term.
    do {
        int inv = 0;
        for (int i = 0; i < N; ++i)
            for (int k = i + 1; k < N; ++k)
                inv += perm[k] < perm[i];
        BigInt term(inv % 2 ? -1 : 1);
        for (int i = 0; i < N; ++i)
            term *= a[i][perm[i]];
        ref += term;
    } while (std::next_permutation(perm.begin(), perm.end()));
    // ASSERT returns from this helper only, so the calling test goes on with its next matrix.
    ASSERT_EQ(ok, !ref.IsZero());
    if (!ok) return;
    EXPECT_EQ(det, ref);
    MatMulBI<N>(prod, a, adj);
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k)
            EXPECT_EQ(prod[i][k], i == k ? det : BigInt(0));
    MatMulBI<N>(prod, adj, a);
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k)
            EXPECT_EQ(prod[i][k], i == k ? det : BigInt(0));
}

} // namespace

TEST(ExactVectors, NormalizeAndGcd) {
    struct Case {
        Vect03BI in;
        bool nonZero;
        Vect03BI out;
        long gcd;
    } cases[] = {
        {V(0, 0, 0, 0), false, V(0, 0, 0, 0), 0},     {V(0, -6, 4, 0), true, V(0, -3, 2, 0), 2},
        {V(1, 0, 0, 0), true, V(1, 0, 0, 0), 1},      {V(0, 0, -7, 0), true, V(0, 0, -1, 0), 7},
        {V(-12, 18, 0, 30), true, V(-2, 3, 0, 5), 6},
    };
    // The zero vector has gcd 0, normalizes to false and stays zero; otherwise each component is
    // divided by the gcd with its sign kept, e.g. (-12,18,0,30) / 6 = (-2,3,0,5).
    for (auto& c : cases) {
        BigInt g;
        GcdOfVect03BI(c.in, g);
        EXPECT_EQ(g, BigInt(c.gcd));
        Vect03BI v = c.in;
        EXPECT_EQ(NormalizeVect03BI(v), c.nonZero);
        EXPECT_EQ(v, c.out);
    }
    // Components of several limbs, the shortest last, which the gcd takes first.
    struct WideCase {
        std::array<const char*, 4> in, out;
        const char* gcd;
    } wide[] = {
        {{"0", "340282366920938463463374607431768211456", "-18446744073709551616", "12"},
         {"0", "85070591730234615865843651857942052864", "-4611686018427387904", "3"},
         "4"}, // 2^128, -2^64 and 12: -2^62 comes back inline
        {{"-36893488147419103232", "0", "0", "0"}, {"-1", "0", "0", "0"}, "36893488147419103232"},
        {{"19014759003423441022450548080640", "0", "10", "6"},
         {"9507379501711720511225274040320", "0", "5", "3"},
         "2"}, // 15·2^100 after gcd(10, 6) = 2
    };
    for (auto& c : wide) {
        Vect03BI v, out;
        for (int i = 0; i < 4; ++i) {
            v[i] = BigInt(c.in[i]);
            out[i] = BigInt(c.out[i]);
        }
        BigInt g;
        GcdOfVect03BI(v, g);
        EXPECT_EQ(g, BigInt(c.gcd)) << c.in[0];
        EXPECT_TRUE(NormalizeVect03BI(v));
        EXPECT_EQ(v, out) << c.in[0]; // equal only in canonical form
    }
    // The three-component vector follows the same rule: (0,-6,4) / 2.
    Vect02BI w{BigInt(0), BigInt(-6), BigInt(4)};
    EXPECT_TRUE(NormalizeVect02BI(w));
    EXPECT_EQ(w, (Vect02BI{BigInt(0), BigInt(-3), BigInt(2)}));
}

TEST(ExactMatrices, AdjugateOfSpecialMatrices) {
    Matrix0303BI id, perm, twoRows;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            id[i][j] = i == j;
            perm[i][j] = j == (i + 1) % 4; // upper-left entry 0, nonsingular
            // Row 1 takes i = 0, so rows 0 and 1 are both j·j and the determinant is 0.
            twoRows[i][j] = (i == 1 ? 0 : i) * 3 + j * j;
        }
    Matrix0303BI adj;
    BigInt det;
    ASSERT_TRUE(Adjoint0303BI(id, adj, det));
    EXPECT_EQ(adj, id);
    EXPECT_EQ(det, BigInt(1));
    ExpectAdjugate<4>(perm);
    // A singular matrix must leave the output matrix as it was, which this copy of the identity
    // shows.
    Matrix0303BI untouched = id;
    EXPECT_FALSE(Adjoint0303BI(twoRows, untouched, det)); // rows 0 and 1 are equal
    EXPECT_EQ(untouched, id);
}

TEST(ExactMatrices, AdjugateOfRandomMatrices) {
    // The fixed seed makes every run test the same matrices.
    std::mt19937 rng(20261212);
    for (int trial = 0; trial < 300; ++trial) {
        // Small entries make singular matrices frequent; some get a repeated
        // or zero row, or a combination of rows, on purpose.
        auto a4 = RandomMatrix<4>(rng, trial % 3 == 0 ? 1 : 1000);
        // Trial 0 takes all three singular forms, the repeated row, the combination row and the
        // zero row.
        if (trial % 7 == 0) a4[3] = a4[0];
        if (trial % 11 == 0)
            for (int j = 0; j < 4; ++j)
                a4[2][j] = a4[0][j] * BigInt(3) - a4[1][j];
        ExpectAdjugate<4>(a4);
        auto a3 = RandomMatrix<3>(rng, trial % 3 == 0 ? 1 : 1000000);
        if (trial % 5 == 0) a3[1] = {BigInt(0), BigInt(0), BigInt(0)};
        ExpectAdjugate<3>(a3);
    }
    Matrix0303BI big; // entries of 40 digits
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            big[i][j] = BigInt(std::string(40, char('1' + (i * 4 + j * j + i * j) % 9)));
    big[0][0] = BigInt("-" + std::string(39, '7'));
    ExpectAdjugate<4>(big);
}

TEST(ExactText, NumbersOfAnyLength) {
    EXPECT_EQ(BIToString(BigInt(0)), "0");
    EXPECT_EQ(BIToString(BigInt(-45)), "-45");
    // 5001 digits, which the text must give back unchanged both ways.
    const std::string digits = "9" + std::string(4999, '0') + "1";
    EXPECT_EQ(BIToString(BigInt(digits)), digits);
    EXPECT_EQ(BIToString(BigInt("-" + digits)), "-" + digits);
}

TEST(IncidenceSets, BlockStructure) {
    BigSet s;
    IncludeInBigSet(600, s);
    // Blocks hold 256 members: 600 lies in block 2, so three blocks; 599 shares that block without
    // being a member, and 1000 lies past the last block.
    EXPECT_EQ(s.blockCount, 3);
    EXPECT_TRUE(InBigSet(600, s));
    EXPECT_FALSE(InBigSet(599, s));
    EXPECT_FALSE(InBigSet(88, s));
    EXPECT_FALSE(InBigSet(1000, s));

    BigSet one;
    ClearBigSet(one, 255);
    EXPECT_EQ(one.blockCount, 1);
    IncludeInBigSet(0, one);
    IncludeInBigSet(255, one);
    IncludeInBigSet(1, s); // out of order: block 0 goes before block 2
    IncludeInBigSet(255, s);
    // one is {0, 255} and s is {1, 255, 600}, so only 255 is common.
    const BigSet both = IntersectBigSets(one, s);
    EXPECT_EQ(both.blockCount, 1);
    EXPECT_TRUE(InBigSet(255, both));
    EXPECT_FALSE(InBigSet(0, both));
    EXPECT_FALSE(InBigSet(1, both));
    // Clearing empties the set and sizes it anew: 256 needs a second block.
    ClearBigSet(one, 256);
    EXPECT_EQ(one.blockCount, 2);
    EXPECT_FALSE(InBigSet(255, one));

    std::vector<int32_t> members;
    // Members come in ascending order though 600 was included first.
    ForEachInBigSet(s, [&](int32_t n) {
        members.push_back(n);
        return true;
    });
    EXPECT_EQ(members, (std::vector<int32_t>{1, 255, 600}));

    // Copies and moves own their blocks: a later member of one is not in the other.
    const auto membersOf = [](const BigSet& set) {
        std::vector<int32_t> out;
        ForEachInBigSet(set, [&](int32_t n) {
            out.push_back(n);
            return true;
        });
        return out;
    };
    BigSet copy = s;
    // A temporary, so this is move construction.
    BigSet moved = BigSet(s);
    IncludeInBigSet(70000, copy);
    // Self-assignment must keep the members.
    copy = copy;
    EXPECT_EQ(membersOf(copy), (std::vector<int32_t>{1, 255, 600, 70000}));
    EXPECT_EQ(membersOf(s), members);
    moved = std::move(copy);
    EXPECT_TRUE(InBigSet(70000, moved));
    // 70000 / 256 = 273.4, so block 273 and 274 blocks.
    EXPECT_EQ(moved.blockCount, 274);

    // Assigned at once, out of order and with repeats, over a set that held
    // other members: the same blocks as one member at a time.
    const int32_t list[] = {600, 1, 255, 600};
    BigSet assigned = one;
    AssignBigSet(assigned, 100, list, 4);
    EXPECT_EQ(assigned.blockCount, 3);
    // Only stored blocks are compared; s stores blocks 0 and 2.
    ASSERT_EQ(assigned.Stored(), s.Stored());
    for (int32_t i = 0; i < s.Stored(); ++i) {
        EXPECT_EQ(assigned.BlockNumber(i), s.BlockNumber(i));
        EXPECT_EQ(assigned.Block(i).w, s.Block(i).w);
    }
}

TEST(FloatingPoint, DistanceToLine) {
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, p[3] = {1, 3, 0}, beyond[3] = {5, 0, 0};
    double dist = -1;
    // The foot (1,0,0) lies inside the segment and the distance is 3.
    EXPECT_TRUE(DistanceToLine(dist, 2, p, a, b));
    EXPECT_DOUBLE_EQ(dist, 3);
    // The point lies on the line beyond b: the distance is 0 but the foot is outside.
    EXPECT_FALSE(DistanceToLine(dist, 2, beyond, a, b));
    EXPECT_NEAR(dist, 0, 1e-9);
    // With equal ends the distance is to the point a: sqrt(1 + 9).
    EXPECT_TRUE(DistanceToLine(dist, 2, p, a, a));
    EXPECT_DOUBLE_EQ(dist, std::sqrt(10.0));
    EXPECT_FALSE(DistanceToLine(dist, 1, a, a, b)); // the foot at an end is not inside
}

TEST(FloatingPoint, ProjectionsAndRectangles) {
    Matrix0303 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    IntPoint pt{7, 7};
    EXPECT_FALSE(ProjectToPoint(m, {1, 2, 3, 0}, pt));
    EXPECT_EQ(pt, (IntPoint{7, 7}));
    EXPECT_TRUE(ProjectToPoint(m, {1, 5, 3, 2}, pt));
    EXPECT_EQ(pt, (IntPoint{2, 2})); // 2.5 -> 2 and 1.5 -> 2: halves to even
    m[3] = {0, 0, 0, 1};
    EXPECT_TRUE(ProjectAffineToPoint(m, {4.4, -3.6, 1}, pt));
    // Nearest integers: 4.4 -> 4, -3.6 -> -4.
    EXPECT_EQ(pt, (IntPoint{4, -4}));
    m[3] = {0, 0, 0, 0};
    // With a zero last row the projection fails.
    EXPECT_FALSE(ProjectAffineToPoint(m, {4.4, -3.6, 1}, pt));

    const IntRect r{0, 0, 10, 5};
    // The rectangle takes x from 0 to 9 and y from 0 to 4: the right and bottom edges are outside.
    EXPECT_TRUE(PointInRect(r, {0, 0}));
    EXPECT_TRUE(PointInRect(r, {9, 4}));
    EXPECT_FALSE(PointInRect(r, {10, 2}));
    EXPECT_FALSE(PointInRect(r, {3, 5}));
}

TEST(FloatingPoint, BlendColor) {
    // The weight is the first colour's percentage, and the result's alpha is 0xFF even when both
    // inputs have alpha 0.
    EXPECT_EQ(BlendColor(0xFF000000u, 0xFFFFFFFFu, 50), 0xFF808080u); // 127.5 -> 128
    EXPECT_EQ(BlendColor(0x00123456u, 0x00ABCDEFu, 100), 0xFF123456u);
    EXPECT_EQ(BlendColor(0x00123456u, 0x00ABCDEFu, 0), 0xFFABCDEFu);
    EXPECT_EQ(BlendColor(0x00000001u, 0x00000000u, 50), 0xFF000000u); // 0.5 -> 0
    EXPECT_EQ(BlendColor(0x00000003u, 0x00000000u, 50), 0xFF000002u); // 1.5 -> 2
}

// BigInt against GMP on values at the edges of the inline range: every
// operation on every pair of a table of boundary values, the 128-bit and
// fixed-limb vector kernels against the same computation in GMP, and the
// mpz() handles.

#include "core/utilities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pc;

namespace {

// GMP integers for the reference side.
struct Z {
    mpz_t z;
    explicit Z(const std::string& s) { mpz_init_set_str(z, s.c_str(), 10); }
    Z() { mpz_init(z); }
    Z(const Z&) = delete;
    ~Z() { mpz_clear(z); }
    std::string Text() const {
        char* c = mpz_get_str(nullptr, 10, z);
        std::string s(c);
        void (*release)(void*, std::size_t);
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(c, s.size() + 1);
        return s;
    }
};

// The inline range is -2^62 .. 2^62 - 1; 3037000499 is the floor of 2^31.5,
// whose square is just below 2^63.
const std::vector<std::string>& Values() {
    static const std::vector<std::string> values = {
        "0",
        "1",
        "-1",
        "2",
        "-7",
        "3037000499",
        "-3037000500",
        "2147483648",
        "4611686018427387903",  // 2^62 - 1, the largest inline value
        "4611686018427387904",  // 2^62
        "-4611686018427387904", // -2^62, the smallest inline value
        "-4611686018427387905",
        "9223372036854775807", // 2^63 - 1
        "-9223372036854775808",
        "9223372036854775809",
        "18446744073709551616",                   // 2^64
        "99999999999999999999999999999999999999", // 38 digits, the most read in 128 bits
        "-99999999999999999999999999999999999999",
        "100000000000000000000000000000000000000", // 39 digits, read by GMP
        "-170141183460469231731687303715884105727",
        "123456789012345678901234567890123456789012345",
        "340282366920938463463374607431768211455", // 2^128 - 1, a full top limb
        "-340282366920938463463374607431768211456",
    };
    return values;
}

// The value and its form: a BigInt built from the result's text must be equal
// to it, so a value that came back into the inline range must be inline again.
void ExpectValue(const BigInt& got, const Z& want, const std::string& what) {
    EXPECT_EQ(got.ToString(), want.Text()) << what;
    EXPECT_TRUE(got == BigInt(want.Text())) << what << ": not in canonical form";
    EXPECT_EQ(got.IsSmall(),
              mpz_sizeinbase(want.z, 2) <= 62 || want.Text() == "-4611686018427387904")
        << what;
}

TEST(BigInt, EveryOperationOnBoundaryValues) {
    const auto& values = Values();
    for (const auto& sa : values)
        for (const auto& sb : values) {
            const std::string pair = "(" + sa + ", " + sb + ")";
            const BigInt a(sa), b(sb);
            const Z za(sa), zb(sb);
            Z want;
            auto check = [&](const char* op, const BigInt& got) {
                ExpectValue(got, want, op + pair);
            };
            mpz_add(want.z, za.z, zb.z);
            check("a + b", a + b);
            mpz_sub(want.z, za.z, zb.z);
            check("a - b", a - b);
            mpz_mul(want.z, za.z, zb.z);
            check("a * b", a * b);
            BigInt r = b;
            AddMul(r, a, b);
            mpz_set(want.z, zb.z);
            mpz_addmul(want.z, za.z, zb.z);
            check("AddMul", r);
            r = a;
            SubMul(r, a, b);
            mpz_set(want.z, za.z);
            mpz_submul(want.z, za.z, zb.z);
            check("SubMul on an operand", r);
            Gcd(r, a, b);
            mpz_gcd(want.z, za.z, zb.z);
            check("Gcd", r);
            Lcm(r, a, b);
            mpz_lcm(want.z, za.z, zb.z);
            check("Lcm", r);
            Neg(r, a);
            mpz_neg(want.z, za.z);
            check("Neg", r);
            Abs(r, a);
            mpz_abs(want.z, za.z);
            check("Abs", r);
            r = a;
            Abs(r, r);
            check("Abs in place", r);
            r = a;
            Neg(r, r);
            mpz_neg(want.z, za.z);
            check("Neg in place", r);
            if (!b.IsZero()) {
                TDivQ(r, a, b);
                mpz_tdiv_q(want.z, za.z, zb.z);
                check("TDivQ", r);
                DivExact(r, a * b, b);
                ExpectValue(r, za, "DivExact" + pair);
                EXPECT_EQ(Divisible(a, b), mpz_divisible_p(za.z, zb.z) != 0) << pair;
            }
            const int c = mpz_cmp(za.z, zb.z);
            EXPECT_EQ(Compare(a, b), (c > 0) - (c < 0)) << pair;
            EXPECT_EQ(a == b, c == 0) << pair;
            EXPECT_EQ(a < b, c < 0) << pair;
        }
}

TEST(BigInt, ConversionsMatchGmp) {
    for (const auto& s : Values()) {
        const BigInt a(s);
        const Z z(s);
        EXPECT_EQ(a.Sign(), mpz_sgn(z.z)) << s;
        EXPECT_EQ(a.FitsLong(), mpz_fits_slong_p(z.z) != 0) << s;
        if (a.FitsLong()) {
            EXPECT_EQ(a.ToLong(), mpz_get_si(z.z)) << s;
        }
        EXPECT_EQ(a.ToDouble(), mpz_get_d(z.z)) << s; // both truncate
        long e1 = 0, e2 = 0;
        EXPECT_EQ(a.Frexp(e1), mpz_get_d_2exp(&e2, z.z)) << s;
        EXPECT_EQ(e1, e2) << s;
        EXPECT_EQ(BigInt(a.ToLong()) == a, a.FitsLong()) << s;
    }
    BigInt x(5);
    EXPECT_FALSE(x.Assign("12a"));
    EXPECT_FALSE(x.Assign("-"));
    EXPECT_FALSE(x.Assign(""));
    EXPECT_EQ(x, 5L);
    EXPECT_TRUE(x.Assign("-000000000000000000000000000004611686018427387904"));
    EXPECT_TRUE(x.IsSmall());
    EXPECT_EQ(x.ToString(), "-4611686018427387904");
    EXPECT_TRUE(x.Assign("999999999999999999")); // 18 digits, read without GMP
    EXPECT_EQ(x.ToString(), "999999999999999999");
    EXPECT_TRUE(x.Assign("-00000000000000000000000000000000000007")); // 38 digits, in 128 bits
    EXPECT_TRUE(x.IsSmall());
    EXPECT_EQ(x, -7L);
}

// The handles of mpz(): reads lend the value, writes come back in canonical
// form, also when the destination is an operand.
TEST(BigInt, GmpHandles) {
    BigInt a(3), big("4611686018427387904");
    mpz_add(a.mpz(), a.mpz(), big.mpz());
    EXPECT_EQ(a.ToString(), "4611686018427387907");
    mpz_sub(a.mpz(), a.mpz(), big.mpz());
    EXPECT_TRUE(a.IsSmall());
    EXPECT_EQ(a, 3L);
    mpz_neg(big.mpz(), big.mpz());
    EXPECT_TRUE(big.IsSmall()); // -2^62 is inline
    const BigInt c("-9223372036854775808");
    EXPECT_EQ(mpz_sgn(c.mpz()), -1);
    EXPECT_EQ(mpz_cmp(c.mpz(), big.mpz()), -1);
}

template <int N> VectBIN<N> Vect(const std::vector<std::string>& s) {
    VectBIN<N> v;
    for (int i = 0; i < N; ++i)
        v[i] = BigInt(s[i]);
    return v;
}

// The kernels that work in 128-bit words, on vectors at the boundary: the
// combination of two rays overflows a word and shrinks back after the gcd.
TEST(BigInt, VectorKernelsAgreeWithGmp) {
    const auto& values = Values();
    std::mt19937 rng(7);
    auto pick = [&] { return values[rng() % values.size()]; };
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<std::string> sx(4), sy(4);
        for (int i = 0; i < 4; ++i) {
            sx[i] = trial % 3 ? std::to_string(int(rng() % 41) - 20) : pick();
            sy[i] = trial % 5 ? std::to_string(int(rng() % 41) - 20) : pick();
        }
        const BigInt a(trial % 2 ? pick() : "3037000499"), b(pick());
        // A common factor, so that the combination is a large multiple of a
        // small vector.
        const BigInt f(trial % 4 ? "1" : "4611686018427387905");
        VectBIN<4> x = Vect<4>(sx), y = Vect<4>(sy);
        for (auto& c : x)
            c *= f;
        for (auto& c : y)
            c *= f;

        BigInt dot;
        ScalarProdBI<4>(x, y, dot);
        Z want;
        for (int i = 0; i < 4; ++i)
            mpz_addmul(want.z, x[i].mpz(), y[i].mpz());
        ExpectValue(dot, want, "ScalarProdBI");

        VectBIN<4> r;
        const bool nonZero = CombinePrimitiveBI<4>(a, x, b, y, r);
        Z t[4], g;
        for (int i = 0; i < 4; ++i) {
            mpz_mul(t[i].z, a.mpz(), x[i].mpz());
            mpz_submul(t[i].z, b.mpz(), y[i].mpz());
            mpz_gcd(g.z, g.z, t[i].z);
        }
        EXPECT_EQ(nonZero, mpz_sgn(g.z) != 0);
        for (int i = 0; i < 4; ++i) {
            if (mpz_sgn(g.z) != 0) mpz_divexact(t[i].z, t[i].z, g.z);
            ExpectValue(r[i], t[i], "CombinePrimitiveBI");
        }
        CombinePrimitiveBI<4>(a, x, b, y, x); // in place, as the engine's first case
        EXPECT_EQ(x, r);
    }
}

// The generalised cross product in each of its ways (machine words, 1 to 4
// limbs, BigInt beyond), against the cofactors computed in GMP: entries at
// the limb boundaries with both signs, and rows of the largest entries each
// way takes, with signs that make every product add up, where a sum one limb
// too short would overflow.
TEST(BigInt, CrossProductAgreesWithGmp) {
    std::vector<std::string> values = {"0",           "1",           "-1",        "2147483647",
                                       "-2147483647", "-2147483648", "2147483648"};
    for (const char* power : {"64", "128", "192", "256"}) {
        // 2^k - 1 (the largest of k / 64 limbs), -2^k + 1 and 2^k (one limb more).
        Z p;
        mpz_ui_pow_ui(p.z, 2, std::stoul(power));
        values.push_back(p.Text());
        mpz_sub_ui(p.z, p.z, 1);
        values.push_back(p.Text());
        mpz_neg(p.z, p.z);
        values.push_back(p.Text());
    }
    for (const auto& v : Values())
        values.push_back(v);

    auto check = [](const VectBIN<4>& x, const VectBIN<4>& y, const VectBIN<4>& z) {
        VectBIN<4> c;
        const bool nonZero = CrossProduct03BI(x, y, z, c);
        bool anyNonZero = false;
        for (int i = 0; i < 4; ++i) {
            // (-1)^i times the minor of x, y, z without column i.
            int col[3], k = 0;
            for (int j = 0; j < 4; ++j)
                if (j != i) col[k++] = j;
            Z want, t;
            for (int a = 0; a < 3; ++a) {
                const int b = (a + 1) % 3, d = (a + 2) % 3;
                mpz_mul(t.z, y[col[b]].mpz(), z[col[d]].mpz());
                mpz_submul(t.z, y[col[d]].mpz(), z[col[b]].mpz());
                mpz_addmul(want.z, x[col[a]].mpz(), t.z);
            }
            if (i % 2) mpz_neg(want.z, want.z);
            ExpectValue(c[i], want,
                        "component " + std::to_string(i) + " of " + x[0].ToString() + " ...");
            anyNonZero |= mpz_sgn(want.z) != 0;
        }
        EXPECT_EQ(nonZero, anyNonZero);
    };

    std::mt19937 rng(11);
    auto pick = [&] { return BigInt(values[rng() % values.size()]); };
    for (int trial = 0; trial < 4000; ++trial) {
        VectBIN<4> x, y, z;
        for (int i = 0; i < 4; ++i) {
            x[i] = trial % 3 ? pick() : BigInt(long(rng() % 7) - 3);
            y[i] = pick();
            z[i] = trial % 5 ? pick() : BigInt(long(rng() % 7) - 3);
        }
        check(x, y, z);
        check(x, x, z); // dependent rows: zero
    }
    // 2^k - 1, the largest of a way, and 2^k, the least of the next.
    for (const char* power : {"31", "64", "128", "192", "256", "320"})
        for (const int less : {1, 0}) {
            Z p;
            mpz_ui_pow_ui(p.z, 2, std::stoul(power));
            mpz_sub_ui(p.z, p.z, less);
            const BigInt m(p.Text()), n = -m;
            check({m, m, m, m}, {m, n, m, n}, {m, m, n, n});
            check({n, m, m, n}, {m, n, n, m}, {m, m, n, n});
            check({m, n, n, n}, {n, m, n, n}, {n, n, m, n});
        }
}

} // namespace

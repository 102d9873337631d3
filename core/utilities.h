#pragma once
// Exact and floating-point helper routines shared by every subsystem. Exact
// routines are templates over the number of components N (4 for R^4, 3 for
// R^3); the 03/02 names are the instances the rest of the system calls.
// Routines read their inputs and write only their result arguments, which
// must be distinct objects from the inputs.

#include "core/types.h"

#include <string>

namespace pc {

// ---- exact vectors -------------------------------------------------------------
// Each routine computes in 128-bit words when every operand is inline (the
// bounds are in the comments) and through BigInt otherwise.
template <int N> bool AllInline(const VectBIN<N>& v) {
    bool small = true;
    for (const auto& x : v)
        small &= x.IsSmall();
    return small;
}

template <int N> void ScalarProdBI(const VectBIN<N>& a, const VectBIN<N>& b, BigInt& r) {
    if (AllInline<N>(a) && AllInline<N>(b)) {
        Int128 s = 0; // N products of magnitude at most 2^124
        for (int i = 0; i < N; ++i)
            s += Int128(a[i].Small()) * b[i].Small();
        r.SetWide(s);
        return;
    }
    Mul(r, a[0], b[0]);
    for (int i = 1; i < N; ++i)
        AddMul(r, a[i], b[i]);
}

// Gcd of the absolute values of the non-zero components, 0 for the zero
// vector. The shortest components come first, the first two as they are
// rather than through a copy, and it stops as soon as the running gcd is 1,
// the usual case.
template <int N> void GcdOfVectBI(const VectBIN<N>& v, BigInt& g) {
    std::array<int, N> order;
    int n = 0;
    for (int i = 0; i < N; ++i) {
        if (v[i].IsZero()) continue;
        int k = n++;
        for (; k > 0 && v[order[k - 1]].LimbCount() > v[i].LimbCount(); --k)
            order[k] = order[k - 1];
        order[k] = i;
    }
    if (n == 0) {
        g = 0;
    } else if (n == 1) {
        Abs(g, v[order[0]]);
    } else {
        Gcd(g, v[order[0]], v[order[1]]);
        for (int k = 2; k < n && g != 1; ++k)
            Gcd(g, g, v[order[k]]);
    }
}

// Makes v primitive keeping its direction; false exactly for the zero vector.
template <int N> bool NormalizeVectBI(VectBIN<N>& v) {
    if (AllInline<N>(v)) {
        uint64_t g = 0;
        for (int i = 0; i < N && g != 1; ++i) {
            const int64_t x = v[i].Small();
            g = GcdOfWords(g, x < 0 ? uint64_t(0) - uint64_t(x) : uint64_t(x));
        }
        if (g == 0) return false;
        if (g != 1)
            for (auto& c : v)
                c.SetWide(c.Small() / static_cast<int64_t>(g)); // g <= 2^62
        return true;
    }
    BigInt g;
    GcdOfVectBI<N>(v, g);
    if (g.IsZero()) return false;
    if (g != 1)
        for (auto& c : v)
            if (!c.IsZero()) DivExact(c, c, g);
    return true;
}

// r = a·x - b·y made primitive (r may be x or y); false when it is zero.
template <int N>
bool CombinePrimitiveBI(const BigInt& a, const VectBIN<N>& x, const BigInt& b, const VectBIN<N>& y,
                        VectBIN<N>& r) {
    if (a.IsSmall() && b.IsSmall() && AllInline<N>(x) && AllInline<N>(y)) {
        Int128 t[N]; // magnitudes at most 2^125
        UInt128 g = 0;
        for (int i = 0; i < N; ++i) {
            t[i] = Int128(a.Small()) * x[i].Small() - Int128(b.Small()) * y[i].Small();
            if (g != 1)
                g = GcdOfWords(g,
                               t[i] < 0 ? -static_cast<UInt128>(t[i]) : static_cast<UInt128>(t[i]));
        }
        if (g == 0) {
            for (auto& c : r)
                c = 0;
            return false;
        }
        for (int i = 0; i < N; ++i)
            r[i].SetWide(g == 1 ? t[i] : t[i] / static_cast<Int128>(g));
        return true;
    }
    if (&r != &x && &r != &y) {
        for (int i = 0; i < N; ++i) {
            Mul(r[i], a, x[i]);
            SubMul(r[i], b, y[i]);
        }
        return NormalizeVectBI<N>(r);
    }
    VectBIN<N> t;
    for (int i = 0; i < N; ++i) {
        Mul(t[i], a, x[i]);
        SubMul(t[i], b, y[i]);
    }
    std::swap(r, t);
    return NormalizeVectBI<N>(r);
}

inline void ScalarProd03BI(const Vect03BI& a, const Vect03BI& b, BigInt& r) {
    ScalarProdBI<4>(a, b, r);
}
inline void ScalarProd02BI(const Vect02BI& a, const Vect02BI& b, BigInt& r) {
    ScalarProdBI<3>(a, b, r);
}
inline void GcdOfVect03BI(const Vect03BI& v, BigInt& g) {
    GcdOfVectBI<4>(v, g);
}
inline void GcdOfVect02BI(const Vect02BI& v, BigInt& g) {
    GcdOfVectBI<3>(v, g);
}
inline bool NormalizeVect03BI(Vect03BI& v) {
    return NormalizeVectBI<4>(v);
}
inline bool NormalizeVect02BI(Vect02BI& v) {
    return NormalizeVectBI<3>(v);
}

// ---- exact matrices ----------------------------------------------------------------
template <int N> void MatVectBI(const MatrixBIN<N>& m, const VectBIN<N>& v, VectBIN<N>& r) {
    for (int i = 0; i < N; ++i)
        ScalarProdBI<N>(m[i], v, r[i]);
}

template <int N> void MatMulBI(MatrixBIN<N>& r, const MatrixBIN<N>& a, const MatrixBIN<N>& b) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            Mul(r[i][j], a[i][0], b[0][j]);
            for (int k = 1; k < N; ++k)
                AddMul(r[i][j], a[i][k], b[k][j]);
        }
}

// Fraction-free adjugate: true when A is nonsingular, then A·adj = adj·A = det·I.
// On false adj is untouched and det has no meaning.
template <int N> bool AdjointBI(const MatrixBIN<N>& a, MatrixBIN<N>& adj, BigInt& det);
extern template bool AdjointBI<4>(const Matrix0303BI&, Matrix0303BI&, BigInt&);
extern template bool AdjointBI<3>(const Matrix0202BI&, Matrix0202BI&, BigInt&);

// The generalised cross product of x, y and z in R^4: c·v = det(v; x; y; z)
// for every v, so c vanishes on the three, and is zero exactly when they are
// dependent. Returns false for zero. Computed in machine words, or in limbs
// on the stack for entries of up to 256 bits, else through BigInt.
bool CrossProduct03BI(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z, Vect03BI& c);

inline void MatVect0303BI(const Matrix0303BI& m, const Vect03BI& v, Vect03BI& r) {
    MatVectBI<4>(m, v, r);
}
inline void MatVect0202BI(const Matrix0202BI& m, const Vect02BI& v, Vect02BI& r) {
    MatVectBI<3>(m, v, r);
}
inline void MatMul0303BI(Matrix0303BI& r, const Matrix0303BI& a, const Matrix0303BI& b) {
    MatMulBI<4>(r, a, b);
}
inline void MatMul0202BI(Matrix0202BI& r, const Matrix0202BI& a, const Matrix0202BI& b) {
    MatMulBI<3>(r, a, b);
}
inline bool Adjoint0303BI(const Matrix0303BI& a, Matrix0303BI& adj, BigInt& det) {
    return AdjointBI<4>(a, adj, det);
}
inline bool Adjoint0202BI(const Matrix0202BI& a, Matrix0202BI& adj, BigInt& det) {
    return AdjointBI<3>(a, adj, det);
}

// Lexicographic order of vectors, components compared as signed integers.
template <int N> bool LexLess(const VectBIN<N>& a, const VectBIN<N>& b) {
    for (int i = 0; i < N; ++i) {
        int c = Compare(a[i], b[i]);
        if (c != 0) return c < 0;
    }
    return false;
}

// ---- text --------------------------------------------------------------------------
// Decimal text of any length, "-" for negative values, nothing else.
std::string BIToString(const BigInt& x);
inline std::string BIToAnsiString(const BigInt& x) {
    return BIToString(x);
}

// ---- incidence sets ------------------------------------------------------------------
void ClearBigSet(BigSet& s, int32_t n); // exactly n div 256 + 1 empty blocks
void IncludeInBigSet(int32_t n, BigSet& s);
// s := the members list[0..count-1] (any order, repeats allowed), with
// ClearBigSet(s, n) before; its storage is sized once to its blocks.
void AssignBigSet(BigSet& s, int32_t n, const int32_t* list, int count);
bool InBigSet(int32_t n, const BigSet& s);
BigSet IntersectBigSets(const BigSet& a, const BigSet& b); // as many blocks as the shorter

// Calls f(n) for every member n of s in increasing order; f returns false to stop.
template <class F> void ForEachInBigSet(const BigSet& s, F f) {
    for (int32_t i = 0; i < s.Stored(); ++i)
        for (int w = 0; w < 4; ++w) {
            uint64_t bits = s.Block(i).w[w];
            const int32_t base = s.BlockNumber(i) * 256 + w * 64;
            while (bits) {
                if (!f(base + __builtin_ctzll(bits))) return;
                bits &= bits - 1;
            }
        }
}

// ---- floating point ---------------------------------------------------------------------
double ScalarProd3(const Vector3& a, const Vector3& b);
double ScalarProd03(const Vector03& a, const Vector03& b);
double ScalarProd3With03(const Vector3& a, const Vector03& b); // a · (b[1], b[2], b[3])
double Norm3(const Vector3& a);
double Distance3(const Vector3& a, const Vector3& b);
double Distance2(const Vector2& a, const Vector2& b);
// Distance from P to the segment AB over components 0..n; true when the foot of
// the perpendicular lies strictly inside the segment (or A and B coincide).
bool DistanceToLine(double& dist, int n, const double* p, const double* a, const double* b);
Matrix22 MatMul22(const Matrix22& a, const Matrix22& b);
Matrix0303 MatMul0303(const Matrix0303& a, const Matrix0303& b);
Vector03 MatVect0303(const Matrix0303& m, const Vector03& v);
bool ProjectToPoint(const Matrix0303& m, const Vector03& v, IntPoint& pt);
bool ProjectAffineToPoint(const Matrix0303& m, const Vector3& p, IntPoint& pt);
bool PointInRect(const IntRect& r, const IntPoint& pt);
uint32_t BlendColor(uint32_t a, uint32_t b, uint8_t pct);
// The integer nearest to x, a half going to the even neighbour.
long Nearest(double x);

// ---- process-wide values ----------------------------------------------------------------
// Logical processors of the machine, at least 1 and at most 64.
int ProcessorCount();

} // namespace pc

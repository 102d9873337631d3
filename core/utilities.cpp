#include "core/utilities.h"

#include "core/failure.h"
#include "core/limb_int.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace pc {

namespace {
BeepHandler beepHandler = nullptr;
} // namespace

void SetBeepHandler(BeepHandler handler) {
    beepHandler = handler;
}
void SystemBeep() {
    if (beepHandler) beepHandler();
}

// Gauss–Jordan on a matrix E of row operations; E·A is never stored, its
// entries are recomputed when needed. Every division is exact (Bareiss), and
// is checked anyway: a failed check beeps and changes nothing else.
template <int N> bool AdjointBI(const MatrixBIN<N>& a, MatrixBIN<N>& adj, BigInt& det) {
    MatrixBIN<N> e;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            e[i][j] = (i == j) ? 1 : 0;
    std::array<int, N> pivCol, pivRow;
    pivCol.fill(-1);
    pivRow.fill(-1);
    BigInt p(1), g, f, t;
    auto entryOfEA = [&](int row, int col, BigInt& out) {
        out = 0;
        for (int l = 0; l < N; ++l)
            AddMul(out, e[row][l], a[l][col]);
    };
    for (int i = 0; i < N; ++i) {
        for (int k = 0; k < N; ++k) {
            if (pivRow[k] >= 0) continue;
            entryOfEA(i, k, g);
            if (g.IsZero()) continue;
            pivCol[i] = k;
            pivRow[k] = i;
            for (int l = 0; l < N; ++l) {
                if (l == i) continue;
                entryOfEA(l, k, f);
                for (int m = 0; m < N; ++m) {
                    Mul(t, g, e[l][m]);
                    SubMul(t, f, e[i][m]);
                    if (Divisible(t, p))
                        DivExact(e[l][m], t, p);
                    else {
                        SystemBeep();
                        TDivQ(e[l][m], t, p);
                    }
                }
            }
            p = g;
            break;
        }
    }
    for (int i = 0; i < N; ++i)
        if (pivCol[i] < 0) return false;

    int inversions = 0;
    for (int i = 0; i < N; ++i)
        for (int k = i + 1; k < N; ++k)
            if (pivCol[k] < pivCol[i]) ++inversions;
    const bool negative = inversions % 2 == 1;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            adj[i][j] = e[pivRow[i]][j];
            if (negative) Neg(adj[i][j], adj[i][j]);
        }
    det = p;
    if (negative) Neg(det, det);

    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k) {
            t = 0;
            for (int l = 0; l < N; ++l)
                AddMul(t, a[i][l], adj[l][k]);
            if (i == k ? t != det : t.Sign() != 0) SystemBeep();
        }
    return true;
}

template bool AdjointBI<4>(const Matrix0303BI&, Matrix0303BI&, BigInt&);
template bool AdjointBI<3>(const Matrix0202BI&, Matrix0202BI&, BigInt&);

namespace {

// The cofactors of the first row of (·; x; y; z): the 2×2 minors of y and z,
// columns 01 02 03 12 13 23, and for each component the three terms
// sign·x[column]·minor, the first of them positive.
constexpr int kMinor[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
struct CofactorTerm {
    int column, minor, sign;
};
constexpr CofactorTerm kTerms[4][3] = {{{1, 5, 1}, {2, 4, -1}, {3, 3, 1}},
                                       {{2, 2, 1}, {0, 5, -1}, {3, 1, -1}},
                                       {{0, 4, 1}, {1, 2, -1}, {3, 0, 1}},
                                       {{1, 1, 1}, {0, 3, -1}, {2, 0, -1}}};

// Entries below 2^31 in magnitude: minors below 2^63, in a machine word, and
// components below 3·2^94, each term one widening product.
bool CrossInWords(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z, Vect03BI& c) {
    constexpr uint64_t kBelow = (uint64_t(1) << 31) - 1;
    int64_t e[3][4];
    const Vect03BI* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        bool fits = true;
        for (int i = 0; i < 4; ++i) {
            const BigInt& v = (*rows[r])[i];
            e[r][i] = v.Small(); // read only where it is small
            fits &= v.IsSmall() && uint64_t(e[r][i]) + kBelow <= 2 * kBelow;
        }
        if (!fits) return false;
    }
    int64_t m[6];
    for (int k = 0; k < 6; ++k) {
        const int i = kMinor[k][0], j = kMinor[k][1];
        m[k] = e[1][i] * e[2][j] - e[1][j] * e[2][i];
    }
    for (int i = 0; i < 4; ++i) {
        Int128 t = 0;
        for (const CofactorTerm& u : kTerms[i]) {
            const Int128 term = Int128(e[0][u.column]) * m[u.minor];
            t += u.sign < 0 ? -term : term;
        }
        c[i].SetWide(t);
    }
    return true;
}

// Entries of at most L limbs (LongestEntry): minors below 2^(128L+1), in
// 2L+1 limbs with their sign; components below 6·2^(192L), in 3L+1.
template <int L>
void CrossInLimbs(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z, Vect03BI& c) {
    LimbInt<L> lx[4], ly[4], lz[4];
    for (int i = 0; i < 4; ++i) {
        ToLimbs(x[i], lx[i]);
        ToLimbs(y[i], ly[i]);
        ToLimbs(z[i], lz[i]);
    }
    LimbInt<2 * L + 1> m[6];
    for (int k = 0; k < 6; ++k) {
        const int i = kMinor[k][0], j = kMinor[k][1];
        LimbSum<2 * L + 1> s;
        AddProduct(s, ly[i], lz[j]);
        AddProduct(s, ly[j], lz[i], true);
        m[k] = MagnitudeOf(s);
    }
    for (int i = 0; i < 4; ++i) {
        LimbSum<3 * L + 1> s;
        for (const CofactorTerm& u : kTerms[i])
            AddProduct(s, lx[u.column], m[u.minor], u.sign < 0);
        FromLimbs(MagnitudeOf(s), c[i]);
    }
}

void CrossInBigInts(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z, Vect03BI& c) {
    std::array<BigInt, 6> m;
    for (int k = 0; k < 6; ++k) {
        const int i = kMinor[k][0], j = kMinor[k][1];
        Mul(m[k], y[i], z[j]);
        SubMul(m[k], y[j], z[i]);
    }
    for (int i = 0; i < 4; ++i) {
        c[i] = 0;
        for (const CofactorTerm& u : kTerms[i])
            u.sign > 0 ? AddMul(c[i], x[u.column], m[u.minor])
                       : SubMul(c[i], x[u.column], m[u.minor]);
    }
}

// The number of limbs of the longest entry.
int LongestEntry(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z) {
    int n = 1;
    for (const Vect03BI* v : {&x, &y, &z})
        for (const BigInt& e : *v)
            n = std::max(n, e.LimbCount());
    return n;
}

} // namespace

bool CrossProduct03BI(const Vect03BI& x, const Vect03BI& y, const Vect03BI& z, Vect03BI& c) {
    if (!CrossInWords(x, y, z, c)) {
        switch (LongestEntry(x, y, z)) {
        case 1:
            CrossInLimbs<1>(x, y, z, c);
            break;
        case 2:
            CrossInLimbs<2>(x, y, z, c);
            break;
        case 3:
            CrossInLimbs<3>(x, y, z, c);
            break;
        case 4:
            CrossInLimbs<4>(x, y, z, c);
            break;
        default:
            CrossInBigInts(x, y, z, c);
        }
    }
    return std::any_of(c.begin(), c.end(), [](const BigInt& v) { return !v.IsZero(); });
}

std::string BIToString(const BigInt& x) {
    return x.ToString();
}

BigSet::BigSet(const BigSet& o) : blockCount(o.blockCount) {
    if (o.Stored() == 0) return;
    Reallocate(o.Stored());
    store_->size = o.Stored();
    std::copy(o.Blocks(), o.Blocks() + o.Stored(), Blocks());
    std::copy(o.Numbers(), o.Numbers() + o.Stored(), Numbers());
}

BigSet& BigSet::operator=(const BigSet& o) {
    if (this != &o) *this = BigSet(o);
    return *this;
}

BigSet& BigSet::operator=(BigSet&& o) noexcept {
    std::swap(blockCount, o.blockCount);
    std::swap(store_, o.store_);
    return *this;
}

BigSet::~BigSet() {
    ::operator delete(store_);
}

void BigSet::Reallocate(int32_t capacity) {
    const std::size_t bytes =
        sizeof(Store) + static_cast<std::size_t>(capacity) * (sizeof(ByteSet) + sizeof(int32_t));
    Store* fresh = static_cast<Store*>(::operator new(bytes));
    fresh->size = Stored();
    fresh->capacity = capacity;
    if (store_) {
        // The blocks start at the same place; the numbers follow the room.
        std::copy(Blocks(), Blocks() + store_->size, reinterpret_cast<ByteSet*>(fresh + 1));
        std::copy(Numbers(), Numbers() + store_->size,
                  reinterpret_cast<int32_t*>(reinterpret_cast<ByteSet*>(fresh + 1) + capacity));
        ::operator delete(store_);
    }
    store_ = fresh;
}

void BigSet::Reserve(int32_t blocks) {
    if (blocks > (store_ ? store_->capacity : 0)) Reallocate(blocks);
}

void BigSet::InsertBlock(int32_t i, int32_t number) {
    const int32_t size = Stored();
    if (!store_ || size == store_->capacity) Reallocate(size > 0 ? 2 * size : 1);
    std::copy_backward(Blocks() + i, Blocks() + size, Blocks() + size + 1);
    std::copy_backward(Numbers() + i, Numbers() + size, Numbers() + size + 1);
    Blocks()[i] = ByteSet{};
    Numbers()[i] = number;
    store_->size = size + 1;
}

void ClearBigSet(BigSet& s, int32_t n) {
    s.blockCount = n / 256 + 1;
    s.DropBlocks();
}

namespace {

// The first stored block whose number is not below `block`.
int32_t LowerBlock(const BigSet& s, int32_t block) {
    int32_t lo = 0, hi = s.Stored();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (s.BlockNumber(mid) < block)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

void IncludeInBigSet(int32_t n, BigSet& s) {
    const int32_t block = n / 256;
    if (block >= s.blockCount) s.blockCount = block + 1;
    // Members usually arrive in increasing order: look at the end first.
    const int32_t size = s.Stored();
    const int32_t i = size == 0 || s.BlockNumber(size - 1) < block ? size : LowerBlock(s, block);
    if (i == size || s.BlockNumber(i) != block) s.InsertBlock(i, block);
    s.Block(i).w[(n % 256) / 64] |= uint64_t{1} << (n % 64);
}

void AssignBigSet(BigSet& s, int32_t n, const int32_t* list, int count) {
    ClearBigSet(s, n);
    thread_local std::vector<int32_t> blocks;
    blocks.clear();
    for (int i = 0; i < count; ++i)
        blocks.push_back(list[i] / 256);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    s.Reserve(static_cast<int32_t>(blocks.size()));
    for (int i = 0; i < count; ++i)
        IncludeInBigSet(list[i], s);
}

bool InBigSet(int32_t n, const BigSet& s) {
    if (n < 0) return false;
    const int32_t block = n / 256;
    const int32_t i = LowerBlock(s, block);
    if (i == s.Stored() || s.BlockNumber(i) != block) return false;
    const ByteSet& b = s.Block(i);
    return (b.w[(n % 256) / 64] >> (n % 64)) & 1u;
}

BigSet IntersectBigSets(const BigSet& a, const BigSet& b) {
    BigSet r;
    r.blockCount = std::min(a.blockCount, b.blockCount);
    int32_t i = 0, k = 0;
    while (i < a.Stored() && k < b.Stored()) {
        if (a.BlockNumber(i) < b.BlockNumber(k)) {
            ++i;
        } else if (b.BlockNumber(k) < a.BlockNumber(i)) {
            ++k;
        } else {
            ByteSet x;
            bool any = false;
            for (int w = 0; w < 4; ++w) {
                x.w[w] = a.Block(i).w[w] & b.Block(k).w[w];
                any |= x.w[w] != 0;
            }
            if (any) {
                r.InsertBlock(r.Stored(), a.BlockNumber(i));
                r.Block(r.Stored() - 1) = x;
            }
            ++i;
            ++k;
        }
    }
    return r;
}

double ScalarProd3(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double ScalarProd03(const Vector03& a, const Vector03& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
double ScalarProd3With03(const Vector3& a, const Vector03& b) {
    return a[0] * b[1] + a[1] * b[2] + a[2] * b[3];
}
double Norm3(const Vector3& a) {
    return std::sqrt(ScalarProd3(a, a));
}
double Distance3(const Vector3& a, const Vector3& b) {
    return Norm3({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
}
double Distance2(const Vector2& a, const Vector2& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

bool DistanceToLine(double& dist, int n, const double* p, const double* a, const double* b) {
    double d2 = 0, s = 0, pb = 0;
    for (int i = 0; i <= n; ++i) {
        const double pa = p[i] - a[i], ba = b[i] - a[i];
        d2 += pa * pa;
        s += ba * ba;
        pb += pa * ba;
    }
    if (s < 1e-25) {
        dist = std::sqrt(d2);
        return true;
    }
    const double t = pb / s;
    // The absolute value guards against a tiny negative rounding error.
    dist = std::sqrt(std::fabs(d2 - pb * pb / s));
    return t > 0 && t < 1;
}

Matrix22 MatMul22(const Matrix22& a, const Matrix22& b) {
    Matrix22 r{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
    return r;
}

Matrix0303 MatMul0303(const Matrix0303& a, const Matrix0303& b) {
    Matrix0303 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

Vector03 MatVect0303(const Matrix0303& m, const Vector03& v) {
    Vector03 r{};
    for (int i = 0; i < 4; ++i)
        r[i] = ScalarProd03(m[i], v);
    return r;
}

long Nearest(double x) {
    return std::lrint(x);
} // default rounding: half to even

namespace {
// A pixel coordinate; far-away or undefined points are kept in range so that a
// degenerate projection cannot overflow the integer conversion.
int PixelOf(double x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<int>(Nearest(std::clamp(x, -1e9, 1e9)));
}
} // namespace

bool ProjectToPoint(const Matrix0303& m, const Vector03& v, IntPoint& pt) {
    const Vector03 r = MatVect0303(m, v);
    if (!(r[3] > 0)) return false;
    pt = {PixelOf(r[1] / r[3]), PixelOf(r[2] / r[3])};
    return true;
}

bool ProjectAffineToPoint(const Matrix0303& m, const Vector3& p, IntPoint& pt) {
    const Vector03 r = MatVect0303(m, {1, p[0], p[1], p[2]});
    pt = {PixelOf(r[1] / r[3]), PixelOf(r[2] / r[3])}; // meaningful only when true
    return std::fabs(r[3]) > 1e-12;
}

bool PointInRect(const IntRect& r, const IntPoint& pt) {
    return r.left <= pt.x && pt.x < r.right && r.top <= pt.y && pt.y < r.bottom;
}

uint32_t BlendColor(uint32_t a, uint32_t b, uint8_t pct) {
    const double t = pct / 100.0;
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ac = (a >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
        const long c = std::clamp(Nearest(bc + t * (ac - bc)), 0L, 255L);
        result |= static_cast<uint32_t>(c) << shift;
    }
    return result;
}

int ProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 64u));
}

} // namespace pc

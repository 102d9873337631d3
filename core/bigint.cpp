#include "core/bigint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

namespace pc {

namespace {

// GMP integers of the thread: results are computed in one and then stored;
// the others back the handles of mpz() while a caller writes through them.
// They keep their digits from one use to the next.
struct Pool {
    static constexpr int kSize = 8;
    mpz_t scratch;
    mpz_t spare[kSize];
    mpz_ptr free[kSize];
    int freeCount = kSize;
    Pool() {
        mpz_init(scratch);
        for (int i = 0; i < kSize; ++i) {
            mpz_init(spare[i]);
            free[i] = spare[i];
        }
    }
    ~Pool() {
        mpz_clear(scratch);
        for (auto& z : spare)
            mpz_clear(z);
    }
};
Pool& ThreadPool() {
    thread_local Pool pool;
    return pool;
}
mpz_ptr Scratch() {
    return ThreadPool().scratch;
}

uint64_t Magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}

// u truncated to its 53 leading bits, and the number of its bits.
uint64_t Truncated53(uint64_t u, int& bits) {
    bits = 64 - __builtin_clzll(u);
    if (bits > 53) u &= ~((uint64_t{1} << (bits - 53)) - 1);
    return u;
}

// The value of at most one limb as an inline value, when it is one.
bool InlineValue(int size, const mp_limb_t* d, int64_t& v) {
    if (size == 0) {
        v = 0;
        return true;
    }
    if (size > 1 || size < -1) return false;
    const uint64_t limb = d[0];
    if (size > 0 ? limb > uint64_t(BigInt::kInlineMax) : limb > uint64_t(BigInt::kInlineMax) + 1)
        return false;
    v = size > 0 ? int64_t(limb) : int64_t(uint64_t(0) - limb);
    return true;
}

} // namespace

// ---- blocks -------------------------------------------------------------------------

// Room for `limbs` limbs, with the old ones kept only if they fit.
mp_limb_t* BigInt::Room(int limbs) {
    if (!IsSmall()) {
        if (Hdr()->alloc >= limbs) return Limbs(Hdr());
        FreeBig();
    }
    void* (*allocate)(std::size_t);
    mp_get_memory_functions(&allocate, nullptr, nullptr);
    auto* h = static_cast<Header*>(allocate(sizeof(Header) + sizeof(mp_limb_t) * limbs));
    if (h == nullptr) throw std::bad_alloc();
    h->alloc = limbs;
    h->size = 0;
    w_ = reinterpret_cast<int64_t>(h) + 1;
    return Limbs(h);
}

void BigInt::FreeBig() {
    void (*release)(void*, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    Header* h = Hdr();
    release(h, sizeof(Header) + sizeof(mp_limb_t) * h->alloc);
    w_ = 0;
}

void BigInt::Store(mpz_srcptr z) {
    SetLimbs(z->_mp_d, z->_mp_size);
}

void BigInt::SetLimbs(const mp_limb_t* d, int size) {
    int64_t v;
    if (InlineValue(size, d, v)) {
        if (!IsSmall()) FreeBig();
        w_ = Tag(v);
        return;
    }
    const int n = size < 0 ? -size : size;
    std::memcpy(Room(n), d, sizeof(mp_limb_t) * n);
    Hdr()->size = size;
}

// Stores a result from the per-thread scratch integer, which gives back the
// digits of a huge result rather than keep them for the rest of the thread.
void BigInt::StoreScratch(mpz_ptr z) {
    Store(z);
    if (z->_mp_alloc > 256) {
        mpz_clear(z);
        mpz_init(z);
    }
}

mpz_ptr BigInt::AcquireMpz(mpz_srcptr value) {
    Pool& pool = ThreadPool();
    mpz_ptr z;
    if (pool.freeCount > 0) {
        z = pool.free[--pool.freeCount];
    } else {
        void* (*allocate)(std::size_t);
        mp_get_memory_functions(&allocate, nullptr, nullptr);
        z = static_cast<mpz_ptr>(allocate(sizeof(__mpz_struct)));
        if (z == nullptr) throw std::bad_alloc();
        mpz_init(z);
    }
    mpz_set(z, value);
    return z;
}

// The handles' GMP integers keep their digits, like the GMP integer a value
// used to be, so a caller writing large numbers in a loop reuses them.
void BigInt::StoreAndRelease(mpz_ptr z) {
    Store(z);
    Pool& pool = ThreadPool();
    // Each spare is an array of one: no pointer arithmetic across them, and
    // std::less orders pointers that need not point into one object.
    const std::less<mpz_srcptr> before;
    if (!before(z, pool.spare[0]) && !before(pool.spare[Pool::kSize - 1], z)) {
        pool.free[pool.freeCount++] = z;
        return;
    }
    void (*release)(void*, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    mpz_clear(z);
    release(z, sizeof(__mpz_struct));
}

void BigInt::SetWideSlow(Int128 x) {
    if (x >= kInlineMin && x <= kInlineMax) {
        if (!IsSmall()) FreeBig();
        w_ = Tag(static_cast<int64_t>(x));
        return;
    }
    const UInt128 u = x < 0 ? -static_cast<UInt128>(x) : x;
    const mp_limb_t high = static_cast<mp_limb_t>(u >> 64);
    const int n = high != 0 ? 2 : 1;
    mp_limb_t* d = Room(n);
    d[0] = static_cast<mp_limb_t>(u);
    if (n == 2) d[1] = high;
    Hdr()->size = x < 0 ? -n : n;
}

void BigInt::AssignSlow(const BigInt& o) {
    if (o.IsSmall()) {
        FreeBig();
        w_ = o.w_;
        return;
    }
    const Header* h = o.Hdr();
    const int size = h->size;
    const int n = size < 0 ? -size : size;
    std::memcpy(Room(n), Limbs(h), sizeof(mp_limb_t) * n);
    Hdr()->size = size;
}

// ---- text and floating point ---------------------------------------------------------

bool BigInt::AssignDecimal(const char* text, std::size_t len) {
    const bool negative = len > 0 && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (first == len) return false;
    if (len - first <= 38) {
        // Below 10^38 < 2^127: a 128-bit word, without GMP, put together from
        // runs of at most 19 digits read in a machine word; the digits are
        // checked as they are read, and the value assigned only after.
        UInt128 v = 0;
        for (std::size_t k = first; k < len;) {
            const std::size_t stop = std::min(len, k + 19);
            uint64_t run = 0, scale = 1;
            for (; k < stop; ++k) {
                const unsigned digit = static_cast<unsigned char>(text[k]) - unsigned('0');
                if (digit > 9) return false;
                run = run * 10 + digit;
                scale *= 10;
            }
            v = v * scale + run;
        }
        SetWide(negative ? -static_cast<Int128>(v) : static_cast<Int128>(v));
        return true;
    }
    for (std::size_t k = first; k < len; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    mpz_ptr s = Scratch();
    mpz_set_str(s, std::string(text, len).c_str(), 10);
    StoreScratch(s);
    return true;
}

std::string BigInt::ToString() const {
    if (IsSmall()) return std::to_string(Small());
    const MpzView z(*this);
    // mpz_sizeinbase may overestimate by one; size the buffer for the sign and
    // the terminating NUL and trim afterwards, so any length is produced in full.
    std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, z);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}

std::size_t BigInt::TextRoom() const {
    // Small: the sign and 19 digits. Wide: mpz_sizeinbase may overestimate
    // by one; the sign and mpz_get_str's terminating NUL.
    return IsSmall() ? 20 : mpz_sizeinbase(mpz(), 10) + 2;
}

std::size_t BigInt::WriteText(char* to) const {
    if (IsSmall()) return static_cast<std::size_t>(std::to_chars(to, to + 20, Small()).ptr - to);
    mpz_get_str(to, 10, mpz());
    return std::strlen(to);
}

double BigInt::ToDouble() const {
    if (!IsSmall()) return mpz_get_d(mpz());
    const int64_t v = Small();
    if (v == 0) return 0;
    int bits = 0;
    const double d = static_cast<double>(Truncated53(Magnitude(v), bits));
    return v < 0 ? -d : d;
}

// The leading 53 bits read from the top limbs, as mpz_get_d_2exp truncates
// them, without the call: the engine takes it for every component of every
// new ray and constraint.
double BigInt::Frexp(long& exp) const {
    uint64_t top;
    bool negative;
    if (IsSmall()) {
        const int64_t v = Small();
        if (v == 0) {
            exp = 0;
            return 0;
        }
        const int zeros = __builtin_clzll(Magnitude(v));
        top = Magnitude(v) << zeros;
        exp = 64 - zeros;
        negative = v < 0;
    } else {
        const Header* h = Hdr();
        const int n = h->size < 0 ? -h->size : h->size;
        const mp_limb_t* d = Limbs(h);
        const int zeros = __builtin_clzll(d[n - 1]);
        top = d[n - 1] << zeros;
        if (zeros > 0 && n > 1) top |= d[n - 2] >> (64 - zeros);
        exp = 64L * n - zeros;
        negative = h->size < 0;
    }
    const double m = static_cast<double>(top >> 11) * 0x1p-53; // exact: 53 bits, scaled by 2^-53
    return negative ? -m : m;
}

// ---- arithmetic ------------------------------------------------------------------------

void BigInt::AddSlow(BigInt& r, const BigInt& o, bool subtract) {
    if (r.IsSmall() && o.IsSmall()) {
        r.SetWide(subtract ? Int128(r.Small()) - o.Small() : Int128(r.Small()) + o.Small());
        return;
    }
    const MpzView vr(r), vo(o);
    mpz_ptr s = Scratch();
    subtract ? mpz_sub(s, vr, vo) : mpz_add(s, vr, vo);
    r.StoreScratch(s);
}

int BigInt::CompareSlow(const BigInt& a, const BigInt& b) {
    // A block value lies outside the inline range, beyond every inline value.
    if (a.IsSmall()) return -b.Sign();
    if (b.IsSmall()) return a.Sign();
    const int c = mpz_cmp(a.mpz(), b.mpz());
    return (c > 0) - (c < 0);
}

// mode 0: r = a·b; 1: r += a·b; -1: r -= a·b.
void BigInt::MulAddSlow(BigInt& r, const BigInt& a, const BigInt& b, int mode) {
    if (a.IsSmall() && b.IsSmall()) {
        const Int128 p = Int128(a.Small()) * b.Small();
        if (mode == 0) {
            r.SetWide(p);
            return;
        }
        if (r.IsSmall()) {
            r.SetWide(mode > 0 ? r.Small() + p : r.Small() - p);
            return;
        }
    }
    const MpzView va(a), vb(b), vr(r);
    mpz_ptr s = Scratch();
    mpz_mul(s, va, vb);
    if (mode > 0)
        mpz_add(s, vr, s);
    else if (mode < 0)
        mpz_sub(s, vr, s);
    r.StoreScratch(s);
}

void BigInt::NegAbsSlow(BigInt& r, const BigInt& a, bool abs) {
    if (&r == &a && !a.IsSmall()) {
        // In place the sign is all that changes, unless 2^62 turns into
        // -2^62, which is inline.
        Header* h = r.Hdr();
        const int size = abs && h->size > 0 ? h->size : -h->size;
        if (size != -1 || Limbs(h)[0] != uint64_t(1) << 62) {
            h->size = size;
            return;
        }
    }
    if (a.IsSmall()) {
        const Int128 v = a.Small();
        r.SetWide(abs && v >= 0 ? v : -v);
        return;
    }
    const MpzView va(a);
    mpz_ptr s = Scratch();
    abs ? mpz_abs(s, va) : mpz_neg(s, va); // -2^62 is inline, 2^62 is not
    r.StoreScratch(s);
}

void DivExact(BigInt& r, const BigInt& a, const BigInt& d) {
    if (a.IsSmall() && d.IsSmall()) {
        r.SetWide(a.Small() / d.Small()); // only -2^62 / -1 leaves the range
        return;
    }
    const BigInt::MpzView va(a), vd(d);
    mpz_ptr s = Scratch();
    mpz_divexact(s, va, vd);
    r.StoreScratch(s);
}

void TDivQ(BigInt& r, const BigInt& a, const BigInt& d) {
    if (a.IsSmall() && d.IsSmall()) {
        r.SetWide(a.Small() / d.Small());
        return;
    }
    const BigInt::MpzView va(a), vd(d);
    mpz_ptr s = Scratch();
    mpz_tdiv_q(s, va, vd);
    r.StoreScratch(s);
}

bool Divisible(const BigInt& a, const BigInt& d) {
    if (a.IsSmall() && d.IsSmall()) return d.IsZero() ? a.IsZero() : a.Small() % d.Small() == 0;
    return mpz_divisible_p(a.mpz(), d.mpz()) != 0;
}

void Gcd(BigInt& r, const BigInt& a, const BigInt& b) {
    if (a.IsSmall() && b.IsSmall()) {
        r.SetWide(GcdOfWords(Magnitude(a.Small()), Magnitude(b.Small())));
        return;
    }
    const BigInt::MpzView va(a), vb(b);
    mpz_ptr s = Scratch();
    mpz_gcd(s, va, vb);
    r.StoreScratch(s);
}

void Lcm(BigInt& r, const BigInt& a, const BigInt& b) {
    if (a.IsSmall() && b.IsSmall()) {
        const uint64_t x = Magnitude(a.Small()), y = Magnitude(b.Small());
        const uint64_t g = GcdOfWords(x, y);
        r.SetWide(g == 0 ? 0 : static_cast<Int128>(x / g) * y);
        return;
    }
    const BigInt::MpzView va(a), vb(b);
    mpz_ptr s = Scratch();
    mpz_lcm(s, va, vb);
    r.StoreScratch(s);
}

} // namespace pc

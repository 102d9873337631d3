#pragma once
// The one exact integer type of Polycone, in one machine word.
//
// A value v with -2^62 <= v < 2^62 is kept inline as the word 2v (low bit 0):
// no allocation and no GMP call. Any other value is a block of GMP limbs
// after a small header (allocated size, signed used size), allocated through
// GMP's memory functions, so that a process-wide allocation-failure handler
// sees every allocation; the word then holds the block's address with the low
// bit set. The form is canonical: a value in the inline range is always
// inline, so two inline words are equal exactly when the values are, and an
// inline and a block value never are. A block is lent to GMP as a read-only
// integer; results are computed in a per-thread GMP integer and copied into
// the block, which is cheaper than a GMP integer per value (one allocation
// instead of two, 8 bytes of header instead of 16 plus a pointer).
//
// Chosen over FLINT's fmpz (the same idea with a GMP integer per large value)
// by measurement, see bench/RESULTS.md: as fast, fewer instructions on small
// numbers, 14 % less memory on 60-digit ones, no second library behind the
// installed headers, and no allocation outside GMP's memory functions.
//
// Inline arithmetic checks overflow exactly: sums and products of the tagged
// words with the compiler's checked builtins (2a + 2b = 2(a + b) and
// a·2b = 2ab overflow a word exactly when the result leaves the inline range),
// fused operations in 128-bit intermediates. Everything else goes through GMP.

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

static_assert(GMP_LIMB_BITS == 64 && GMP_NAIL_BITS == 0, "BigInt lends a value as one GMP limb");

namespace pc {

// 128-bit words for exact intermediates (a GCC and Clang extension).
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

class BigInt {
  public:
    static constexpr int64_t kInlineMax = (int64_t{1} << 62) - 1;
    static constexpr int64_t kInlineMin = -(int64_t{1} << 62);

    BigInt() noexcept = default;
    BigInt(long x) {
        if (x >= kInlineMin && x <= kInlineMax)
            w_ = Tag(x);
        else
            SetWideSlow(x);
    }
    BigInt(const BigInt& o) {
        if (o.IsSmall())
            w_ = o.w_;
        else
            AssignSlow(o);
    }
    BigInt(BigInt&& o) noexcept : w_(o.w_) { o.w_ = 0; }
    explicit BigInt(const std::string& decimal) { Assign(decimal); }
    ~BigInt() {
        if (!IsSmall()) FreeBig();
    }

    BigInt& operator=(const BigInt& o) {
        if (IsSmall() && o.IsSmall())
            w_ = o.w_;
        else if (this != &o)
            AssignSlow(o);
        return *this;
    }
    BigInt& operator=(BigInt&& o) noexcept {
        std::swap(w_, o.w_);
        return *this;
    }
    BigInt& operator=(long x) {
        SetWide(x);
        return *this;
    }

    // Decimal digits with an optional leading minus; returns false (value
    // unchanged) when the text is not such a number.
    bool Assign(const std::string& decimal) {
        return AssignDecimal(decimal.data(), decimal.size());
    }
    // The same on len characters, not necessarily terminated; numbers of up
    // to 38 digits never reach GMP.
    bool AssignDecimal(const char* text, std::size_t len);

    // ---- GMP's view ------------------------------------------------------------------
    // For code that calls GMP's C API: x.mpz() converts to mpz_srcptr for
    // reading (lent without copy or allocation) and, on a non-const x, to
    // mpz_ptr for writing (a per-thread GMP integer holding the value). The
    // handle lives until the end of the full expression, when a written value
    // is stored back in canonical form: keep the handle (auto z = x.mpz()),
    // never the pointer it converts to, to use the value longer.
    class MpzView {
      public:
        explicit MpzView(const BigInt& b) {
            if (b.IsSmall()) {
                const int64_t v = b.Small();
                limb_ = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
                z_._mp_alloc = 1;
                z_._mp_size = v < 0 ? -1 : v > 0;
                z_._mp_d = &limb_;
            } else {
                const Header* h = b.Hdr();
                z_._mp_alloc = h->alloc;
                z_._mp_size = h->size;
                z_._mp_d = Limbs(h);
            }
        }
        MpzView(const MpzView&) = delete;
        MpzView& operator=(const MpzView&) = delete;
        operator mpz_srcptr() const { return &z_; }
        mpz_srcptr operator->() const { return &z_; }

      private:
        __mpz_struct z_;
        mp_limb_t limb_;
    };
    class MpzHandle : public MpzView {
      public:
        explicit MpzHandle(BigInt& b) : MpzView(b), b_(b) {}
        ~MpzHandle() {
            if (own_) b_.StoreAndRelease(own_);
        }
        // Both non-const, so that a read picks the exact match.
        operator mpz_srcptr() { return MpzView::operator mpz_srcptr(); }
        operator mpz_ptr() {
            if (!own_) own_ = AcquireMpz(MpzView::operator mpz_srcptr());
            return own_;
        }

      private:
        BigInt& b_;
        mpz_ptr own_ = nullptr; // the value being written, stored back at the end
    };
    MpzHandle mpz() { return MpzHandle(*this); }
    MpzView mpz() const { return MpzView(*this); }

    // ---- the inline form, for fused kernels ------------------------------------------
    bool IsSmall() const { return (w_ & 1) == 0; }
    int64_t Small() const { return w_ >> 1; } // only when IsSmall()
    void SetWide(Int128 x) {
        if (IsSmall() && x >= kInlineMin && x <= kInlineMax)
            w_ = Tag(static_cast<int64_t>(x));
        else
            SetWideSlow(x);
    }
    // The value of the limbs d[0..|size|-1], negative for size < 0, as GMP
    // keeps a number (the top limb non-zero), for kernels that compute in
    // limbs of their own; d must not be this value's own limbs.
    void SetLimbs(const mp_limb_t* d, int size);

    // ---- queries ---------------------------------------------------------------------
    int Sign() const {
        if (IsSmall()) return (w_ > 0) - (w_ < 0);
        return Hdr()->size > 0 ? 1 : -1;
    }
    bool IsZero() const { return w_ == 0; }
    // Asks for the block's cache line ahead of a write that will read its header.
    void Prefetch() const {
        if (!IsSmall()) __builtin_prefetch(Hdr(), 1);
    }
    int LimbCount() const { // of the magnitude; 1 for an inline value
        return IsSmall() ? 1 : Hdr()->size < 0 ? -Hdr()->size : Hdr()->size;
    }
    bool FitsLong() const { return IsSmall() || mpz_fits_slong_p(mpz()) != 0; }
    long ToLong() const { return IsSmall() ? Small() : mpz_get_si(mpz()); }
    double ToDouble() const; // truncated, as mpz_get_d
    // d with 0.5 <= |d| < 1 and d·2^exp the value truncated to 53 bits, as
    // mpz_get_d_2exp (0 and exp 0 for zero).
    double Frexp(long& exp) const;
    std::string ToString() const;
    // The text of ToString() written to `to`, which has TextRoom() bytes
    // (a little more than the text); returns its length.
    std::size_t TextRoom() const;
    std::size_t WriteText(char* to) const;

    void Swap(BigInt& o) noexcept { std::swap(w_, o.w_); }

    // ---- arithmetic --------------------------------------------------------------------
    BigInt& operator+=(const BigInt& o) {
        int64_t r;
        if (IsSmall() && o.IsSmall() && !__builtin_add_overflow(w_, o.w_, &r))
            w_ = r;
        else
            AddSlow(*this, o, false);
        return *this;
    }
    BigInt& operator-=(const BigInt& o) {
        int64_t r;
        if (IsSmall() && o.IsSmall() && !__builtin_sub_overflow(w_, o.w_, &r))
            w_ = r;
        else
            AddSlow(*this, o, true);
        return *this;
    }
    BigInt& operator*=(const BigInt& o);
    friend BigInt operator+(const BigInt& a, const BigInt& b) {
        BigInt r(a);
        r += b;
        return r;
    }
    friend BigInt operator-(const BigInt& a, const BigInt& b) {
        BigInt r(a);
        r -= b;
        return r;
    }
    friend BigInt operator*(const BigInt& a, const BigInt& b);
    BigInt operator-() const;

    friend int Compare(const BigInt& a, const BigInt& b) {
        if (a.IsSmall() && b.IsSmall()) return (a.w_ > b.w_) - (a.w_ < b.w_);
        return CompareSlow(a, b);
    }
    friend bool operator==(const BigInt& a, const BigInt& b) {
        if (a.IsSmall() || b.IsSmall()) return a.w_ == b.w_;
        return CompareSlow(a, b) == 0;
    }
    friend bool operator!=(const BigInt& a, const BigInt& b) { return !(a == b); }
    friend bool operator<(const BigInt& a, const BigInt& b) { return Compare(a, b) < 0; }
    friend bool operator==(const BigInt& a, long b) {
        if (a.IsSmall()) return a.Small() == b;
        return mpz_cmp_si(a.mpz(), b) == 0;
    }
    friend bool operator!=(const BigInt& a, long b) { return !(a == b); }

    // GMP's operations of the same names; r may be any of the operands.
    friend void Mul(BigInt& r, const BigInt& a, const BigInt& b);
    friend void AddMul(BigInt& r, const BigInt& a, const BigInt& b); // r += a·b
    friend void SubMul(BigInt& r, const BigInt& a, const BigInt& b); // r -= a·b
    friend void Neg(BigInt& r, const BigInt& a);
    friend void Abs(BigInt& r, const BigInt& a);
    friend void DivExact(BigInt& r, const BigInt& a, const BigInt& d); // d divides a, d != 0
    friend void TDivQ(BigInt& r, const BigInt& a, const BigInt& d);    // rounded towards 0
    friend bool Divisible(const BigInt& a, const BigInt& d);           // 0 divides only 0
    friend void Gcd(BigInt& r, const BigInt& a, const BigInt& b);      // non-negative
    friend void Lcm(BigInt& r, const BigInt& a, const BigInt& b);      // non-negative

  private:
    struct Header {
        int32_t alloc; // limbs the block has room for
        int32_t size;  // limbs used, negative for a negative value
    };
    static mp_limb_t* Limbs(const Header* h) {
        return reinterpret_cast<mp_limb_t*>(const_cast<Header*>(h) + 1);
    }
    static int64_t Tag(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) << 1); }
    Header* Hdr() const { return reinterpret_cast<Header*>(w_ - 1); }

    static mpz_ptr AcquireMpz(mpz_srcptr value);
    void StoreAndRelease(mpz_ptr z);
    void Store(mpz_srcptr z);
    void StoreScratch(mpz_ptr z);
    mp_limb_t* Room(int limbs);
    void FreeBig();
    void SetWideSlow(Int128 x);
    void AssignSlow(const BigInt& o);
    static void AddSlow(BigInt& r, const BigInt& o, bool subtract);
    static int CompareSlow(const BigInt& a, const BigInt& b);
    static void MulAddSlow(BigInt& r, const BigInt& a, const BigInt& b, int mode);
    static void NegAbsSlow(BigInt& r, const BigInt& a, bool abs);

    int64_t w_ = 0; // 2v, or the address of a block plus 1
};

inline BigInt& BigInt::operator*=(const BigInt& o) {
    Mul(*this, *this, o);
    return *this;
}

inline BigInt operator*(const BigInt& a, const BigInt& b) {
    BigInt r;
    Mul(r, a, b);
    return r;
}

inline BigInt BigInt::operator-() const {
    BigInt r;
    Neg(r, *this);
    return r;
}

inline void Mul(BigInt& r, const BigInt& a, const BigInt& b) {
    int64_t w;
    if (a.IsSmall() && b.IsSmall() && r.IsSmall() && !__builtin_mul_overflow(a.Small(), b.w_, &w))
        r.w_ = w;
    else
        BigInt::MulAddSlow(r, a, b, 0);
}

inline void AddMul(BigInt& r, const BigInt& a, const BigInt& b) {
    if (a.IsSmall() && b.IsSmall() && r.IsSmall())
        r.SetWide(Int128(r.Small()) + Int128(a.Small()) * b.Small());
    else
        BigInt::MulAddSlow(r, a, b, 1);
}

inline void SubMul(BigInt& r, const BigInt& a, const BigInt& b) {
    if (a.IsSmall() && b.IsSmall() && r.IsSmall())
        r.SetWide(Int128(r.Small()) - Int128(a.Small()) * b.Small());
    else
        BigInt::MulAddSlow(r, a, b, -1);
}

inline void Neg(BigInt& r, const BigInt& a) {
    if (a.IsSmall() && r.IsSmall() && a.Small() != BigInt::kInlineMin)
        r.w_ = -a.w_;
    else
        BigInt::NegAbsSlow(r, a, false);
}

inline void Abs(BigInt& r, const BigInt& a) {
    if (a.IsSmall() && r.IsSmall() && a.Small() != BigInt::kInlineMin)
        r.w_ = a.w_ < 0 ? -a.w_ : a.w_;
    else
        BigInt::NegAbsSlow(r, a, true);
}

inline int TrailingZeros(uint64_t x) {
    return __builtin_ctzll(x);
}
inline int TrailingZeros(UInt128 x) {
    const uint64_t low = static_cast<uint64_t>(x);
    return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(x >> 64));
}

// Binary gcd of machine words and of 128-bit words (gcd(0, 0) = 0). A 128-bit
// gcd finishes in machine words once both operands fit in one.
template <class Word> inline Word BinaryGcd(Word a, Word b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = TrailingZeros(a | b);
    a >>= TrailingZeros(a);
    do {
        b >>= TrailingZeros(b);
        if (a > b) std::swap(a, b);
        b -= a;
        if constexpr (sizeof(Word) > sizeof(uint64_t))
            if ((a >> 64) == 0 && (b >> 64) == 0)
                return static_cast<Word>(BinaryGcd(uint64_t(a), uint64_t(b))) << shift;
    } while (b != 0);
    return a << shift;
}
inline uint64_t GcdOfWords(uint64_t a, uint64_t b) {
    return BinaryGcd(a, b);
}
inline UInt128 GcdOfWords(UInt128 a, UInt128 b) {
    return BinaryGcd(a, b);
}

inline void swap(BigInt& a, BigInt& b) noexcept {
    a.Swap(b);
}

} // namespace pc

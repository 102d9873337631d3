#pragma once
// Fixed-size limb arithmetic on the stack, for fused kernels over a few
// BigInts whose sizes bound every intermediate: sums of products without a
// GMP call, a copy into a BigInt or an allocation per step, in loops the
// compiler unrolls. Only the final values become BigInts.
//
// An operand is a magnitude of L limbs with a sign (LimbInt<L>); a sum is
// kept in W limbs in two's complement (LimbSum<W>), so adding a signed
// product is one pass with carries and no comparison. The kernel checks its
// operands' sizes once, before it starts (ToLimbs returns false for an
// operand of more than L limbs), and chooses W so that no intermediate sum
// can leave -2^(64W-1) .. 2^(64W-1) - 1; nothing here checks it again.

#include "core/bigint.h"

#include <cstdint>

namespace pc {

template <int L> struct LimbInt {
    uint64_t d[L];         // magnitude, least significant limb first, zero-padded
    bool negative = false; // may be set for zero
};

template <int W> struct LimbSum {
    uint64_t d[W] = {}; // two's complement, least significant limb first
};

// r = b; false (r unspecified) when |b| needs more than L limbs.
template <int L> bool ToLimbs(const BigInt& b, LimbInt<L>& r) {
    if (b.IsSmall()) {
        const int64_t v = b.Small();
        r.d[0] = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        for (int i = 1; i < L; ++i)
            r.d[i] = 0;
        r.negative = v < 0;
        return true;
    }
    const BigInt::MpzView z(b);
    const int size = z->_mp_size;
    const int n = size < 0 ? -size : size;
    if (n > L) return false;
    for (int i = 0; i < L; ++i)
        r.d[i] = i < n ? z->_mp_d[i] : 0;
    r.negative = size < 0;
    return true;
}

// s += a·b, or s -= a·b when subtract.
template <int W, int A, int B>
inline void AddProduct(LimbSum<W>& s, const LimbInt<A>& a, const LimbInt<B>& b,
                       bool subtract = false) {
    static_assert(A + B <= W, "the product needs more limbs than the sum has");
    uint64_t p[A + B];
    uint64_t carry = 0;
    for (int j = 0; j < B; ++j) {
        const UInt128 t = UInt128(a.d[0]) * b.d[j] + carry;
        p[j] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
    p[B] = carry;
    for (int i = 1; i < A; ++i) {
        carry = 0;
        for (int j = 0; j < B; ++j) {
            const UInt128 t = UInt128(a.d[i]) * b.d[j] + p[i + j] + carry;
            p[i + j] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
        p[i + B] = carry;
    }
    // s + p, or s + ~p + 1 = s - p, with p extended to W limbs.
    const bool negative = (a.negative != b.negative) != subtract;
    const uint64_t mask = uint64_t(0) - negative;
    bool in = negative;
    for (int k = 0; k < W; ++k) {
        uint64_t r;
        const bool out = __builtin_add_overflow(s.d[k], (k < A + B ? p[k] : 0) ^ mask, &r);
        s.d[k] = r + in;
        in = out | (s.d[k] < r);
    }
}

// The sum as a magnitude and a sign.
template <int W> LimbInt<W> MagnitudeOf(const LimbSum<W>& s) {
    LimbInt<W> r;
    r.negative = s.d[W - 1] >> 63;
    const uint64_t mask = r.negative ? ~uint64_t(0) : 0;
    uint64_t carry = r.negative;
    for (int k = 0; k < W; ++k) {
        const UInt128 t = UInt128(s.d[k] ^ mask) + carry;
        r.d[k] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
    return r;
}

template <int L> void FromLimbs(const LimbInt<L>& a, BigInt& r) {
    int n = L;
    while (n > 0 && a.d[n - 1] == 0)
        --n;
    r.SetLimbs(a.d, a.negative ? -n : n);
}

} // namespace pc

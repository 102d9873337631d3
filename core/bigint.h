#pragma once
// The one exact integer type of Polycone. Every exact value of the system goes
// through BigInt so that its representation (today a plain GMP integer) can
// gain a small-value fast path later without touching its users. Hot loops may
// reach the underlying mpz_t through mpz() and call GMP's C API directly.

#include <gmp.h>

#include <cstdint>
#include <string>
#include <utility>

namespace pc {

class BigInt {
  public:
    BigInt() { mpz_init(v_); }
    BigInt(long x) { mpz_init_set_si(v_, x); }
    BigInt(const BigInt& o) { mpz_init_set(v_, o.v_); }
    BigInt(BigInt&& o) noexcept {
        mpz_init(v_);
        mpz_swap(v_, o.v_);
    }
    explicit BigInt(const std::string& decimal) {
        mpz_init(v_);
        Assign(decimal);
    }
    ~BigInt() { mpz_clear(v_); }

    BigInt& operator=(const BigInt& o) {
        if (this != &o) mpz_set(v_, o.v_);
        return *this;
    }
    BigInt& operator=(BigInt&& o) noexcept {
        mpz_swap(v_, o.v_);
        return *this;
    }
    BigInt& operator=(long x) {
        mpz_set_si(v_, x);
        return *this;
    }

    // Decimal digits with an optional leading minus; returns false (value
    // unchanged) when the text is not such a number.
    bool Assign(const std::string& decimal);

    mpz_ptr mpz() { return v_; }
    mpz_srcptr mpz() const { return v_; }

    int Sign() const { return mpz_sgn(v_); }
    bool IsZero() const { return mpz_sgn(v_) == 0; }
    bool FitsLong() const { return mpz_fits_slong_p(v_) != 0; }
    long ToLong() const { return mpz_get_si(v_); }
    double ToDouble() const { return mpz_get_d(v_); }
    std::string ToString() const;

    void Swap(BigInt& o) noexcept { mpz_swap(v_, o.v_); }

    BigInt& operator+=(const BigInt& o) {
        mpz_add(v_, v_, o.v_);
        return *this;
    }
    BigInt& operator-=(const BigInt& o) {
        mpz_sub(v_, v_, o.v_);
        return *this;
    }
    BigInt& operator*=(const BigInt& o) {
        mpz_mul(v_, v_, o.v_);
        return *this;
    }
    friend BigInt operator+(const BigInt& a, const BigInt& b) {
        BigInt r;
        mpz_add(r.v_, a.v_, b.v_);
        return r;
    }
    friend BigInt operator-(const BigInt& a, const BigInt& b) {
        BigInt r;
        mpz_sub(r.v_, a.v_, b.v_);
        return r;
    }
    friend BigInt operator*(const BigInt& a, const BigInt& b) {
        BigInt r;
        mpz_mul(r.v_, a.v_, b.v_);
        return r;
    }
    BigInt operator-() const {
        BigInt r;
        mpz_neg(r.v_, v_);
        return r;
    }

    friend int Compare(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_); }
    friend bool operator==(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_) == 0; }
    friend bool operator!=(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_) != 0; }
    friend bool operator<(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_) < 0; }
    friend bool operator==(const BigInt& a, long b) { return mpz_cmp_si(a.v_, b) == 0; }
    friend bool operator!=(const BigInt& a, long b) { return mpz_cmp_si(a.v_, b) != 0; }

  private:
    mpz_t v_;
};

inline void swap(BigInt& a, BigInt& b) noexcept {
    a.Swap(b);
}

} // namespace pc

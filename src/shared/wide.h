// Wide: a real number with a double's 53-bit mantissa and an exponent of
// its own, for the deep engine's quantities that leave the range of a
// double (views narrower than about 1e-300: the offsets dc, a pixel's d
// while it is small, the leading steps' coefficient).
//
// A Wide is m 2^e with 0.5 <= |m| < 1, or m = 0 and e = 0. Every product
// and sum is rounded once, to nearest with ties to even, to 53 bits, as a
// double's is: so where the operands and the result are normal doubles the
// result is bit for bit the double's. There is no overflow, no underflow
// and no subnormal range between the exponents 2^-62 and 2^62 apart.
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>

struct Wide {
    double m = 0;
    int64_t e = 0;

    Wide() = default;
    // Exactly x (a subnormal too); x must be finite. The deep engine's
    // steps below the range of a double convert and normalise a few times
    // an operation, so a normal x is taken apart by its bits, not by frexp.
    explicit Wide(double x)
    {
        uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        const int biased = static_cast<int>(b >> 52 & 0x7ff);
        if (biased == 0) {
            int k = 0;
            m = std::frexp(x, &k);
            e = m == 0 ? 0 : k;
            return;
        }
        // The same sign and mantissa with the exponent of [0.5, 1).
        b = (b & ~(uint64_t{0x7ff} << 52)) | uint64_t{1022} << 52;
        std::memcpy(&m, &b, sizeof m);
        e = biased - 1022;
    }
    // m 2^e rounded to 53 bits, for any finite double m.
    static Wide scaled(double m, int64_t e)
    {
        Wide w(m);
        if (w.m != 0)
            w.e += e;
        return w;
    }
    // 2^k exactly, for a k in the normal range of a double.
    static double power(int k)
    {
        const uint64_t b = static_cast<uint64_t>(1023 + k) << 52;
        double p = 0;
        std::memcpy(&p, &b, sizeof p);
        return p;
    }

    // The nearest double: 0 or a subnormal below the normal range, an
    // infinity above it.
    double toDouble() const
    {
        if (m == 0)
            return 0;
        if (e > 1100)
            return m * HUGE_VAL;
        if (e < -1100)
            return m * 0.0;
        return std::ldexp(m, static_cast<int>(e));
    }

    bool isZero() const { return m == 0; }
    // floor(log2 |x|) for x != 0.
    int64_t exponent() const { return e - 1; }
};

inline Wide operator-(Wide a)
{
    a.m = -a.m;
    return a;
}

inline Wide abs(Wide a)
{
    a.m = std::fabs(a.m);
    return a;
}

inline Wide operator*(const Wide &a, const Wide &b)
{
    // In [0.25, 1): one rounding, and a normal double.
    double p = a.m * b.m;
    if (p == 0)
        return Wide();
    Wide r;
    r.e = a.e + b.e;
    if (std::fabs(p) < 0.5)
        p *= 2, r.e--;
    r.m = p;
    return r;
}

inline Wide operator+(const Wide &a, const Wide &b)
{
    if (b.m == 0)
        return a;
    if (a.m == 0)
        return b;
    const Wide &big = a.e >= b.e ? a : b, &small = a.e >= b.e ? b : a;
    const int64_t apart = big.e - small.e;
    // The smaller is then below a quarter of the larger's last place, so
    // the sum rounds to the larger (which 0.5 <= |m| keeps true at the
    // power of two too).
    if (apart > 56)
        return big;
    // Exact: the scaled mantissa is a normal double. One rounding in the sum.
    const double s = big.m + small.m * Wide::power(-static_cast<int>(apart));
    return Wide::scaled(s, big.e);
}

inline Wide operator-(const Wide &a, const Wide &b)
{
    return a + -b;
}

// Comparisons by value, across any exponents.
inline bool operator<(const Wide &a, const Wide &b)
{
    if ((a.m < 0) != (b.m < 0) || a.m == 0 || b.m == 0)
        return a.m < b.m;
    if (a.e != b.e)
        return (a.e < b.e) != (a.m < 0);
    return a.m < b.m;
}
inline bool operator>=(const Wide &a, const Wide &b)
{
    return !(a < b);
}
inline bool operator==(const Wide &a, const Wide &b)
{
    return a.m == b.m && a.e == b.e;
}

// x rounded to 53 bits.
inline Wide wideOf(mpfr_srcptr x)
{
    if (mpfr_zero_p(x))
        return Wide();
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, x, MPFR_RNDN);
    return Wide::scaled(m, e);
}

// Sets x to w exactly (x needs 53 bits at least).
inline void setWide(mpfr_ptr x, const Wide &w)
{
    mpfr_set_d(x, w.m, MPFR_RNDN);
    mpfr_mul_2si(x, x, static_cast<long>(w.e), MPFR_RNDN);
}

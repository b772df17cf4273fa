// Double-double numbers: a value held as the unevaluated sum hi + lo of
// two doubles, |lo| at most half an ulp of hi, about 106 bits in all; and
// the escape count of one point iterated in them.
//
// The lanes' frames drawn again (counts/frame.cpp) find the few pixels
// whose count the rounding of double arithmetic changed; those are counted
// afresh here, some twenty times faster than in MPFR and with 53 bits more
// than the lanes, which is plenty wherever the double lanes draw (a pixel
// spacing of 2^-38 of the coordinates or more).
//
// The sums and products are the error-free transformations of Knuth
// (two-sum) and Dekker (two-product, with Veltkamp's split, so no fused
// multiply-add is needed: the program is built without contraction).
#pragma once

#include <cstdint>

struct DoubleDouble {
    double hi, lo;
};

// a + b exactly, as s + e.
inline DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
inline DoubleDouble quickTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly, as p + e (a and b far from overflow).
inline DoubleDouble twoProduct(double a, double b)
{
    const auto split = [](double v, double *high, double *low) {
        const double t = 134217729.0 * v; // 2^27 + 1
        *high = t - (t - v);
        *low = v - *high;
    };
    double ah, al, bh, bl;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DoubleDouble operator+(DoubleDouble x, DoubleDouble y)
{
    DoubleDouble s = twoSum(x.hi, y.hi);
    const DoubleDouble t = twoSum(x.lo, y.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

inline DoubleDouble operator-(DoubleDouble x)
{
    return {-x.hi, -x.lo};
}

inline DoubleDouble operator*(DoubleDouble x, DoubleDouble y)
{
    DoubleDouble p = twoProduct(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return quickTwoSum(p.hi, p.lo);
}

// The count of the point (re, im) at budget N: the first n, 1 <= n <= N - 1,
// with |z_n|^2 >= 4, or 0. When it escapes, *x and *y get z_n rounded to
// double.
inline uint32_t doubleDoubleCount(DoubleDouble re, DoubleDouble im, uint32_t budget, double *x, double *y)
{
    DoubleDouble zr = {0, 0}, zi = {0, 0}, rr = {0, 0}, ii = {0, 0};
    for (uint32_t n = 1; n < budget; n++) {
        const DoubleDouble ri = zr * zi;
        zr = (rr + -ii) + re;
        zi = DoubleDouble{2 * ri.hi, 2 * ri.lo} + im;
        rr = zr * zr;
        ii = zi * zi;
        const DoubleDouble size = rr + ii;
        if (size.hi > 4 || (size.hi == 4 && size.lo >= 0)) {
            *x = zr.hi + zr.lo;
            *y = zi.hi + zi.lo;
            return n;
        }
    }
    return 0;
}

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

// The numbers and their operations are written once for a double and for
// the compiler's vectors of doubles (below): the same operations, lane by
// lane.
template <typename V>
struct DoubleDoubleOf {
    V hi, lo;
};
using DoubleDouble = DoubleDoubleOf<double>;

// a + b exactly, as s + e.
template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> twoSum(const V &a, const V &b)
{
    const V s = a + b;
    const V bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> quickTwoSum(const V &a, const V &b)
{
    const V s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly, as p + e (a and b far from overflow).
template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> twoProduct(const V &a, const V &b)
{
    const auto split = [](const V &v, V *high, V *low) {
        const V t = 134217729.0 * v; // 2^27 + 1
        *high = t - (t - v);
        *low = v - *high;
    };
    V ah, al, bh, bl;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    const V p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> operator+(const DoubleDoubleOf<V> &x,
                                                                 const DoubleDoubleOf<V> &y)
{
    DoubleDoubleOf<V> s = twoSum(x.hi, y.hi);
    const DoubleDoubleOf<V> t = twoSum(x.lo, y.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> operator-(const DoubleDoubleOf<V> &x)
{
    return {-x.hi, -x.lo};
}

template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> operator*(const DoubleDoubleOf<V> &x,
                                                                 const DoubleDoubleOf<V> &y)
{
    DoubleDoubleOf<V> p = twoProduct(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return quickTwoSum(p.hi, p.lo);
}

// One step of an orbit: z (zr + i zi, whose parts' squares are rr and ii)
// goes to z^2 + c; returns |z|^2 of the new z.
template <typename V>
__attribute__((always_inline)) inline DoubleDoubleOf<V> orbitStep(DoubleDoubleOf<V> *zr, DoubleDoubleOf<V> *zi,
                                                                 DoubleDoubleOf<V> *rr, DoubleDoubleOf<V> *ii,
                                                                 const DoubleDoubleOf<V> &re,
                                                                 const DoubleDoubleOf<V> &im)
{
    const DoubleDoubleOf<V> ri = *zr * *zi;
    *zr = (*rr + -*ii) + re;
    *zi = DoubleDoubleOf<V>{2 * ri.hi, 2 * ri.lo} + im;
    *rr = *zr * *zr;
    *ii = *zi * *zi;
    return *rr + *ii;
}

// The count of the point (re, im) at budget N: the first n, 1 <= n <= N - 1,
// with |z_n|^2 >= 4, or 0. When it escapes, *x and *y get z_n rounded to
// double.
inline uint32_t doubleDoubleCount(DoubleDouble re, DoubleDouble im, uint32_t budget, double *x, double *y)
{
    DoubleDouble zr = {0, 0}, zi = {0, 0}, rr = {0, 0}, ii = {0, 0};
    for (uint32_t n = 1; n < budget; n++) {
        const DoubleDouble size = orbitStep(&zr, &zi, &rr, &ii, re, im);
        if (size.hi > 4 || (size.hi == 4 && size.lo >= 0)) {
            *x = zr.hi + zr.lo;
            *y = zi.hi + zi.lo;
            return n;
        }
    }
    return 0;
}

// The same arithmetic on four double-doubles at once, in the compiler's
// vectors (SSE2 on x86-64, NEON on aarch64: the operations are IEEE's on
// each lane, the same as on one double, so every lane gives what one
// double-double gives). A step costs a hundred or so operations that
// depend little on one another, so four orbits in vectors take about half
// the time of four one after another.
typedef double DoubleLanes __attribute__((vector_size(32)));
typedef long long DoubleLanesMask __attribute__((vector_size(32)));
using DoubleDoubleLanes = DoubleDoubleOf<DoubleLanes>;

// The counts of n points (re[k], im[k]), each what doubleDoubleCount
// gives it (x[k] and y[k] get z_n when it escapes), four orbits at a time
// in the lanes above; an orbit that ends makes room for the next point,
// and a lane with none left iterates 0, which never escapes.
inline void doubleDoubleCounts(const DoubleDouble *re, const DoubleDouble *im, int n, uint32_t budget,
                               uint32_t *counts, double *x, double *y)
{
    constexpr int L = 4;
    DoubleDoubleLanes zr{}, zi{}, rr{}, ii{}, cr{}, ci{};
    int point[L];
    uint32_t age[L];
    int next = 0, live = 0;
    const auto begin = [&](int l) {
        // With a budget of 1 or less no iterate is tested: the count is 0.
        while (next < n && budget <= 1)
            counts[next++] = 0;
        const int k = point[l] = next < n ? next++ : -1;
        zr.hi[l] = zr.lo[l] = zi.hi[l] = zi.lo[l] = rr.hi[l] = rr.lo[l] = ii.hi[l] = ii.lo[l] = 0;
        cr.hi[l] = k >= 0 ? re[k].hi : 0;
        cr.lo[l] = k >= 0 ? re[k].lo : 0;
        ci.hi[l] = k >= 0 ? im[k].hi : 0;
        ci.lo[l] = k >= 0 ? im[k].lo : 0;
        age[l] = 1;
        live += k >= 0;
    };
    for (int l = 0; l < L; l++)
        begin(l);
    const DoubleLanes four = {4, 4, 4, 4}, zero = {0, 0, 0, 0};
    while (live > 0) {
        const DoubleDoubleLanes size = orbitStep(&zr, &zi, &rr, &ii, cr, ci);
        const DoubleLanesMask out = (size.hi > four) | ((size.hi == four) & (size.lo >= zero));
        for (int l = 0; l < L; l++) {
            const int k = point[l];
            if (k < 0)
                continue;
            if (out[l]) {
                counts[k] = age[l];
                x[k] = zr.hi[l] + zr.lo[l];
                y[k] = zi.hi[l] + zi.lo[l];
            } else if (++age[l] == budget) {
                counts[k] = 0;
            } else {
                continue;
            }
            live--;
            begin(l);
        }
    }
}

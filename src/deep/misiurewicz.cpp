#include "deep/misiurewicz.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// A complex number of MPFR parts, and the few operations Newton's method
// needs, each part rounded to nearest.
struct Complex {
    explicit Complex(mpfr_prec_t p) { mpfr_inits2(p, re, im, static_cast<mpfr_ptr>(nullptr)); }
    ~Complex() { mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr)); }
    Complex(const Complex &) = delete;
    Complex &operator=(const Complex &) = delete;

    void setPrecision(mpfr_prec_t p)
    {
        mpfr_prec_round(re, p, MPFR_RNDN);
        mpfr_prec_round(im, p, MPFR_RNDN);
    }
    mpfr_t re, im;
};

// r = a b (r may be a or b); t1, t2, t3 are scratch numbers.
void multiply(Complex &r, const Complex &a, const Complex &b, mpfr_ptr t1, mpfr_ptr t2, mpfr_ptr t3)
{
    mpfr_mul(t1, a.re, b.re, MPFR_RNDN);
    mpfr_mul(t2, a.im, b.im, MPFR_RNDN);
    mpfr_sub(t1, t1, t2, MPFR_RNDN);
    mpfr_mul(t2, a.re, b.im, MPFR_RNDN);
    mpfr_mul(t3, a.im, b.re, MPFR_RNDN);
    mpfr_add(r.im, t2, t3, MPFR_RNDN);
    mpfr_set(r.re, t1, MPFR_RNDN);
}

} // namespace

namespace {

// One step of Newton's method for the point of `near`'s kind at c, at the
// precision of c's parts; returns the exponent of the step's size (below
// any exponent when it is 0, or when g' is 0 and no step can be taken).
long newtonStep(const MisiurewiczPoint &near, Complex &c, mpfr_prec_t q)
{
    Complex z(q), dz(q), g(q), dg(q), t(q);
    mpfr_t t1, t2, t3, n;
    mpfr_inits2(q, t1, t2, t3, n, static_cast<mpfr_ptr>(nullptr));
    // z_0 = 0, dz_0 = 0; z <- z^2 + c, dz <- 2 z dz + 1, with g and its
    // derivative summed at n = k - 1 and n = k - 1 + p.
    for (Complex *x : {&z, &dz, &g, &dg})
        mpfr_set_zero(x->re, 1), mpfr_set_zero(x->im, 1);
    const int k = near.prePeriod, p = near.period;
    for (int step = 1; step <= k - 1 + p; step++) {
        multiply(dz, z, dz, t1, t2, t3);
        mpfr_mul_2ui(dz.re, dz.re, 1, MPFR_RNDN);
        mpfr_mul_2ui(dz.im, dz.im, 1, MPFR_RNDN);
        mpfr_add_ui(dz.re, dz.re, 1, MPFR_RNDN);
        multiply(z, z, z, t1, t2, t3);
        mpfr_add(z.re, z.re, c.re, MPFR_RNDN);
        mpfr_add(z.im, z.im, c.im, MPFR_RNDN);
        if (step == k - 1 || step == k - 1 + p) {
            mpfr_add(g.re, g.re, z.re, MPFR_RNDN), mpfr_add(g.im, g.im, z.im, MPFR_RNDN);
            mpfr_add(dg.re, dg.re, dz.re, MPFR_RNDN), mpfr_add(dg.im, dg.im, dz.im, MPFR_RNDN);
        }
    }
    long size = LONG_MIN;
    // c <- c - g / g' = c - g conj(g') / |g'|^2.
    mpfr_sqr(n, dg.re, MPFR_RNDN);
    mpfr_sqr(t1, dg.im, MPFR_RNDN);
    mpfr_add(n, n, t1, MPFR_RNDN);
    if (!mpfr_zero_p(n)) {
        mpfr_neg(dg.im, dg.im, MPFR_RNDN);
        multiply(t, g, dg, t1, t2, t3);
        mpfr_div(t.re, t.re, n, MPFR_RNDN);
        mpfr_div(t.im, t.im, n, MPFR_RNDN);
        mpfr_sub(c.re, c.re, t.re, MPFR_RNDN);
        mpfr_sub(c.im, c.im, t.im, MPFR_RNDN);
        mpfr_hypot(t1, t.re, t.im, MPFR_RNDN);
        if (!mpfr_zero_p(t1))
            size = mpfr_get_exp(t1);
    }
    mpfr_clears(t1, t2, t3, n, static_cast<mpfr_ptr>(nullptr));
    return size;
}

} // namespace

bool findMisiurewicz(const MisiurewiczPoint &near, mpfr_ptr re, mpfr_ptr im)
{
    const mpfr_prec_t full = std::max(mpfr_get_prec(re), mpfr_get_prec(im)) + 32;
    constexpr mpfr_prec_t FIRST = 128;
    Complex c(FIRST);
    mpfr_set_d(c.re, near.re, MPFR_RNDN);
    mpfr_set_d(c.im, near.im, MPFR_RNDN);
    // From the starting point, at a few words, until the steps are down to
    // the last bits there: Newton's method is then in the range where each
    // step doubles the bits that are right.
    bool close = false;
    for (int k = 0; k < 100 && !close; k++)
        close = newtonStep(near, c, FIRST) < -static_cast<long>(FIRST) + 16;
    // Then a step at each precision, doubling to the full one, and at the
    // full one until the step is down to its last bits.
    std::vector<mpfr_prec_t> steps;
    for (mpfr_prec_t q = full; q > FIRST; q = q / 2 + 16)
        steps.push_back(q);
    std::reverse(steps.begin(), steps.end());
    for (mpfr_prec_t q : steps) {
        c.setPrecision(q);
        newtonStep(near, c, q);
    }
    for (int k = 0; k < 4 && close; k++)
        if (newtonStep(near, c, full) < -static_cast<long>(full) + 16)
            break;
    const bool settled = std::hypot(mpfr_get_d(c.re, MPFR_RNDN) - near.re, mpfr_get_d(c.im, MPFR_RNDN) - near.im) < 0.03;
    mpfr_set(re, c.re, MPFR_RNDN);
    mpfr_set(im, c.im, MPFR_RNDN);
    return close && settled && mpfr_number_p(re) && mpfr_number_p(im);
}

// Misiurewicz points found by Newton's method: the orbit of what it finds
// is pre-periodic to the last bits of the precision asked for.
#include "deep/misiurewicz.h"
#include "deep/mpfr_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Found {
    explicit Found(mpfr_prec_t p) { mpfr_inits2(p, re, im, static_cast<mpfr_ptr>(nullptr)); }
    ~Found() { mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr)); }
    mpfr_t re, im;
};

// The exponent of |z_(k+p) - z_k| on the orbit of c, at precision + 64 bits.
long cycleMiss(const Found &c, int k, int p, mpfr_prec_t precision)
{
    mpfr_t x, y, xx, yy, t, kr, ki;
    mpfr_inits2(precision + 64, x, y, xx, yy, t, kr, ki, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    for (int n = 1; n <= k + p; n++) {
        mpfrStep(x, y, c.re, c.im, xx, yy, t);
        if (n == k)
            mpfr_set(kr, x, MPFR_RNDN), mpfr_set(ki, y, MPFR_RNDN);
    }
    mpfr_sub(x, x, kr, MPFR_RNDN);
    mpfr_sub(y, y, ki, MPFR_RNDN);
    mpfr_hypot(x, x, y, MPFR_RNDN);
    const long e = mpfr_zero_p(x) ? -precision - 64 : mpfr_get_exp(x);
    mpfr_clears(x, y, xx, yy, t, kr, ki, static_cast<mpfr_ptr>(nullptr));
    return e;
}

struct Case {
    MisiurewiczPoint near;
    double re, im; // the point to a double's digits
};

// i itself (pre-period 2, period 2), M(4, 1) of the deep tour, and M(3, 1)
// on the real axis, whose z_3 is the fixed point of z^2 + c.
const Case CASES[] = {
    {{0.01, 0.99, 2, 2}, 0.0, 1.0},
    {{-0.1011, 0.9563, 4, 1}, -0.10109636384562216, 0.95628651080914150},
    {{-1.54, 0.0, 3, 1}, -1.5436890126920764, 0.0},
};

TEST(MisiurewiczPoints, AreFoundToTheLastBitsOfTheirPrecision)
{
    for (const Case &c : CASES)
        for (mpfr_prec_t precision : {200, 3400, 12000}) {
            SCOPED_TRACE(std::to_string(c.re) + " " + std::to_string(c.im) + " at " + std::to_string(precision) +
                         " bits");
            Found point(precision);
            ASSERT_TRUE(findMisiurewicz(c.near, point.re, point.im));
            EXPECT_LT(cycleMiss(point, c.near.prePeriod, c.near.period, precision), -precision + 8);
            EXPECT_NEAR(mpfr_get_d(point.re, MPFR_RNDN), c.re, 1e-15);
            EXPECT_NEAR(mpfr_get_d(point.im, MPFR_RNDN), c.im, 1e-15);
        }
}

// Started too far from any point of the kind asked for, Newton's method
// goes off elsewhere, and says so.
TEST(MisiurewiczPoints, AreRefusedWhereNewtonsMethodGoesElsewhere)
{
    Found point(200);
    EXPECT_FALSE(findMisiurewicz({0.3, 0.5, 4, 1}, point.re, point.im));
}

} // namespace

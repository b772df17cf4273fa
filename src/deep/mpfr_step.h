// One step z <- z^2 + c in MPFR, as both high-precision orbits of the deep
// engine take it: the reference orbit and the direct render that checks
// the frames. Keeping the one order of operations here is what lets the
// direct render stand for the exact orbit the reference rounds.
#pragma once

#include <mpfr.h>

// z = x + yi and c = cre + cim i: x <- (x^2 - y^2) + cre, y <- 2xy + cim,
// each operation rounded to nearest at the precision of its result. xx, yy
// and t are scratch numbers; afterwards they hold nothing of use.
inline void mpfrStep(mpfr_ptr x, mpfr_ptr y, mpfr_srcptr cre, mpfr_srcptr cim, mpfr_ptr xx, mpfr_ptr yy, mpfr_ptr t)
{
    mpfr_sqr(xx, x, MPFR_RNDN);
    mpfr_sqr(yy, y, MPFR_RNDN);
    mpfr_mul(t, x, y, MPFR_RNDN);
    mpfr_sub(x, xx, yy, MPFR_RNDN);
    mpfr_add(x, x, cre, MPFR_RNDN);
    mpfr_mul_2ui(t, t, 1, MPFR_RNDN);
    mpfr_add(y, t, cim, MPFR_RNDN);
}

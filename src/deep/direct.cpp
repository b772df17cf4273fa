/*
 * Iterates one pixel's point from zero in MPFR until its squared modulus reaches 4, and gives the
 * step where that happens, or 0 when the budget ends first.
 */
#include "deep/direct.h"

#include "deep/mpfr_step.h"
#include "view/grid.h"

#include <algorithm>

uint32_t deepDirectCount(const DeepView &view, int i, int j, double *zx, double *zy)
{
    // Enough bits for the centre as given and for the offsets below it.
    mpfr_prec_t prec = deepPrecision(deepSpacing(view)) + 64;
    prec = std::max({prec, mpfr_get_prec(view.re) + 64, mpfr_get_prec(view.im) + 64});
    mpfr_t cr, ci, x, y, xx, yy, t;
    mpfr_inits2(prec, cr, ci, x, y, xx, yy, t, static_cast<mpfr_ptr>(nullptr));
    Wide dx, dy;
    deepPixelOffsets(view, i, j, &dx, &dy);
    setWide(t, dx);
    mpfr_add(cr, view.re, t, MPFR_RNDN);
    setWide(t, dy);
    mpfr_add(ci, view.im, t, MPFR_RNDN);
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    uint32_t count = 0;
    // Budget N tests z_1 to z_(N-1): N = 3 takes at most two steps, N = 0 or 1 none, which gives
    // 0.
    for (uint32_t n = 1; n < view.budget; n++) {
        mpfrStep(x, y, cr, ci, xx, yy, t);
        // |z_n|^2 >= 4
        mpfr_sqr(xx, x, MPFR_RNDN);
        mpfr_sqr(yy, y, MPFR_RNDN);
        mpfr_add(t, xx, yy, MPFR_RNDN);
        if (mpfr_cmp_ui(t, 4) >= 0) {
            count = n;
            // With either pointer null, neither part is written.
            if (zx && zy) {
                *zx = mpfr_get_d(x, MPFR_RNDN);
                *zy = mpfr_get_d(y, MPFR_RNDN);
            }
            // A return here would skip the mpfr_clears below and leak the seven variables.
            break;
        }
    }
    mpfr_clears(cr, ci, x, y, xx, yy, t, static_cast<mpfr_ptr>(nullptr));
    return count;
}

/*
 * Iterates z^2 + c from z_0 = 0 for one point at a time, in float or double, until |z|^2 reaches 4
 * or the budget runs out. The grid functions turn a pixel into an offset from the centre, round
 * the sum to the lane type and pass the point to one of two loops. Both loops do the same
 * arithmetic in the same order, so their counts agree.
 */
#include "explore_model.h"

namespace {

template <typename T>
uint32_t countOf(T re, T im, uint32_t budget)
{
    T x = 0, y = 0;
    for (uint32_t n = 0; n < budget; n++) {
        const T t = x * y;
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        // The negated less-than makes a NaN end the loop too. For c = 2, z_1 = 2 gives m = 4, and
        // the count is 1.
        if (!(m < T(4)))
            return n; // z_n is out; never n = 0, since z_0 = 0
        x = (xx - yy) + re;
        y = (t + t) + im;
    }
    return 0;
}

// centre + offset with 4096 bits, more than any test's centre and offset
// span, then rounded once.
double pointDouble(mpfr_srcptr centre, double offset)
{
    mpfr_t sum;
    mpfr_init2(sum, 4096);
    mpfr_add_d(sum, centre, offset, MPFR_RNDN);
    const double v = mpfr_get_d(sum, MPFR_RNDN);
    mpfr_clear(sum);
    return v;
}

// Rounds straight to float: going through pointDouble first would round twice and could end on the
// neighbouring float.
float pointFloat(mpfr_srcptr centre, double offset)
{
    mpfr_t sum;
    mpfr_init2(sum, 4096);
    mpfr_add_d(sum, centre, offset, MPFR_RNDN);
    const float v = mpfr_get_flt(sum, MPFR_RNDN);
    mpfr_clear(sum);
    return v;
}

// Steps before it tests, while m still belongs to the old z, so the values handed back are one
// iterate past the count. For c = 2 it returns 1 with x = 2 * 2 + 2 = 6.
template <typename T>
uint32_t escapeOf(T re, T im, uint32_t budget, double *ex, double *ey)
{
    T x = 0, y = 0;
    for (uint32_t n = 0; n < budget; n++) {
        const T t = x * y;
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        x = (xx - yy) + re;
        y = (t + t) + im;
        if (!(m < T(4))) {
            *ex = x;
            *ey = y;
            return n;
        }
    }
    return 0;
}

} // namespace

uint32_t modelExploreEscape(float re, float im, uint32_t budget, double *x, double *y)
{
    return escapeOf(re, im, budget, x, y);
}

uint32_t modelExploreEscape(double re, double im, uint32_t budget, double *x, double *y)
{
    return escapeOf(re, im, budget, x, y);
}

std::vector<ModelEscape> modelExploreEscapes(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                             uint32_t budget, bool doubleLanes)
{
    const double s = width / W;
    std::vector<ModelEscape> out(static_cast<size_t>(W) * H);
    for (int j = 0; j < H; j++) {
        // Row 0 is the top, with the largest imaginary part: for H = 4 the offsets are 2s, s, 0
        // and -s. With even sizes the centre is exactly the point of pixel (W / 2, H / 2).
        const double dy = (0.5 * H - j) * s;
        for (int i = 0; i < W; i++) {
            const double dx = (i - 0.5 * W) * s;
            ModelEscape &e = out[static_cast<size_t>(j) * W + i];
            // The zeros in x and y remain for a point that does not escape, since escapeOf writes
            // them only on escape.
            e = ModelEscape{0, 0, 0, 0, 0};
            if (doubleLanes) {
                e.re = pointDouble(re, dx), e.im = pointDouble(im, dy);
                e.count = escapeOf(e.re, e.im, budget, &e.x, &e.y);
            } else {
                const float fr = pointFloat(re, dx), fi = pointFloat(im, dy);
                e.re = fr, e.im = fi;
                e.count = escapeOf(fr, fi, budget, &e.x, &e.y);
            }
        }
    }
    return out;
}

uint32_t modelExploreCount(float re, float im, uint32_t budget)
{
    return countOf(re, im, budget);
}

uint32_t modelExploreCount(double re, double im, uint32_t budget)
{
    return countOf(re, im, budget);
}

std::vector<uint32_t> modelExploreFrame(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                        uint32_t budget, bool doubleLanes)
{
    const double s = width / W;
    std::vector<uint32_t> counts(static_cast<size_t>(W) * H);
    for (int j = 0; j < H; j++) {
        const double dy = (0.5 * H - j) * s;
        for (int i = 0; i < W; i++) {
            const double dx = (i - 0.5 * W) * s;
            counts[static_cast<size_t>(j) * W + i] =
                doubleLanes ? countOf(pointDouble(re, dx), pointDouble(im, dy), budget)
                            : countOf(pointFloat(re, dx), pointFloat(im, dy), budget);
        }
    }
    return counts;
}

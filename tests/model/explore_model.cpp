#include "explore_model.h"

#include <cmath>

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

float pointFloat(mpfr_srcptr centre, double offset)
{
    mpfr_t sum;
    mpfr_init2(sum, 4096);
    mpfr_add_d(sum, centre, offset, MPFR_RNDN);
    const float v = mpfr_get_flt(sum, MPFR_RNDN);
    mpfr_clear(sum);
    return v;
}

// In double from z_(n+1) to the radius of the colour value.
double valueFrom(uint32_t m, double x, double y, double re, double im)
{
    double mag = x * x + y * y;
    for (int extra = 0; extra < 64 && mag < 65536.0; extra++) {
        const double t = x * y;
        const double xx = x * x;
        const double yy = y * y;
        x = (xx - yy) + re;
        y = (t + t) + im;
        mag = x * x + y * y;
        m++;
    }
    return m + 1.0 - std::log2(0.5 * std::log2(mag));
}

template <typename T>
double valueOf(T re, T im, uint32_t budget, uint32_t *count)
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
            *count = n;
            return valueFrom(n + 1, x, y, re, im);
        }
    }
    *count = 0;
    return 0;
}

} // namespace

double modelExploreValue(float re, float im, uint32_t budget, uint32_t *count)
{
    return valueOf(re, im, budget, count);
}

double modelExploreValue(double re, double im, uint32_t budget, uint32_t *count)
{
    return valueOf(re, im, budget, count);
}

double modelValueFromEscape(uint32_t count, double x, double y, double re, double im)
{
    const double t = x * y;
    const double xx = x * x;
    const double yy = y * y;
    return valueFrom(count + 1, (xx - yy) + re, (t + t) + im, re, im);
}

std::vector<double> modelExploreValues(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H, uint32_t budget,
                                       bool doubleLanes, std::vector<uint32_t> *counts)
{
    const double s = width / W;
    std::vector<double> values(static_cast<size_t>(W) * H);
    counts->assign(values.size(), 0);
    for (int j = 0; j < H; j++) {
        const double dy = (0.5 * H - j) * s;
        for (int i = 0; i < W; i++) {
            const double dx = (i - 0.5 * W) * s;
            const size_t at = static_cast<size_t>(j) * W + i;
            values[at] = doubleLanes
                             ? modelExploreValue(pointDouble(re, dx), pointDouble(im, dy), budget, &(*counts)[at])
                             : modelExploreValue(pointFloat(re, dx), pointFloat(im, dy), budget, &(*counts)[at]);
        }
    }
    return values;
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

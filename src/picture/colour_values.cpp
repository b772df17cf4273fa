#include "picture/colour_values.h"

#include "counts/frame.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// log2 of a positive finite x to within about 1e-6, the same on every
// machine (libm's may differ between processors, and costs more than
// the rest of a pixel's colour): the exponent from the bits, and for the
// mantissa m in [1, 2) the series of atanh in t = (m - 1) / (m + 1).
inline double quickLog2(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>(bits >> 52 & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy(&m, &bits, sizeof m);
    const double t = (m - 1.0) / (m + 1.0), t2 = t * t;
    const double series = t * (2.0 + t2 * (2.0 / 3 + t2 * (2.0 / 5 + t2 * (2.0 / 7 + t2 * (2.0 / 9 + t2 * (2.0 / 11))))));
    return exponent + series * 1.4426950408889634; // 1 / ln 2
}

} // namespace

double colourValue(uint32_t count, double x, double y, double cre, double cim)
{
    uint32_t m = count + 1;
    // From |z| of about 2 or more, four squarings reach the radius: taken
    // without a test, they cost no mispredicted branches, and past the
    // radius the value changes by far less than a colour shows.
    for (int extra = 0; extra < 4; extra++) {
        const double t = x * y, xx = x * x, yy = y * y;
        x = (xx - yy) + cre;
        y = (t + t) + cim;
    }
    m += 4;
    double mag = x * x + y * y;
    for (int extra = 4; mag < VALUE_RADIUS * VALUE_RADIUS && extra < MOST_EXTRA_ITERATIONS; extra++) {
        const double t = x * y, xx = x * x, yy = y * y;
        x = (xx - yy) + cre;
        y = (t + t) + cim;
        mag = x * x + y * y;
        m++;
    }
    if (!(mag > 1.0 && mag < INFINITY))
        return m; // from a view far out, where |c| alone is beyond double's squares
    return m + 1.0 - quickLog2(0.5 * quickLog2(mag));
}

namespace {

// The grid's points in the precision the lanes had, widened.
template <typename T>
void lanePoints(const ExploreView &view, int W, int H, std::vector<double> *re, std::vector<double> *im)
{
    std::vector<T> r, i;
    gridColumns(view, W, &r);
    gridRows(view, W, H, &i);
    re->assign(r.begin(), r.end());
    im->assign(i.begin(), i.end());
}

} // namespace

void valuesFromEscapes(const ExploreView &view, int W, int H, int engine, const uint32_t *counts,
                       const double *escape, double *values)
{
    if (engine == ENGINE_NONE)
        return;
    std::vector<double> re, im;
    if (engine == ENGINE_FLOAT)
        lanePoints<float>(view, W, H, &re, &im);
    else
        lanePoints<double>(view, W, H, &re, &im);
    const bool deep = engine == ENGINE_DEEP;
#pragma omp parallel for schedule(static)
    for (int j = 0; j < H; j++) {
        for (int i = 0; i < W; i++) {
            const size_t at = static_cast<size_t>(j) * W + i;
            if (counts[at] == 0) {
                values[at] = 0;
                continue;
            }
            double x = escape[2 * at], y = escape[2 * at + 1];
            if (deep) {
                // The deep engine gives the escaping iterate itself; past
                // the escape the point in double is near enough.
                const double t = x * y, xx = x * x, yy = y * y;
                x = (xx - yy) + re[i];
                y = (t + t) + im[j];
            }
            values[at] = colourValue(counts[at], x, y, re[i], im[j]);
        }
    }
}

int drawColourValues(const ExploreView &view, int W, int H, uint32_t budget, int kernel, uint32_t *counts,
                     double *values)
{
    const size_t pixels = static_cast<size_t>(W) * H;
    // Kept from frame to frame: only escaping pixels' pairs are read, and
    // those are written afresh.
    static thread_local std::vector<double> escape;
    if (escape.size() < 2 * pixels)
        escape.resize(2 * pixels);
    const int engine = drawCounts(view, W, H, budget, counts, kernel, nullptr, escape.data());
    valuesFromEscapes(view, W, H, engine, counts, escape.data(), values);
    return engine;
}

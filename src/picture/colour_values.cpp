#include "picture/colour_values.h"

#include "counts/frame.h"

#include <cmath>
#include <vector>

double colourValue(uint32_t count, double x, double y, double cre, double cim)
{
    uint32_t m = count + 1;
    double mag = x * x + y * y;
    for (int extra = 0; mag < VALUE_RADIUS * VALUE_RADIUS && extra < MOST_EXTRA_ITERATIONS; extra++) {
        const double t = x * y, xx = x * x, yy = y * y;
        x = (xx - yy) + cre;
        y = (t + t) + cim;
        mag = x * x + y * y;
        m++;
    }
    return m + 1.0 - std::log2(0.5 * std::log2(mag));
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

int drawColourValues(const ExploreView &view, int W, int H, uint32_t budget, int kernel, uint32_t *counts,
                     double *values)
{
    const size_t pixels = static_cast<size_t>(W) * H;
    std::vector<double> escape(2 * pixels);
    const int engine = drawCounts(view, W, H, budget, counts, kernel, escape.data());
    if (engine == ENGINE_NONE)
        return engine;
    std::vector<double> re, im;
    if (engine == ENGINE_FLOAT) {
        lanePoints<float>(view, W, H, &re, &im);
    } else {
        lanePoints<double>(view, W, H, &re, &im);
    }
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
    return engine;
}

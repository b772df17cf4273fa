#include "picture/still.h"

#include "counts/frame.h"
#include "picture/colour_values.h"

#include <algorithm>
#include <cmath>

namespace {

// The first two dimensions of Sobol's sequence as 32-bit fractions: the
// bits of k mirrored, and the sum (exclusive or) of the direction numbers
// m_i / 2^i, m_1 = 1, m_i = m_(i-1) xor 2 m_(i-1), of the bits set in k.
// Every prefix of 4^n points has one point in each cell of any dyadic grid
// of 4^n cells (2^a by 2^b, a + b = 2n): 4 points one in each quadrant,
// 16 one in each cell of the 4 x 4 grid, and so on.
void sobol(uint32_t k, uint32_t *x, uint32_t *y)
{
    *x = *y = 0;
    uint32_t direction = 1u << 31;
    for (int i = 0; i < 32; i++, k >>= 1) {
        if (k & 1) {
            *x ^= 1u << (31 - i);
            *y ^= direction;
        }
        direction ^= direction >> 1;
    }
}

// x moved by half a cycle, then centred on 0: [0, 1) to [-0.5, 0.5) with 0
// going to 0.
double centred(double x)
{
    const double y = x + 0.5;
    return (y >= 1 ? y - 1 : y) - 0.5;
}

} // namespace

void sampleOffset(int k, double *dx, double *dy)
{
    // Turned by half a cycle, which keeps the dyadic cells, so that the
    // first lies on the pixel's point.
    uint32_t x, y;
    sobol(static_cast<uint32_t>(k), &x, &y);
    *dx = centred(std::ldexp(x, -32));
    *dy = centred(std::ldexp(y, -32));
}

ExploreView shiftedView(const ExploreView &view, int W, double dx, double dy)
{
    ExploreView moved = view;
    const double s = pixelSpacing(view.width, W);
    exactSum(moved.re.get(), view.re.get(), dx * s);
    exactSum(moved.im.get(), view.im.get(), -dy * s);
    return moved;
}

void colourPixels(const uint32_t *counts, const double *values, size_t pixels, const ColourMap &colours,
                  uint8_t *rgb)
{
    const long n = static_cast<long>(pixels);
#pragma omp parallel for schedule(static)
    for (long at = 0; at < n; at++) {
        const Rgb8 x = colours.srgb(counts[at], values[at]);
        uint8_t *p = rgb + 3 * static_cast<size_t>(at);
        p[0] = x.r;
        p[1] = x.g;
        p[2] = x.b;
    }
}

SampleSum::SampleSum(int W, int H) : width(W), height(H), sum(3 * static_cast<size_t>(W) * H, 0.0f) {}

void SampleSum::clear()
{
    std::fill(sum.begin(), sum.end(), 0.0f);
    count = 0;
}

int SampleSum::addSample(const ExploreView &view, uint32_t budget, const ColourMap &colours, int kernel)
{
    counts.resize(static_cast<size_t>(width) * height);
    values.resize(counts.size());
    double dx, dy;
    sampleOffset(count, &dx, &dy);
    const ExploreView moved = count == 0 ? view : shiftedView(view, width, dx, dy);
    const int engine = drawColourValues(moved, width, height, budget, kernel, counts.data(), values.data());
    if (engine != ENGINE_NONE)
        add(counts.data(), values.data(), colours);
    return engine;
}

void SampleSum::add(const uint32_t *c, const double *v, const ColourMap &colours)
{
    const long pixels = static_cast<long>(width) * height;
#pragma omp parallel for schedule(static)
    for (long at = 0; at < pixels; at++) {
        const LinearRgb x = colours.colour(c[at], v[at]);
        float *s = &sum[3 * static_cast<size_t>(at)];
        s[0] += x.r;
        s[1] += x.g;
        s[2] += x.b;
    }
    count++;
}

void SampleSum::toRgb(std::vector<uint8_t> *rgb) const
{
    rgb->resize(sum.size());
    const float scale = count > 0 ? 1.0f / count : 0.0f;
    const long n = static_cast<long>(sum.size());
#pragma omp parallel for schedule(static)
    for (long k = 0; k < n; k++)
        (*rgb)[static_cast<size_t>(k)] = srgbFromLinear(count == 1 ? sum[static_cast<size_t>(k)] : sum[static_cast<size_t>(k)] * scale);
}

int drawStill(const ExploreView &view, int W, int H, uint32_t budget, const Colouring &colouring, int samples,
              int kernel, std::vector<uint8_t> *rgb, const std::function<void(int, int)> &progress)
{
    const ColourMap colours(colouring);
    SampleSum sum(W, H);
    for (int k = 0; k < samples; k++) {
        if (sum.addSample(view, budget, colours, kernel) == ENGINE_NONE)
            return ENGINE_NONE;
        if (progress)
            progress(k + 1, samples);
    }
    sum.toRgb(rgb);
    return engineFor(view, W, H, budget);
}

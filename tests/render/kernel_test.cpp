// The SSE kernels against known escape counts and, bit for bit, against
// the scalar model over many generated points.
#include "render/kernels.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// expected holds four counts for a float case and two for a double one; runKernel returns as many,
// so a wrong length fails the comparison.
struct KernelCase {
    bool single;
    double xcur, ycur, xstep;
    std::vector<int> expected;
};

std::vector<int> runKernel(bool single, double xcur, double ycur, double xstep)
{
    unsigned char out[8];
    // The kernel starts at out[1], leaving a guard byte on either side of its lanes: out[0] and
    // out[5] for float, out[0] and out[3] for double.
    std::memset(out, 0xcc, sizeof out);
    unsigned char *p = out + 1;
    if (single)
        CoreLoopFloat(xcur, ycur, xstep, &p);
    else
        CoreLoopDouble(xcur, ycur, xstep, &p);
    const int lanes = single ? 4 : 2;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void.
    EXPECT_EQ(p, out + 1 + lanes) << "the pointer advances by the lane count";
    EXPECT_EQ(out[0], 0xcc) << "nothing written before the pointer";
    EXPECT_EQ(out[1 + lanes], 0xcc) << "nothing written after the lanes";
    return std::vector<int>(out + 1, out + 1 + lanes);
}

TEST(Kernels, KnownEscapeCounts)
{
    // For c = 0.5, z runs 0, 0.5, 0.75, 1.06, 1.63, 3.15: five values lie inside the circle, hence
    // 5. In the first case that lane must keep its 5 while lane 0 runs through the whole budget.
    const KernelCase cases[] = {
        {true, 0.0, 0.0, 0.5, {0, 5, 2, 2}},    // 0, 0.5, 1, 1.5
        {false, 0.0, 0.0, 0.5, {0, 5}},
        {false, 1.0, 0.0, 0.5, {2, 2}},         // 1, 1.5
        {false, -2.0, 0.0, 4.0, {1, 1}},        // |z1|^2 is exactly 4 at -2 and 2
        {true, -2.0, 0.0, 2.0, {1, 0, 1, 1}},   // -2, 0, 2, 4
        {false, 0.0, 1.0, 1.0, {0, 2}},         // i cycles; 1 + i escapes
        {true, -2.2, 0.0, 0.8, {1, 0, 0, 0}},   // -2.2, -1.4, -0.6, 0.2
        {false, 0.25, 0.0, 0.25, {0, 5}},       // the cusp never escapes
    };
    for (const KernelCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.single ? "float" : "double") << " at " << c.xcur
                                        << " + k*" << c.xstep << ", im " << c.ycur);
        EXPECT_EQ(runKernel(c.single, c.xcur, c.ycur, c.xstep), c.expected);
    }
}

// Points spread over the plane, plus the awkward ones: on and near the
// escape circle, near 0, and so large that the lanes overflow to inf/NaN.
double randomCoordinate(std::mt19937_64 &rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    switch (rng() % 5) {
    case 0:
        return unit(rng) * 4.0 - 2.5;
    case 1: {
        // r is within 0.5 of 2 at exponent 0 and within 2^-50 at exponent 49, only a few doubles
        // from the circle.
        const double r = 2.0 + (unit(rng) - 0.5) * std::ldexp(1.0, -static_cast<int>(rng() % 50));
        return (rng() & 1) ? r : -r;
    }
    case 2:
        // The exponent goes down to -319, which reaches into the subnormal doubles.
        return (unit(rng) - 0.5) * std::pow(10.0, -static_cast<double>(rng() % 320));
    case 3:
        // Up to 5e306 in size: finite as a double, but its square is not, and neither is the value
        // once narrowed to float.
        return (unit(rng) - 0.5) * std::pow(10.0, static_cast<double>(rng() % 308));
    default:
        return (unit(rng) - 0.5) * 2.0;
    }
}

TEST(Kernels, AgreeWithScalarModelBitForBit)
{
    // The fixed start value repeats the same cases on each run of a build, so the case number in a
    // failure message can be found again.
    const uint64_t start = 20261222;
    std::mt19937_64 rng(start);
    for (int n = 0; n < 200000; n++) {
        const double xcur = randomCoordinate(rng);
        const double ycur = randomCoordinate(rng);
        // Three quarters of the steps are powers of two from 1 down to 2^-39; the rest may be
        // negative, tiny or huge.
        const double xstep = (rng() % 4 == 0) ? randomCoordinate(rng) : std::ldexp(1.0, -static_cast<int>(rng() % 40));
        unsigned char model[4], simd[4];
        unsigned char *p = simd;
        const bool single = n % 2 == 0;
        if (single) {
            modelKernelFloat(xcur, ycur, xstep, model);
            CoreLoopFloat(xcur, ycur, xstep, &p);
        } else {
            modelKernelDouble(xcur, ycur, xstep, model);
            CoreLoopDouble(xcur, ycur, xstep, &p);
        }
        const int lanes = single ? 4 : 2;
        // Compared lane by lane, because a double case fills only the first two bytes of each
        // array.
        for (int k = 0; k < lanes; k++) {
            ASSERT_EQ(simd[k], model[k])
                << "generator start " << start << ", case " << n << ": " << (single ? "float" : "double")
                << " lane " << k << " of xcur " << xcur << " ycur " << ycur << " xstep " << xstep;
            ASSERT_LE(simd[k], 238);
        }
    }
}

TEST(Kernels, SlowEscapesNearTheBoundaryStillAgree)
{
    // Up the neck at -0.75 + iy a point escapes after about pi / y passes,
    // so the counts run into the budget, where the last-pass masking
    // decides between 238 and 0.
    int highest = 0;
    for (int n = 0; n < 4000; n++) {
        // y runs from 0.01 to just under 0.05, so pi / y falls from about 314 to 63 and crosses
        // the budget of 239 near y = 0.0131.
        const double y = 0.01 + n * 1e-5;
        for (double x : {-0.75, -0.7500001, 0.25 + y * y}) {
            unsigned char model[4], simd[4];
            unsigned char *p = simd;
            modelKernelDouble(x, y, 1e-9, model);
            CoreLoopDouble(x, y, 1e-9, &p);
            ASSERT_EQ(0, std::memcmp(model, simd, 2)) << x << " " << y;
            // The double kernel has moved p on by two, so it is set back before the float run.
            p = simd;
            modelKernelFloat(x, y, 1e-9, model);
            CoreLoopFloat(x, y, 1e-9, &p);
            ASSERT_EQ(0, std::memcmp(model, simd, 4)) << x << " " << y;
            // simd holds the float counts by now, so highest is taken from those alone.
            for (int k = 0; k < 4; k++)
                highest = std::max<int>(highest, simd[k]);
        }
    }
    EXPECT_GT(highest, 200) << "the points should reach deep into the budget";
    EXPECT_LE(highest, 238);
}

} // namespace

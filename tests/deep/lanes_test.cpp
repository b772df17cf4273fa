// The deep lanes on their own: the calm radius that spares them the squares
// of the escape and restart tests, and a view where the lanes of one vector
// take skip steps of different lengths and go back to the start of the
// orbit at different times, drawn by every kernel against the direct render.
#include "deep/deep.h"
#include "deep_fixture.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <omp.h>

namespace {

// Below the calm radius at Z, the lanes' own tests (in their order of
// operations) must find neither an escape nor a restart, whatever the
// direction of d: along Z, against it (the worst cases) and between.
// Orbit points of every size: near the escape radius, the middle of the
// set, small, and about the smallest that has a radius at all.
TEST(DeepCalmRadius, KeepsEveryLaneBelowItFromEscapingOrRestarting)
{
    const struct {
        double zr, zi;
    } points[] = {{1.9999, 0.0},  {-1.4, 1.4},     {0.5, -0.25},       {-0.0625, 0.0},
                  {0.0, 1e-100},  {3e-130, -4e-130}, {0x1p-479, 0x1p-479}, {1.0, 1.0}};
    int checked = 0;
    for (const auto &p : points) {
        SCOPED_TRACE(std::to_string(p.zr) + " " + std::to_string(p.zi));
        const double a = std::hypot(p.zr, p.zi);
        const double calm = deepCalmRadius(p.zr, p.zi);
        // Not uselessly small either: the lanes should rarely need the squares.
        EXPECT_GE(calm, 0.99 * std::min(2.0 - a, a / 2)) << "calm radius " << calm;
        const double s = std::nextafter(calm, 0.0);
        for (int k = 0; k < 64; k++) {
            const double angle = std::atan2(p.zi, p.zr) + k * (M_PI / 32);
            double dr = std::cos(angle), di = std::sin(angle);
            const double l1 = std::fabs(dr) + std::fabs(di);
            dr = dr / l1 * s, di = di / l1 * s;
            if (!(std::fabs(dr) + std::fabs(di) < calm))
                continue;
            const double xr = p.zr + dr, xi = p.zi + di;
            const double mag = xr * xr + xi * xi, dmag = dr * dr + di * di;
            EXPECT_TRUE(mag < 4.0) << "escapes at angle " << k;
            EXPECT_FALSE(mag < dmag) << "restarts at angle " << k;
            checked++;
        }
    }
    EXPECT_GT(checked, 400);
    EXPECT_EQ(deepCalmRadius(0, 0), 0.0) << "the start of the orbit";
    EXPECT_EQ(deepCalmRadius(2.0, 0), 0.0) << "on the escape radius";
    EXPECT_EQ(deepCalmRadius(0x1p-490, 0), 0.0) << "too near 0 to tell";
}

// A Misiurewicz point of the seahorse valley (preperiod 24, period 1),
// 1e-40 wide: every pixel skips more than half of its iterations in a few
// steps of its own length, goes back to the start of the orbit about twice
// and escapes after about 2300 iterations, all at their own times; so the
// lanes of a vector are at different places of the orbit, and stop for
// different reasons, all through the frame.
TEST(DeepLanes, DrawTheDirectRenderWhereEachSkipsAndRestartsInItsOwnTime)
{
    const double width = 1e-40;
    DeepCentre centre("-0.77568376800905379746948350393474104572824650461580039479495",
                      "0.13646736829469012473327440961784876519777211159246769640780", width, 16, 0.0, 0.0);
    const DeepView view = deepView(centre, width, 16, 12, 3000);
    const std::vector<uint32_t> direct = directFrame(view);
    const int defaultThreads = omp_get_max_threads();
    for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
        if (!(availableKernels() >> kernel & 1))
            continue;
        SCOPED_TRACE(kernelName(kernel));
        for (int threads : {1, std::max(defaultThreads, 3)}) {
            omp_set_num_threads(threads);
            DeepStats stats;
            EXPECT_EQ(differences(deepFrame(view, kernel, true, &stats), direct, view.width), "")
                << "on " << threads << " threads";
            EXPECT_GT(stats.skipped, stats.iterations / 2);
            EXPECT_GT(stats.rebases, stats.pixels);
        }
    }
    omp_set_num_threads(defaultThreads);
}

} // namespace

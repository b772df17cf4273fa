// Deep frames against the direct MPFR render, pixel for pixel; the direct
// render against the scalar model where double precision applies; and the
// same frame from every kernel, thread count and floating-point mode.
#include "deep/direct.h"
#include "render/deep_lanes.h"
#include "deep_fixture.h"
#include "render/kernel_choice.h"
#include "scalar_model.h"
#include "shared/fpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <omp.h>

namespace {

// The calling thread's floating-point mode, restored when it ends.
struct FloatModeKept {
    GradualUnderflow saved;
};

struct DepthCase {
    const char *name;
    const char *re, *im; // the point the view is near
    double width, fr, fi; // the centre's offset from it, in widths
    uint32_t budget;
};

// c = i and c = -0.1011 + 0.9563 i are Misiurewicz points: the view keeps
// its detail at every depth, and the pixels' counts grow by a few for every
// halving of the width. Near i the reference escapes long before the
// budget, so every pixel goes back to the start of the orbit. The views
// near -1.25 are at the edge of the period-2 disk, whose nucleus -1 the
// orbit of their points passes close to, and part of them is inside.
const DepthCase DEPTHS[] = {
    {"i_1e-15", "0", "1", 1e-15, 0.37, 0.21, 1000},
    {"i_1e-60", "0", "1", 1e-60, 0.37, 0.21, 1000},
    {"i_1e-150", "0", "1", 1e-150, -0.23, 0.41, 2000},
    {"i_1e-300", "0", "1", 1e-300, 0.37, 0.21, 3000},
    {"shallow_edge_0.1", "-0.75", "0.1", 0.1, 0.0, 0.0, 1000},
    {"disk_edge_1e-3", "-1.25", "0.05", 1e-3, 0.1, 0.2, 600},
};

class DeepFrames : public testing::TestWithParam<DepthCase> {};

TEST_P(DeepFrames, MatchTheDirectRenderWithAndWithoutSkipping)
{
    const DepthCase &c = GetParam();
    const int w = 32, h = 24;
    DeepCentre centre(c.re, c.im, c.width, w, c.fr, c.fi);
    const DeepView view = deepView(centre, c.width, w, h, c.budget);
    const std::vector<uint32_t> direct = directFrame(view);
    for (bool skipping : {false, true}) {
        SCOPED_TRACE(skipping ? "skipping" : "every step");
        DeepStats stats;
        EXPECT_EQ(differences(deepFrame(view, KERNEL_SSE, skipping, &stats), direct, w), "");
        uint64_t iterations = 0;
        for (uint32_t n : direct)
            iterations += n ? n : c.budget;
        EXPECT_EQ(stats.iterations, iterations);
        if (!skipping) {
            EXPECT_EQ(stats.skipped, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepFrames, testing::ValuesIn(DEPTHS),
                         [](const testing::TestParamInfo<DepthCase> &p) {
                             std::string name = p.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Where double precision resolves the view, the direct render and the
// scalar model of the double kernel count the same: a centre and spacing
// that doubles hold exactly, so both iterate the same points, at the
// model's budget of 239.
TEST(DirectRender, AgreesWithTheScalarModelOnShallowViews)
{
    const struct {
        const char *re, *im;
        double spacing;
    } views[] = {{"-0.75", "0", 0x1p-4}, {"-0.75", "0.125", 0x1p-9}, {"-0.1015625", "0.953125", 0x1p-12}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.re + std::string(" ") + v.im);
        DeepCentre centre(v.re, v.im, v.spacing * 32, 32, 0, 0);
        const DeepView view = {centre.re, centre.im, v.spacing, 32, 24, 239};
        const double re = mpfr_get_d(centre.re, MPFR_RNDN), im = mpfr_get_d(centre.im, MPFR_RNDN);
        int differ = 0;
        for (int j = 0; j < view.height; j++)
            for (int i = 0; i < view.width; i++) {
                const double lanes[2] = {re + (i - 16) * v.spacing, re + (i - 16) * v.spacing};
                unsigned char model[2];
                modelGroupDouble(lanes, im + (12 - j) * v.spacing, model);
                differ += deepDirectCount(view, i, j) != model[0];
            }
        EXPECT_EQ(differ, 0);
    }
}

// Every kernel the processor has, on one thread and on many, and with the
// calling thread's flush-to-zero set as the viewer's start-up thread has
// it: the frame of the SSE kernel on one thread. (Flush-to-zero changes
// only the last bits of a difference, where a product of a tiny part of
// the orbit and a difference near 1e-300 is subnormal; no count of these
// views changes with it, so the mode itself is checked below.)
TEST(DeepKernels, DrawTheSameFrameOnAnyThreadsAndWithFlushToZero)
{
    const struct {
        const char *re, *im;
        double width;
        uint32_t budget;
    } views[] = {{"0", "1", 1e-300, 3000}, {"-0.75", "0.1", 0.1, 1000}, {"-1.25", "0.05", 1e-3, 600}};
    const int defaultThreads = omp_get_max_threads();
    for (const auto &v : views) {
        SCOPED_TRACE(v.width);
        DeepCentre centre(v.re, v.im, v.width, 64, 0.37, 0.21);
        const DeepView view = deepView(centre, v.width, 64, 48, v.budget);
        omp_set_num_threads(1);
        const std::vector<uint32_t> first = deepFrame(view, KERNEL_SSE);
        for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
            if (!(availableKernels() >> kernel & 1))
                continue;
            SCOPED_TRACE(kernelName(kernel));
            omp_set_num_threads(1);
            EXPECT_EQ(differences(deepFrame(view, kernel), first, view.width), "");
            {
                FloatModeKept kept;
                setFlushToZero();
                EXPECT_EQ(differences(deepFrame(view, kernel), first, view.width), "") << "with flush-to-zero";
            }
            omp_set_num_threads(std::max(defaultThreads, 7));
            EXPECT_EQ(differences(deepFrame(view, kernel), first, view.width), "") << "on many threads";
        }
    }
    omp_set_num_threads(defaultThreads);
}

// The deep work's mode keeps subnormal results on a thread that flushes
// them, and gives the thread its own mode back after.
TEST(DeepKernels, KeepSubnormalsWhereTheThreadFlushesThem)
{
    FloatModeKept kept;
    setFlushToZero();
    volatile double tiny = 0x1p-1000, scale = 0x1p-50;
    EXPECT_EQ(tiny * scale, 0.0) << "flush-to-zero is set";
    {
        GradualUnderflow mode;
        EXPECT_EQ(tiny * scale, 0x1p-1050);
    }
    EXPECT_EQ(tiny * scale, 0.0);
}

// Where the reference is put must not matter. The view is at the edge of
// the period-2 disk, partly inside; c = 0.5 escapes at the fifth
// iteration, long before any pixel, and c = -1 has the orbit 0, -1, 0,
// -1, ..., on 0 every other step. Both lie thousands of spacings away.
TEST(DeepReferences, AnywhereNearTheViewGiveTheDirectRender)
{
    const struct {
        const char *name, *re, *im;
    } references[] = {{"escapes at once", "0.5", "0"}, {"through 0", "-1", "0"}, {"a corner", "-1.2505", "0.0505"}};
    const double width = 1e-3;
    DeepCentre centre("-1.25", "0.05", width, 32, 0.37, 0.21);
    const DeepView view = deepView(centre, width, 32, 24, 300);
    const std::vector<uint32_t> direct = directFrame(view);
    for (const auto &r : references) {
        SCOPED_TRACE(r.name);
        DeepCentre at(r.re, r.im, width, 32, 0, 0);
        DeepReference ref(at.re, at.im, deepPrecision(view.spacing), view.budget);
        ASSERT_TRUE(ref.serves(view));
        DeepRenderer renderer;
        std::vector<uint32_t> counts(direct.size());
        const DeepStats stats = renderer.draw(ref, view, KERNEL_SSE, counts.data());
        EXPECT_EQ(differences(counts, direct, view.width), "");
        EXPECT_GT(stats.rebases, 0u);
    }
}

// Pixels inside a minibrot are found when their orbits close, bit for bit,
// and get the direct render's 0 without iterating to the budget: with the
// reference at the minibrot's nucleus, whose orbit closes and loops, and
// with one outside it, which escapes and restarts the pixels every time
// round. The minibrot has period 26 and is about 2e-19 across, near i.
TEST(DeepReferences, LetPixelsInsideAMinibrotEndWhenTheirOrbitsClose)
{
    const char *const re = "0.00000000059295831533170646936927892012540460677010894378664";
    const char *const im = "1.0000000004889769630149607480933875416463412951739";
    const struct {
        const char *name;
        double width, fr, fi;
        uint32_t loop; // the reference's period, 0 when it escapes
    } views[] = {{"reference at the nucleus", 6e-19, 0, 0, 26}, {"reference outside", 1.6e-18, 0.25, 0.0625, 0}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.name);
        DeepCentre centre(re, im, v.width, 32, v.fr, v.fi);
        const DeepView view = deepView(centre, v.width, 32, 24, 10000);
        const std::vector<uint32_t> direct = directFrame(view);
        ASSERT_GT(std::count(direct.begin(), direct.end(), 0u), 20) << "pixels inside";
        DeepReference ref(view.re, view.im, deepPrecision(view.spacing), view.budget);
        EXPECT_EQ(ref.loopLength(), v.loop);
        EXPECT_EQ(ref.escaped(), v.loop == 0);
        for (bool skipping : {false, true}) {
            SCOPED_TRACE(skipping ? "skipping" : "every step");
            DeepRenderer renderer;
            renderer.skipping = skipping;
            std::vector<uint32_t> counts(direct.size());
            const DeepStats stats = renderer.draw(ref, view, KERNEL_SSE, counts.data());
            EXPECT_EQ(differences(counts, direct, view.width), "");
            EXPECT_GT(stats.closed, 10u);
        }
    }
}

// i is a Misiurewicz point: its orbit closes at once on the repelling
// cycle -1 + i, -i. Pixels near it leave that cycle, and skip steps along
// it reach far, so the whole orbit is kept rather than one period of it.
TEST(DeepReferences, OnARepellingCycleKeepTheWholeOrbit)
{
    const double width = 1e-100;
    DeepCentre at("0", "1", width, 32, 0, 0);
    const DeepView view = deepView(at, width, 32, 24, 1000);
    DeepReference ref(view.re, view.im, deepPrecision(view.spacing), 2000);
    EXPECT_EQ(ref.loopLength(), 2u);
    EXPECT_GE(ref.length(), 1998u);
    std::vector<uint32_t> counts(32 * 24);
    DeepRenderer renderer;
    const DeepStats stats = renderer.draw(ref, view, KERNEL_SSE, counts.data());
    EXPECT_EQ(differences(counts, directFrame(view), 32), "");
    EXPECT_GT(stats.skipped, stats.iterations / 2) << "skip steps along the cycle";
}

// One reference serves a zoom while the view stays near it and its
// precision and budget last, and draws the zoomed frames right.
TEST(DeepReferences, ServeTheFramesOfAZoomUntilTheyMustBeComputedAgain)
{
    const double width = 1e-40;
    DeepCentre centre("0", "1", width, 32, 0.37, 0.21);
    const DeepView start = deepView(centre, width, 32, 24, 1000);
    DeepReference ref(start.re, start.im, deepPrecision(start.spacing), start.budget);
    ASSERT_TRUE(ref.escaped());

    // 2^-60 as wide and 5 of its own widths off the start's centre.
    DeepCentre deeper("0", "1", width, 32, 0.37 + 5 * 0x1p-60, 0.21 - 3 * 0x1p-60);
    const DeepView zoomed = deepView(deeper, width * 0x1p-60, 32, 24, 1000);
    EXPECT_TRUE(ref.serves(zoomed));
    std::vector<uint32_t> counts(32 * 24);
    DeepRenderer renderer;
    renderer.draw(ref, zoomed, KERNEL_SSE, counts.data());
    EXPECT_EQ(differences(counts, directFrame(zoomed), 32), "");

    // The centre has 64 bits more than the orbit needs, and the orbit
    // keeps them: it serves 2^128 of zoom.
    EXPECT_TRUE(ref.serves(deepView(deeper, width * 0x1p-120, 32, 24, 1000))) << "precision";
    EXPECT_FALSE(ref.serves(deepView(deeper, width * 0x1p-140, 32, 24, 1000))) << "precision";
    EXPECT_TRUE(ref.serves(deepView(centre, width, 32, 24, 100000))) << "an orbit that escaped, any budget";
    DeepCentre far("0", "1", width, 32, 0.37 + 0x1p21 / 32, 0.21);
    EXPECT_FALSE(ref.serves(deepView(far, width, 32, 24, 1000))) << "distance";

    // -0.75 is inside, where the period-2 disk meets the cardioid, and its
    // orbit comes nearer its fixed point ever more slowly: it never closes.
    DeepCentre inside("-0.75", "0", width, 32, 0, 0);
    const DeepView held = deepView(inside, width, 32, 24, 1000);
    DeepReference bounded(held.re, held.im, deepPrecision(held.spacing), held.budget);
    EXPECT_TRUE(bounded.serves(held));
    EXPECT_EQ(bounded.loopLength(), 0u);
    EXPECT_FALSE(bounded.serves(deepView(inside, width, 32, 24, 1001))) << "budget";
    // -1 + 0.1i is well inside the period-2 disk: its orbit closes on the
    // disk's cycle, and then goes on for ever.
    DeepCentre cycle("-1", "0.1", width, 32, 0, 0);
    DeepReference closed(cycle.re, cycle.im, deepPrecision(held.spacing), 1000);
    EXPECT_EQ(closed.loopLength(), 2u);
    EXPECT_EQ(closed.length(), closed.loopFrom() + 2) << "an attracting cycle, kept to one period";
    EXPECT_TRUE(closed.serves(deepView(cycle, width, 32, 24, 1000000))) << "an orbit that closed, any budget";
    DeepOrbitControl stop;
    stop.cancel = true;
    DeepReference cancelled(held.re, held.im, deepPrecision(held.spacing), held.budget, &stop);
    EXPECT_FALSE(cancelled.serves(held)) << "cancelled";
}

} // namespace

// Explore frames against the scalar model: the grid's points rounded from
// the exact sum, the engine a view gets, and whole frames pixel for pixel
// on every kernel, one thread and many, at the viewer's budget and larger.
#include "counts/frame.h"
#include "deep/deep.h"
#include "render/frame_rows.h"
#include "explore_model.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

ExploreView viewAt(const char *re, const char *im, const char *width)
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &view, &problem)) << problem;
    return view;
}

TEST(ExploreGrid, PointsAreTheExactSumRoundedOnce)
{
    // A centre of 1 + 2^-53 + 2^-80, between two doubles and just above
    // their midpoint; the offset of column 6 is -2^-79, which brings the
    // exact sum below it. Rounding the centre first would give 1 + 2^-52.
    const int W = 16;
    Real centre(128);
    mpfr_set_ui(centre.get(), 1, MPFR_RNDN);
    mpfr_add_d(centre.get(), centre.get(), 0x1p-53, MPFR_RNDN);
    mpfr_add_d(centre.get(), centre.get(), 0x1p-80, MPFR_RNDN);
    char text[120];
    mpfr_snprintf(text, sizeof text, "%.85Rf", centre.get());
    const ExploreView view = viewAt(text, "0", "0x1p-76");
    std::vector<double> re;
    gridColumns(view, W, &re);
    ASSERT_EQ(re.size(), 16u);
    EXPECT_EQ(re[6], 1.0);
    EXPECT_EQ(mpfr_get_d(view.re.get(), MPFR_RNDN) + -0x1p-79, 1.0 + 0x1p-52);
    EXPECT_EQ(re[8], 1.0 + 0x1p-52); // the centre column: the centre itself, rounded
    // Float lanes round the same exact sum to a float.
    std::vector<float> ref;
    gridColumns(view, W, &ref);
    EXPECT_EQ(ref[6], 1.0f);
}

TEST(ExploreGrid, OffsetsRunFromTheLeftAndFromTheTop)
{
    const ExploreView view = viewAt("-0.5", "0.25", "4");
    std::vector<double> re, im;
    gridColumns(view, 8, &re);
    gridRows(view, 8, 4, &im);
    EXPECT_EQ(re, (std::vector<double>{-2.5, -2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0}));
    EXPECT_EQ(im, (std::vector<double>{1.25, 0.75, 0.25, -0.25}));
}

TEST(ExploreGrid, EachViewGetsTheEngineThatResolvesIt)
{
    struct Case {
        const char *re, *im, *width;
        int engine;
    };
    const Case cases[] = {
        {"-0.75", "0", "3.2", ENGINE_FLOAT},
        {"-0.75", "0.1", "1e-1", ENGINE_FLOAT},   // spacing 2^-10.3 of 0.8
        {"-0.75", "0.1", "1e-2", ENGINE_DOUBLE},  // 2^-13.6
        {"-0.75", "0.1", "1e-9", ENGINE_DOUBLE},  // 2^-36.8
        {"-0.75", "0.1", "1e-10", ENGINE_DEEP},   // 2^-40.1
        {"0", "0", "1e-25", ENGINE_FLOAT},        // about 0 the width itself is the scale
        {"0", "0", "1e-30", ENGINE_DOUBLE},       // float's numbers would come near subnormals
        {"0", "0", "1e-287", ENGINE_DEEP},        // and double's
        {"0", "0", "1e-300", ENGINE_DEEP},        // a spacing of 2^-1004
        {"0", "0", "1e-302", ENGINE_DEEP},        // 2^-1010.9, its offsets past a double's range
        {"0", "0", "1e-10000", ENGINE_DEEP},      // 2^-33226
        {"0", "0", "1e-10100", ENGINE_NONE},      // 2^-33559, past the deep engine
    };
    for (const Case &c : cases)
        EXPECT_EQ(engineFor(viewAt(c.re, c.im, c.width), 160, 120, 1), c.engine) << c.re << " " << c.width;
}

// The lanes draw only the budgets at which their frames, drawn again,
// keep the direct render's counts and cost less than the deep engine's:
// the higher the budget, the wider the spacing they need. Beyond that the
// deep engine draws, up to the budgets it holds. At 160 pixels, a width of
// 1e-9 is a spacing of 2^-36.8 of the coordinates, 1e-8 2^-33.5, 2e-7
// 2^-29.2, 2e-6 2^-25.8.
TEST(ExploreGrid, EachBudgetGetsAnEngineThatKeepsItsCounts)
{
    struct Case {
        const char *width;
        uint32_t budget;
        int engine;
    };
    const Case cases[] = {
        {"3.2", FLOAT_LANES_BUDGET, ENGINE_FLOAT},
        {"3.2", FLOAT_LANES_BUDGET + 1, ENGINE_DOUBLE},
        {"1e-9", 1, ENGINE_DOUBLE},
        {"1e-9", 1000, ENGINE_DOUBLE},
        {"1e-9", 1001, ENGINE_DEEP},
        {"1e-8", 4000, ENGINE_DOUBLE},
        {"1e-8", 4001, ENGINE_DEEP},
        {"2e-7", 16000, ENGINE_DOUBLE},
        {"2e-7", 16001, ENGINE_DEEP},
        {"2e-6", LANES_CHECK_BUDGET, ENGINE_DOUBLE},
        {"2e-6", LANES_CHECK_BUDGET + 1, ENGINE_DEEP},
        {"3.2", DEEP_MAX_BUDGET, ENGINE_DEEP},
        {"3.2", DEEP_MAX_BUDGET + 1, ENGINE_DOUBLE}, // more than the deep engine holds
        {"1e-13", DEEP_MAX_BUDGET + 1, ENGINE_DEEP},  // refused by the options
    };
    for (const Case &c : cases)
        EXPECT_EQ(engineFor(viewAt("-0.75", "0.1", c.width), 160, 120, c.budget), c.engine)
            << c.width << " " << c.budget;
}

TEST(ExploreGrid, CountsBeyond255GoRoundThePalette)
{
    const uint32_t counts[] = {0, 1, 238, 255, 256, 300, 510, 511, 1000000};
    const unsigned char slots[] = {0, 1, 238, 255, 1, 45, 255, 1, 1 + 999999 % 255};
    for (size_t k = 0; k < sizeof counts / sizeof counts[0]; k++)
        EXPECT_EQ(paletteSlot(counts[k]), slots[k]) << counts[k];
}

// Views with inside and outside, long and short counts side by side.
struct FrameCase {
    const char *name, *re, *im, *width;
    uint32_t budget;
    int engine;
};

const FrameCase FRAMES[] = {
    {"start view", "-0.75", "0", "3.2", 239, ENGINE_FLOAT},
    {"start view, budget 5000", "-0.75", "0", "3.2", 5000, ENGINE_FLOAT},
    // Budgets that end within the first round of passes, and just after it.
    {"start view, budget 1", "-0.75", "0", "3.2", 1, ENGINE_FLOAT},
    {"start view, budget 20", "-0.75", "0", "3.2", 20, ENGINE_FLOAT},
    {"start view, budget 33", "-0.75", "0", "3.2", 33, ENGINE_FLOAT},
    {"seahorse valley", "-0.7435669", "0.1314023", "0.004", 1000, ENGINE_FLOAT},
    {"seahorse valley, deeper", "-0.74364388703715", "0.13182590420533", "2e-7", 239, ENGINE_DOUBLE},
    {"the cusp of the cardioid, budget 20000", "0.25", "0", "2e-7", 20000, ENGINE_DOUBLE},
    // Mostly inside: squares of pixels proved inside before the lanes run
    // (at this budget, and about the cusp above at every budget), and
    // beside them pixels that are not; and a minibrot whose cycles attract
    // so weakly that its pixels run long.
    {"a minibrot of period 3, budget 64", "-1.7549", "0", "0.01", 64, ENGINE_FLOAT},
    {"a minibrot in the seahorse valley, budget 3504", "-0.743643887037151", "0.131825904205330", "1e-6", 3504,
     ENGINE_DOUBLE},
};

class ExploreFrames : public EveryKernel {};

TEST_P(ExploreFrames, AreTheModelsPixelForPixel)
{
    // Not a multiple of any vector's lanes, so rows end inside a segment.
    const int W = 97, H = 72;
    const int most = omp_get_num_procs();
    for (const FrameCase &c : FRAMES) {
        const ExploreView view = viewAt(c.re, c.im, c.width);
        ASSERT_TRUE(lanesHoldGrid(c.engine, view, W, H)) << c.name;
        const std::vector<uint32_t> expected = modelExploreFrame(view.re.get(), view.im.get(), view.width, W, H,
                                                                 c.budget, c.engine == ENGINE_DOUBLE);
        for (int threads : {1, most}) {
            omp_set_num_threads(threads);
            std::vector<uint32_t> counts(expected.size(), 0xdeadbeef);
            drawWith(c.engine, view, W, H, c.budget, counts.data(), GetParam());
            size_t differ = 0, first = 0;
            for (size_t k = counts.size(); k-- > 0;)
                if (counts[k] != expected[k])
                    differ++, first = k;
            EXPECT_EQ(differ, 0u) << c.name << ", " << threads << " threads: first at (" << first % W << ", "
                                  << first / W << "): " << counts[first] << " for " << expected[first];
        }
        omp_set_num_threads(most);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL(ExploreFrames);

// The frames above must exercise what they are meant to: counts at the
// end of each budget, long ones, and the inside.
// A frame drawn in parts, as the viewer draws a long one, is the frame
// drawn at once, on every engine: the rows from where a part begins are
// those of the whole frame, and a part stopped before it begins leaves the
// counts as they were, as does one given up before it begins.
TEST(ExploreFrames, InPartsAreTheWholeFrame)
{
    const int W = 40, H = 30;
    const struct {
        const char *re, *im, *width;
        int engine;
        int first; // where a part left off: a whole run of rows
    } cases[] = {
        {"-0.75", "0.1", "0.5", ENGINE_FLOAT, 8},
        {"-0.743643887037", "0.131825904205", "1e-9", ENGINE_DOUBLE, 28},
        {"-0.7436438870371587", "0.1318259042053119", "1e-13", ENGINE_DEEP, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const ExploreView view = viewAt(c.re, c.im, c.width);
        ASSERT_EQ(engineFor(view, W, H, 1), c.engine);
        // Lanes frames drawn once, and drawn again as explore mode draws
        // them (which pixels are drawn again must not depend on where a
        // part began).
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(checked ? "drawn again" : "drawn once");
            std::vector<uint32_t> whole(W * H);
            drawWith(c.engine, view, W, H, 2000, whole.data(), KERNEL_SSE, nullptr, nullptr, checked);
            std::vector<uint32_t> counts(W * H, 7u);
            FrameRows part;
            part.first = c.first;
            drawWith(c.engine, view, W, H, 2000, counts.data(), KERNEL_SSE, &part, nullptr, checked);
            EXPECT_EQ(part.done, H);
            EXPECT_TRUE(std::equal(counts.begin() + c.first * W, counts.end(), whole.begin() + c.first * W));
            EXPECT_TRUE(std::all_of(counts.begin(), counts.begin() + c.first * W, [](uint32_t n) { return n == 7; }));
        }

        for (const bool quitting : {false, true}) {
            SCOPED_TRACE(quitting ? "abandoned" : "stopped");
            std::vector<uint32_t> untouched(W * H, 7u);
            FrameRows stopped;
            stopped.first = c.first;
            (quitting ? stopped.abandon : stopped.stop) = true;
            drawWith(c.engine, view, W, H, 2000, untouched.data(), KERNEL_SSE, &stopped);
            EXPECT_EQ(stopped.done, c.first);
            EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint32_t n) { return n == 7; }));
        }
    }
}

// A frame stopped at any moment and taken up again where it stopped, over
// and over, as the viewer does while input comes in, is the frame drawn at
// once. Beside -0.75 the pixels inside take their whole budget, so the
// frames last long enough to be stopped many times.
TEST(ExploreFrames, StoppedAnywhereAndTakenUpAreTheWholeFrame)
{
    const int W = 40, H = 30;
    const struct {
        const char *re, *im, *width;
        uint32_t budget;
    } cases[] = {
        {"-0.75", "0.0001", "0.001", 300000},
        {"-0.75", "0", "1e-14", 30000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const ExploreView view = viewAt(c.re, c.im, c.width);
        std::vector<uint32_t> whole(W * H);
        drawCounts(view, W, H, c.budget, whole.data(), KERNEL_SSE);
        std::vector<uint32_t> counts(W * H, 7u);
        int done = 0, parts = 0;
        while (done < H && parts < 100000) {
            FrameRows part;
            part.first = done;
            std::thread stopper([&part] {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                part.stop = true;
            });
            drawCounts(view, W, H, c.budget, counts.data(), KERNEL_SSE, &part);
            stopper.join();
            ASSERT_GE(part.done, done);
            done = part.done;
            parts++;
        }
        EXPECT_EQ(done, H);
        EXPECT_TRUE(counts == whole) << "in " << parts << " parts";
    }
}

TEST(ExploreFrames, CasesReachWhatTheyTest)
{
    const FrameCase &deep = FRAMES[7];
    const ExploreView view = viewAt(deep.re, deep.im, deep.width);
    const std::vector<uint32_t> counts =
        modelExploreFrame(view.re.get(), view.im.get(), view.width, 97, 72, deep.budget, true);
    uint32_t most = 0;
    size_t inside = 0;
    for (uint32_t n : counts) {
        most = std::max(most, n);
        inside += n == 0;
    }
    EXPECT_GT(most, 15000u);
    EXPECT_GT(inside, 0u);
}

} // namespace

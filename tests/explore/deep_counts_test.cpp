// Deep explore views: the reference orbit computed on its own thread while
// the viewer waits, reused while zooming, and computed again when the view
// has gone where it cannot serve; the frames the same as those drawn with
// an orbit computed on the spot.
#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int W = 32, H = 24;
constexpr uint32_t BUDGET = 1000;

ExploreView viewAt(const char *re, const char *im, const char *width)
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &view, &problem)) << problem;
    EXPECT_EQ(engineFor(view, W, H, BUDGET), ENGINE_DEEP);
    return view;
}

// Waits (at most a minute) for the view's orbit, which must not be there
// at first.
bool waitForOrbit(const ExploreView &view)
{
    if (deepFrameReady(view, W, H, BUDGET))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!deepFrameReady(view, W, H, BUDGET))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

std::vector<uint32_t> counts(const ExploreView &view)
{
    std::vector<uint32_t> c(W * H);
    drawDeepCounts(view, W, H, BUDGET, c.data(), KERNEL_SSE);
    return c;
}

TEST(ExploreDeep, OrbitsComeFromTheirOwnThreadAndServeAZoomUntilTheyCannot)
{
    const ExploreView start = viewAt("3.7e-41", "1.000000000000000000000000000000000000000021", "1e-40");
    ASSERT_TRUE(waitForOrbit(start));
    counts(start);
    EXPECT_TRUE(lastDeepFrame().newReference);

    // Zoomed in 2^12 about a point off the centre, which is then 45 000
    // spacings from the orbit's point: the same orbit.
    ExploreView zoomed = start;
    zoomAbout(&zoomed, W, H, 5, 7, 0x1p12);
    EXPECT_TRUE(deepFrameReady(zoomed, W, H, BUDGET));
    const std::vector<uint32_t> reused = counts(zoomed);
    EXPECT_FALSE(lastDeepFrame().newReference);
    const DeepView deep = deepViewOf(zoomed, W, H, BUDGET);
    int differ = 0;
    for (int k = 0; k < W * H; k++)
        differ += reused[k] != deepDirectCount(deep, k % W, k / W);
    EXPECT_EQ(differ, 0);

    // Panned 2^21 pixels away: the kept orbit can no longer serve.
    ExploreView far = zoomed;
    panBy(&far, W, 0x1p21, 0);
    ASSERT_TRUE(waitForOrbit(far));
    const std::vector<uint32_t> fromThread = counts(far);
    EXPECT_TRUE(lastDeepFrame().newReference);

    // The frame of an orbit computed on the spot is the same.
    ExploreView elsewhere = viewAt("-0.75", "0.1", "1e-30");
    counts(elsewhere);
    EXPECT_TRUE(lastDeepFrame().newReference);
    EXPECT_EQ(counts(far), fromThread);
}

// Each engine keeps its own orbit: a second one computes its own for a view
// the first already serves, and both draw the same frame.
TEST(ExploreDeep, EnginesOfTheirOwnKeepTheirOwnOrbits)
{
    const ExploreView view = viewAt("-0.75", "0.1", "1e-30");
    DeepEngine first, second;
    std::vector<uint32_t> a(W * H), b(W * H);
    first.draw(view, W, H, BUDGET, a.data(), KERNEL_SSE);
    EXPECT_TRUE(first.lastFrame().newReference);
    EXPECT_TRUE(first.frameReady(view, W, H, BUDGET));
    EXPECT_FALSE(second.frameReady(view, W, H, BUDGET)) << "the second engine has no orbit yet";
    second.draw(view, W, H, BUDGET, b.data(), KERNEL_SSE);
    EXPECT_TRUE(second.lastFrame().newReference);
    EXPECT_EQ(a, b);
    first.draw(view, W, H, BUDGET, a.data(), KERNEL_SSE);
    EXPECT_FALSE(first.lastFrame().newReference);
    EXPECT_EQ(a, b);
}

// The share of a frame's pixels whose count drawCounts gives as the
// direct render does.
double shareExact(const ExploreView &view, int w, int h, uint32_t budget)
{
    const int pixels = w * h;
    std::vector<uint32_t> drawn(pixels), direct(pixels);
    drawCounts(view, w, h, budget, drawn.data(), KERNEL_SSE);
    const DeepView deep = deepViewOf(view, w, h, budget);
#pragma omp parallel for schedule(dynamic)
    for (int k = 0; k < pixels; k++)
        direct[k] = deepDirectCount(deep, k % w, k / w);
    int same = 0;
    for (int k = 0; k < pixels; k++)
        same += drawn[k] == direct[k];
    return static_cast<double>(same) / pixels;
}

// A view about (re, im) whose pixel spacing in a w-pixel window is 2^r of
// its largest coordinate (the larger of |re| and |im| here, and half the
// window's width beside it).
ExploreView viewAtSpacing(const char *re, const char *im, double r, int w)
{
    // s = 2^r (largest + w s / 2)
    const double largest = std::max(std::fabs(std::atof(re)), std::fabs(std::atof(im)));
    const double s = largest * std::exp2(r) / (1 - std::exp2(r) * w / 2);
    char width[40];
    std::snprintf(width, sizeof width, "%.6g", s * w);
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &view, &problem)) << problem;
    return view;
}

// On both sides of every line between engines, and of the budget from
// which lanes frames are drawn again, the frame has the direct render's
// counts on 99.9 % of its pixels or more, whole frames compared. Beside
// each line the view is a quarter of an octave of spacing away.
// Views nobody tuned to: a Misiurewicz point of the seahorse valley, i,
// and beside the start view.
TEST(ExploreDeep, FramesOnBothSidesOfEveryEnginesLimitKeepTheDirectRendersCounts)
{
    // 1728 pixels: one may differ.
    constexpr int w = 48, h = 36;
    struct Side {
        const char *re, *im;
        uint32_t budget;
        double limit; // log2 of the spacing against the largest coordinate
    };
    // Past 1e-6 the valleys' centres lie inside minibrots; the
    // Misiurewicz points keep their boundary at every depth.
    const char *const seahorse[] = {"-0.77568377", "0.13646737"};
    const char *const i[] = {"0", "1"};
    const auto at = [](uint32_t budget) { return static_cast<double>(doubleLanesSpacing(budget)); };
    const Side sides[] = {
        {"-0.75", "0.1", FLOAT_LANES_BUDGET, FLOAT_LANES_SPACING},
        {seahorse[0], seahorse[1], DOUBLE_ONCE_BUDGET, at(DOUBLE_ONCE_BUDGET)},
        {seahorse[0], seahorse[1], 1000, at(1000)},
        {i[0], i[1], 4000, at(4000)},
        {seahorse[0], seahorse[1], 16000, at(16000)},
        {i[0], i[1], LANES_CHECK_BUDGET, at(LANES_CHECK_BUDGET)},
    };
    for (const Side &side : sides)
        for (const double off : {0.25, -0.25}) {
            const ExploreView view = viewAtSpacing(side.re, side.im, side.limit + off, w);
            const int engine = engineFor(view, w, h, side.budget);
            SCOPED_TRACE(std::string(side.re) + " at 2^" + std::to_string(side.limit + off) + ", budget " +
                         std::to_string(side.budget) + ": " + engineName(engine));
            EXPECT_EQ(engine, off > 0 ? (side.limit == FLOAT_LANES_SPACING ? ENGINE_FLOAT : ENGINE_DOUBLE)
                                      : (side.limit == FLOAT_LANES_SPACING ? ENGINE_DOUBLE : ENGINE_DEEP));
            EXPECT_GE(shareExact(view, w, h, side.budget), 0.999);
        }
    // Beside the start view, at the budgets where the float lanes give way
    // to the double lanes, drawn once and then again.
    ExploreView start;
    std::string problem;
    ASSERT_TRUE(parseView("-0.6", "0.4", "3.2", &start, &problem)) << problem;
    for (const uint32_t budget : {FLOAT_LANES_BUDGET, FLOAT_LANES_BUDGET + 1, DOUBLE_ONCE_BUDGET, DOUBLE_ONCE_BUDGET + 1, 4000u}) {
        SCOPED_TRACE(budget);
        EXPECT_EQ(engineFor(start, w, h, budget), budget <= FLOAT_LANES_BUDGET ? ENGINE_FLOAT : ENGINE_DOUBLE);
        EXPECT_GE(shareExact(start, w, h, budget), 0.999);
    }
}

// Views of the seahorse valley where a count of a few in a thousand went
// wrong when drawn once: at 1e-3 and 1e-10 in the lanes, and at 1e-13,
// just past what double precision resolves, in the deep engine, whose
// perturbation in doubles changed 17 of the 6912 counts.
TEST(ExploreDeep, FramesNearTheBoundaryKeepTheDirectRendersCountsAtEveryDepth)
{
    const struct {
        const char *width;
        int w, h;
        uint32_t budget;
    } views[] = {{"1e-3", 64, 48, 2000}, {"1e-10", 64, 48, 5000}, {"1e-13", 96, 72, 5000}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.width);
        ExploreView view;
        std::string problem;
        ASSERT_TRUE(parseView("-0.743643887037151", "0.131825904205330", v.width, &view, &problem)) << problem;
        EXPECT_GE(shareExact(view, v.w, v.h, v.budget), 0.999);
    }
}

// A view drawn twice (near double precision) stopped anywhere, in its
// first frame or its second, and taken up again as the viewer does, ends
// as the frame drawn at once.
TEST(ExploreDeep, AFrameDrawnTwiceStoppedAnywhereIsTheFrameDrawnAtOnce)
{
    constexpr int w = 96, h = 72;
    constexpr uint32_t budget = 5000;
    ExploreView view;
    std::string problem;
    ASSERT_TRUE(parseView("-0.743643887037151", "0.131825904205330", "1e-13", &view, &problem)) << problem;
    std::vector<uint32_t> whole(w * h);
    DeepEngine once;
    once.draw(view, w, h, budget, whole.data(), KERNEL_SSE);
    ASSERT_GT(once.lastFrame().directPixels, 0u) << "the view is drawn twice";
    for (int start : {500, 5000, 50000}) {
        SCOPED_TRACE(start);
        DeepEngine parts;
        std::vector<uint32_t> counts(w * h, 7u);
        FrameRows rows;
        int calls = 0, microseconds = start;
        do {
            const int before = rows.done;
            rows.first = rows.done;
            rows.stop = false;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
                rows.stop = true;
            });
            parts.draw(view, w, h, budget, counts.data(), KERNEL_SSE, &rows);
            stopper.join();
            // A busy machine may stop a part before its first row: wait longer.
            if (rows.done <= before)
                microseconds *= 2;
            calls++;
        } while (rows.done < h);
        EXPECT_EQ(counts, whole) << calls << " calls";
    }
}

} // namespace

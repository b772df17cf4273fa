// Deep explore views: the reference orbit computed on its own thread while
// the viewer waits, reused while zooming, and computed again when the view
// has gone where it cannot serve; the frames the same as those drawn with
// an orbit computed on the spot.
#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Views of the seahorse valley where a count of a few in a thousand went
// wrong: the float lanes at 1e-3 and the double lanes at 1e-10 (budgets
// beyond what they keep), and at 1e-13, just past what double precision
// resolves, the deep engine itself, whose perturbation in doubles changed
// 17 of the 6912 counts. The whole frame against the direct render.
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
        ASSERT_EQ(engineFor(view, v.w, v.h, v.budget), ENGINE_DEEP);
        const int pixels = v.w * v.h;
        std::vector<uint32_t> drawn(pixels), direct(pixels);
        drawCounts(view, v.w, v.h, v.budget, drawn.data(), KERNEL_SSE);
        const DeepView deep = deepViewOf(view, v.w, v.h, v.budget);
#pragma omp parallel for schedule(dynamic)
        for (int k = 0; k < pixels; k++)
            direct[k] = deepDirectCount(deep, k % v.w, k / v.w);
        int differ = 0;
        for (int k = 0; k < pixels; k++)
            differ += drawn[k] != direct[k];
        EXPECT_LE(differ, pixels / 1000) << differ << " of " << pixels << " pixels differ";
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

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
    EXPECT_EQ(engineFor(view, W, H), ENGINE_DEEP);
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

} // namespace

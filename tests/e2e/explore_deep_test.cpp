// Explore mode past double precision, in a real X server: a view 1e-13
// wide is drawn by the deep engine, pixel for pixel the direct MPFR
// render's colours, with the caption saying so; holding the right button
// zooms back out to the double lanes. And a view 1e-320 wide, below the
// range of a double, the same way, zooming back out past 1e-300.
// (1e-320 is below the least normal double, 2.2e-308.)
#include "harness.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

constexpr int W = 96, H = 72;
const char *const RE = "-0.7436438870371587", *const IM = "0.1318259042053119", *const WIDTH = "1e-13";
constexpr uint32_t BUDGET = 2000;

std::vector<uint32_t> directPicture(const char *re, const char *im, const char *width, int w, int h, uint32_t budget)
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &view, &problem)) << problem;
    EXPECT_EQ(engineFor(view, w, h, budget), ENGINE_DEEP);
    const DeepView deep = deepViewOf(view, w, h, budget);
    std::vector<uint32_t> picture(w * h);
#pragma omp parallel for schedule(dynamic)
    for (int k = 0; k < w * h; k++)
        picture[k] = paletteColour(paletteSlot(deepDirectCount(deep, k % w, k / w)));
    return picture;
}

TEST(ExploreDeepViewer, DrawsTheDirectRenderPastDoublePrecisionAndZoomsBackOutToDoubleLanes)
{
    const std::vector<uint32_t> expected = directPicture(RE, IM, WIDTH, W, H, BUDGET);
    XServer x;
    ASSERT_TRUE(x.ok());
    Display *d = x.display;
    // The speed test's colours, one sample a pixel: the counts themselves.
    Viewer viewer(x.name(), {"--explore", std::to_string(W), std::to_string(H), "--at", RE, IM, WIDTH, "--iterations",
                             std::to_string(BUDGET), "--palette", "classic", "--samples", "1"});
    const Window window = waitForViewerWindow(d, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    std::string first;
    ASSERT_TRUE(pollUntil(60.0, [&] { return capture(d, window) == expected; }))
        << countDifferences(capture(d, window), expected, W, &first) << " pixels differ, the first " << first << "; "
        << caption(d, window);
    const auto says = [&](const char *what) { return caption(d, window).find(what) != std::string::npos; };
    // (The caption names the deep view while its orbit is computed, too.)
    EXPECT_TRUE(pollUntil(30.0, [&] { return says(" deep") && !says("reference orbit"); })) << caption(d, window);

    // The double lanes take over only at budgets they keep exact.
    movePointer(d, window, W / 2, H / 2);
    for (const char *budget : {" 1000 iterations", " 500 iterations", " 250 iterations"}) {
        setKey(d, XK_minus, true);
        setKey(d, XK_minus, false);
        ASSERT_TRUE(pollUntil(30.0, [&] { return says(budget); })) << caption(d, window);
    }
    setButton(d, 3, true);
    const bool out = pollUntil(60.0, [&] { return says(" double"); });
    setButton(d, 3, false);
    EXPECT_TRUE(out) << caption(d, window);

    setKey(d, XK_Escape, true);
    setKey(d, XK_Escape, false);
    ASSERT_TRUE(viewer.waitExit(30.0));
    EXPECT_EQ(viewer.status, 0) << viewer.err();
}

// 0.37 of the width right of the Misiurewicz point i, whose detail goes on
// at every depth: the width, its spacing and the offsets below the range
// of a double.
TEST(ExploreDeepViewer, DrawsTheDirectRenderBelowTheRangeOfADoubleAndZoomsOutPastIt)
{
    constexpr int w = 64, h = 48;
    const char *const re = "3.7e-321", *const im = "1", *const width = "1e-320";
    constexpr uint32_t budget = 3000;
    const std::vector<uint32_t> expected = directPicture(re, im, width, w, h, budget);
    XServer x;
    ASSERT_TRUE(x.ok());
    Display *d = x.display;
    Viewer viewer(x.name(), {"--explore", std::to_string(w), std::to_string(h), "--at", re, im, width, "--iterations",
                             std::to_string(budget), "--palette", "classic", "--samples", "1"});
    const Window window = waitForViewerWindow(d, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    std::string first;
    ASSERT_TRUE(pollUntil(60.0, [&] { return capture(d, window) == expected; }))
        << countDifferences(capture(d, window), expected, w, &first) << " pixels differ, the first " << first << "; "
        << caption(d, window);
    EXPECT_NE(caption(d, window).find("width 1e-320"), std::string::npos) << caption(d, window);

    // Out until the width is above 1e-290: its exponent in the caption.
    const auto widthExponent = [&] {
        const std::string c = caption(d, window);
        const size_t at = c.find("width "), e = c.find('e', at + 6);
        return at == std::string::npos || e == std::string::npos ? 0 : std::atoi(c.c_str() + e + 1);
    };
    // At 2^16 a second: the rate doubled four times.
    movePointer(d, window, w / 3, h / 2);
    for (const char *rate : {"zoom x4/s", "zoom x16/s", "zoom x256/s", "zoom x6.55e+04/s"}) {
        setKey(d, XK_bracketright, true);
        setKey(d, XK_bracketright, false);
        EXPECT_TRUE(pollUntil(30.0, [&] { return caption(d, window).find(rate) != std::string::npos; }))
            << caption(d, window);
    }
    setButton(d, 3, true);
    const bool out = pollUntil(60.0, [&] { return widthExponent() > -290 && widthExponent() < 0; });
    setButton(d, 3, false);
    EXPECT_TRUE(out) << caption(d, window);
    EXPECT_NE(caption(d, window).find(" deep"), std::string::npos) << caption(d, window);

    setKey(d, XK_Escape, true);
    setKey(d, XK_Escape, false);
    ASSERT_TRUE(viewer.waitExit(30.0));
    EXPECT_EQ(viewer.status, 0) << viewer.err();
}

} // namespace

// Explore mode past double precision, in a real X server: a view 1e-13
// wide is drawn by the deep engine, pixel for pixel the direct MPFR
// render's colours, with the caption saying so; holding the right button
// zooms back out to the double lanes.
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

std::vector<uint32_t> directPicture()
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(RE, IM, WIDTH, &view, &problem)) << problem;
    EXPECT_EQ(engineFor(view, W, H), ENGINE_DEEP);
    const DeepView deep = deepViewOf(view, W, H, BUDGET);
    std::vector<uint32_t> picture(W * H);
    for (int k = 0; k < W * H; k++)
        picture[k] = paletteColour(paletteSlot(deepDirectCount(deep, k % W, k / W)));
    return picture;
}

TEST(ExploreDeepViewer, DrawsTheDirectRenderPastDoublePrecisionAndZoomsBackOutToDoubleLanes)
{
    const std::vector<uint32_t> expected = directPicture();
    XServer x;
    ASSERT_TRUE(x.ok());
    Display *d = x.display;
    Viewer viewer(x.name(), {"--explore", std::to_string(W), std::to_string(H), "--at", RE, IM, WIDTH, "--iterations",
                             std::to_string(BUDGET)});
    const Window window = waitForViewerWindow(d, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    std::string first;
    ASSERT_TRUE(pollUntil(60.0, [&] { return capture(d, window) == expected; }))
        << countDifferences(capture(d, window), expected, W, &first) << " pixels differ, the first " << first << "; "
        << caption(d, window);
    const auto says = [&](const char *what) { return caption(d, window).find(what) != std::string::npos; };
    EXPECT_TRUE(pollUntil(30.0, [&] { return says(" deep"); })) << caption(d, window);
    EXPECT_FALSE(says("computing")) << caption(d, window);

    movePointer(d, window, W / 2, H / 2);
    setButton(d, 3, true);
    const bool out = pollUntil(60.0, [&] { return says(" double"); });
    setButton(d, 3, false);
    EXPECT_TRUE(out) << caption(d, window);

    setKey(d, XK_Escape, true);
    setKey(d, XK_Escape, false);
    ASSERT_TRUE(viewer.waitExit(30.0));
    EXPECT_EQ(viewer.status, 0) << viewer.err();
}

} // namespace

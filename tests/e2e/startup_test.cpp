// Start-up as a user sees it: the window's size and caption, the first
// picture, and the refusals that come before any window.
#include "harness.h"

#include <gtest/gtest.h>

namespace {

// Compared with the window's whole caption, so any change to the viewer's wording or punctuation
// must be repeated here.
const char *const USAGE = "Left click to zoom-in, right-click to zoom-out, ESC to quit...";

// Waits until the window shows exactly the model's picture of the view.
void expectPicture(Display *display, Window window, int width, int height, const View &view)
{
    const std::vector<uint32_t> expected = expectedPicture(width, height, view);
    std::vector<uint32_t> shown;
    pollUntil(20.0, [&] {
        shown = capture(display, window);
        return shown == expected;
    });
    std::string first;
    EXPECT_EQ(countDifferences(shown, expected, width, &first), 0u) << "first difference at " << first;
}

// Needs no viewer or X server: it pins the test's own palette to fixed values, since the expected
// pictures are made of these colours and a wrong palette would make them all wrong.
TEST(StartUp, PaletteModelHasTheTableColours)
{
    const struct {
        int slot;
        uint32_t colour;
    } slots[] = {{0, 0x000000},   {1, 0x1000f0},   {15, 0xf00010},  {16, 0x000000},
                 {17, 0x001000},  {63, 0xf0f000},  {120, 0x808080}, {121, 0x707070},
                 {127, 0x101010}, {129, 0x1000f0}, {238, 0xe0e0e0}};
    for (const auto &s : slots)
        EXPECT_EQ(paletteColour(s.slot), s.colour) << "slot " << s.slot;
}

TEST(StartUp, DefaultWindowShowsTheUsageAndTheStartView)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    Viewer viewer(x.name(), {});
    const Window window = waitForViewerWindow(x.display, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    int wx, wy, width, height;
    windowGeometry(x.display, window, &wx, &wy, &width, &height);
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(caption(x.display, window), USAGE);
    expectPicture(x.display, window, 480, 360, startViewFor(480, 360));
    // Frames keep coming, but nothing changes without input.
    EXPECT_TRUE(viewer.running());
    // Asked again once the start picture has been shown, so a caption that changes while frames
    // are drawn is caught too.
    EXPECT_EQ(caption(x.display, window), USAGE);
}

TEST(StartUp, WindowSizeFollowsAPairOfArguments)
{
    // Each side is rounded down to a multiple of 16: 600 is 37 * 16 + 8 and becomes 592, 401
    // becomes 400. Text after the digits is ignored, as in "800x". One or three arguments leave
    // the default 480 x 360, whose height is not rounded.
    const struct {
        std::vector<std::string> arguments;
        int width, height;
    } cases[] = {
        {{"640", "480"}, 640, 480},        {{"600", "401"}, 592, 400},
        {{"800x", "600"}, 800, 592},       {{"960", "480"}, 960, 480},
        {{"640"}, 480, 360},               {{"640", "480", "32"}, 480, 360},
    };
    XServer x;
    ASSERT_TRUE(x.ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Viewer viewer(x.name(), c.arguments);
        const Window window = waitForViewerWindow(x.display, 30.0);
        ASSERT_NE(window, 0u) << viewer.err();
        int wx, wy, width, height;
        windowGeometry(x.display, window, &wx, &wy, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        expectPicture(x.display, window, c.width, c.height, startViewFor(c.width, c.height));
        viewer.kill();
        // The cases share one X server, and waitForViewerWindow takes a mapped window by its title
        // alone, so the last viewer's window has to be gone before the next case looks for its
        // own.
        pollUntil(10.0, [&] { return mappedWindows(x.display).empty(); });
    }
}

TEST(StartUp, UnusableSizesAreRefusedBeforeAnyWindow)
{
    // The sizes in the messages are the rounded ones. Rounding goes towards zero, so -20 gives -16
    // and 15 gives 0. 99999999999 is held to 2147483647 first, then rounded to 2147483632. In the
    // last case both sides are within range, and only the pixel count is too large.
    const struct {
        std::vector<std::string> arguments;
        const char *says;
    } cases[] = {
        {{"0", "0"}, "give a 0 x 0 image; each must be from 16 to 65520"},
        {{"-20", "-20"}, "give a -16 x -16 image; each must be from 16 to 65520"},
        {{"abc", "def"}, "'abc' 'def' give a 0 x 0 image"},
        {{"15", "15"}, "give a 0 x 0 image; each must be from 16 to 65520"},
        {{"640", "8"}, "give a 640 x 0 image"},
        // X gives a window's sides as 16-bit numbers.
        {{"65536", "16"}, "give a 65536 x 16 image; each must be from 16 to 65520"},
        {{"99999999999", "16"}, "give a 2147483632 x 16 image"},
        {{"65520", "65520"}, "65520 x 65520 image of 4292870400 pixels; at most 2147483647"},
    };
    XServer x;
    ASSERT_TRUE(x.ok());
    // Listening has to begin before the first viewer starts; the single check after the loop then
    // covers every case, even a window that was mapped only briefly.
    watchForMaps(x.display);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Viewer viewer(x.name(), c.arguments);
        ASSERT_TRUE(viewer.waitExit(30.0));
        EXPECT_EQ(viewer.status, 2);
        const std::string err = viewer.err();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // The first newline must be the last character. Empty output would pass here as well,
        // since npos equals 0 - 1, but the search above fails for it.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(viewer.out(), "");
    }
    EXPECT_FALSE(sawMap(x.display));
}

TEST(StartUp, DisplayFailureEndsWithStatusOneAndNoWindow)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    watchForMaps(x.display);
    // The X server itself works, so the failure comes from the driver name alone, and a window
    // opened in spite of it would be noticed.
    Viewer viewer(x.name(), {}, {"SDL_VIDEODRIVER=nosuchdriver"});
    ASSERT_TRUE(viewer.waitExit(30.0));
    EXPECT_EQ(viewer.status, 1);
    // Only the beginning is compared, as the rest is SDL's own error text.
    EXPECT_EQ(viewer.err().rfind("Couldn't initialize SDL: ", 0), 0u) << viewer.err();
    EXPECT_FALSE(sawMap(x.display));
}

TEST(StartUp, HelpAndVersionAreAnsweredWithoutAWindow)
{
    // The first argument decides: a size after it neither opens a window nor changes the answer.
    // The version is joined to its prefix at compile time, so the macro must be a string literal.
    const struct {
        std::vector<std::string> args;
        const char *begins;
    } questions[] = {
        {{"--help"}, "Usage: mandel [WIDTH HEIGHT]\n"},
        {{"-h", "640", "480"}, "Usage: mandel [WIDTH HEIGHT]\n"},
        {{"--version"}, "mandel " MANDEL_PROJECT_VERSION},
        {{"--version", "640", "480"}, "mandel " MANDEL_PROJECT_VERSION},
    };
    XServer x;
    ASSERT_TRUE(x.ok());
    watchForMaps(x.display);
    for (const auto &q : questions) {
        SCOPED_TRACE(q.args[0] + " with " + std::to_string(q.args.size() - 1) + " more");
        Viewer viewer(x.name(), q.args);
        ASSERT_TRUE(viewer.waitExit(30.0));
        EXPECT_EQ(viewer.status, 0);
        EXPECT_EQ(viewer.out().rfind(q.begins, 0), 0u) << viewer.out();
        EXPECT_EQ(viewer.err(), "");
    }
    EXPECT_FALSE(sawMap(x.display));
}

} // namespace

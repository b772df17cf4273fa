// Zooming with real mouse buttons: about the point under the cursor, the
// button rules of the input poll, and the switch between precisions.
#include "harness.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// A small window keeps the model's frames cheap when searching for the
// number of steps the viewer took.
constexpr int WIDTH = 160, HEIGHT = 128;

struct Session {
    XServer x;
    std::unique_ptr<Viewer> viewer;
    Window window = 0;

    void start(const std::vector<std::string> &arguments)
    {
        ASSERT_TRUE(x.ok());
        viewer = std::make_unique<Viewer>(x.name(), arguments);
        window = waitForViewerWindow(x.display, 30.0);
        ASSERT_NE(window, 0u) << viewer->err();
    }
};

// The picture once the viewer keeps drawing the same frame.
std::vector<uint32_t> steadyPicture(Display *display, Window window)
{
    std::vector<uint32_t> previous = capture(display, window), now;
    pollUntil(10.0, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = capture(display, window);
        const bool same = now == previous;
        previous = now;
        return same;
    });
    return now;
}

// Holds the buttons until the picture has changed, then lets go.
void holdUntilChanged(Session *s, const std::vector<unsigned> &buttons)
{
    const std::vector<uint32_t> before = capture(s->x.display, s->window);
    for (unsigned b : buttons)
        setButton(s->x.display, b, true);
    const bool changed = pollUntil(20.0, [&] { return capture(s->x.display, s->window) != before; });
    for (unsigned b : buttons)
        setButton(s->x.display, b, false);
    ASSERT_TRUE(changed) << "the picture did not change while the button was held";
}

// Steps the view about (x, y) until the model's picture is the one shown;
// returns the number of steps, or 0 if none up to the limit fits.
int stepsToPicture(const std::vector<uint32_t> &shown, View *view, int x, int y, double direction)
{
    for (int steps = 1; steps <= 4000; steps++) {
        *view = zoomStep(*view, WIDTH, HEIGHT, x, y, direction);
        if (expectedPicture(WIDTH, HEIGHT, *view) == shown)
            return steps;
    }
    return 0;
}

TEST(Zoom, HeldButtonsZoomAboutThePointUnderTheCursor)
{
    Session s;
    s.start({std::to_string(WIDTH), std::to_string(HEIGHT)});
    View view = startViewFor(WIDTH, HEIGHT);
    ASSERT_TRUE(pollUntil(20.0, [&] { return capture(s.x.display, s.window) == expectedPicture(WIDTH, HEIGHT, view); }));

    // Off-centre, so that a zoom about any other point gives other frames.
    const int cx = 40, cy = 100;
    movePointer(s.x.display, s.window, cx, cy);
    holdUntilChanged(&s, {1});
    const int in = stepsToPicture(steadyPicture(s.x.display, s.window), &view, cx, cy, 1.0);
    EXPECT_GT(in, 0) << "no number of zoom-in steps about the cursor gives the picture shown";

    const int ox = 130, oy = 20;
    movePointer(s.x.display, s.window, ox, oy);
    holdUntilChanged(&s, {3});
    const int out = stepsToPicture(steadyPicture(s.x.display, s.window), &view, ox, oy, -1.0);
    EXPECT_GT(out, 0) << "no number of zoom-out steps about the cursor gives the picture shown";
    EXPECT_TRUE(s.viewer->running());
}

TEST(Zoom, MiddleButtonIsIgnoredAndLeftWinsOverRight)
{
    Session s;
    s.start({std::to_string(WIDTH), std::to_string(HEIGHT)});
    View view = startViewFor(WIDTH, HEIGHT);
    const std::vector<uint32_t> start = expectedPicture(WIDTH, HEIGHT, view);
    ASSERT_TRUE(pollUntil(20.0, [&] { return capture(s.x.display, s.window) == start; }));

    const int cx = 120, cy = 30;
    movePointer(s.x.display, s.window, cx, cy);
    setButton(s.x.display, 2, true);
    const bool changed = pollUntil(0.5, [&] { return capture(s.x.display, s.window) != start; });
    setButton(s.x.display, 2, false);
    EXPECT_FALSE(changed) << "the middle button moved the view";

    holdUntilChanged(&s, {1, 3});
    EXPECT_GT(stepsToPicture(steadyPicture(s.x.display, s.window), &view, cx, cy, 1.0), 0)
        << "both buttons held must zoom in";
}

TEST(Zoom, PrecisionSwitchesAtTheThresholdAndBack)
{
    Session s;
    s.start({});
    Display *d = s.x.display;
    movePointer(d, s.window, 240, 180);
    setButton(d, 1, true);
    // The usage text stays up until the first double-precision frame.
    std::string seen;
    const bool toDouble = pollUntil(240.0, [&] {
        seen = caption(d, s.window);
        return seen != "Left click to zoom-in, right-click to zoom-out, ESC to quit...";
    });
    setButton(d, 1, false);
    ASSERT_TRUE(toDouble) << "still the usage caption after four minutes of zooming in";
    EXPECT_EQ(seen, "Double-precision mode (SSE)");

    setButton(d, 3, true);
    const bool toSingle = pollUntil(240.0, [&] { return caption(d, s.window) != "Double-precision mode (SSE)"; });
    setButton(d, 3, false);
    ASSERT_TRUE(toSingle);
    EXPECT_EQ(caption(d, s.window), "Single-precision mode (SSE)");
    // The cursor sat at the centre, so its point (-0.6, 0) stayed in the
    // middle: it is inside the set and shows the colour of slot 0.
    const std::vector<uint32_t> picture = capture(d, s.window);
    ASSERT_EQ(picture.size(), 480u * 360u);
    EXPECT_EQ(picture[180 * 480 + 240], 0u);
}

} // namespace

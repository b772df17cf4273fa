// Zooming with real mouse buttons: about the point under the cursor, the
// button rules of the input poll, and the switch between precisions.
#include "harness.h"
#include "kernel_names.h"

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

    void start(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {})
    {
        ASSERT_TRUE(x.ok());
        viewer = std::make_unique<Viewer>(x.name(), arguments, environment);
        window = waitForViewerWindow(x.display, 30.0);
        ASSERT_NE(window, 0u) << viewer->err();
    }
};

// The picture once the viewer has drawn the same frame for 300 ms.
std::vector<uint32_t> steadyPicture(Display *display, Window window)
{
    std::vector<uint32_t> previous = capture(display, window), now;
    int unchanged = 0;
    pollUntil(20.0, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = capture(display, window);
        unchanged = now == previous ? unchanged + 1 : 0;
        previous = now;
        return unchanged >= 6;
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
    // Let go in the reverse order, so that the viewer never sees a state
    // that was not held on the way in.
    for (auto b = buttons.rbegin(); b != buttons.rend(); ++b)
        setButton(s->x.display, *b, false);
    ASSERT_TRUE(changed) << "the picture did not change while the button was held";
}

// Steps the view about (x, y) until the model's picture is the one shown;
// returns the number of steps, or 0 (and a note on the closest frame) if
// none up to the limit fits.
int stepsToPicture(const std::vector<uint32_t> &shown, View *view, int x, int y, double direction,
                   std::string *note)
{
    size_t fewest = shown.size();
    int closest = 0;
    for (int steps = 1; steps <= 4000; steps++) {
        *view = zoomStep(*view, WIDTH, HEIGHT, x, y, direction);
        const std::vector<uint32_t> expected = expectedPicture(WIDTH, HEIGHT, *view);
        if (expected == shown)
            return steps;
        std::string first;
        const size_t differ = countDifferences(shown, expected, WIDTH, &first);
        if (differ < fewest) {
            fewest = differ;
            closest = steps;
        }
    }
    *note = "closest: " + std::to_string(fewest) + " pixels differ after " + std::to_string(closest) + " steps";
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
    std::string note;
    const int in = stepsToPicture(steadyPicture(s.x.display, s.window), &view, cx, cy, 1.0, &note);
    ASSERT_GT(in, 0) << "no number of zoom-in steps about the cursor gives the picture shown; " << note;

    // A late frame may have taken a zoom-in step or two after the picture
    // above was read, so the zoom out may start from a little further in.
    const int ox = 130, oy = 20;
    movePointer(s.x.display, s.window, ox, oy);
    holdUntilChanged(&s, {3});
    const std::vector<uint32_t> shown = steadyPicture(s.x.display, s.window);
    int out = 0;
    for (int late = 0; late <= 2 && out == 0; late++) {
        View v = view;
        out = stepsToPicture(shown, &v, ox, oy, -1.0, &note);
        view = zoomStep(view, WIDTH, HEIGHT, cx, cy, 1.0);
    }
    EXPECT_GT(out, 0) << "no number of zoom-out steps about the cursor gives the picture shown; " << note;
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
    std::string note;
    EXPECT_GT(stepsToPicture(steadyPicture(s.x.display, s.window), &view, cx, cy, 1.0, &note), 0)
        << "both buttons held must zoom in; " << note;
}

// Zooms in at the centre until the caption changes from the usage text,
// then out until it changes back; the captions are those of the kernel
// chosen in the environment.
void switchPrecisionAndBack(const std::vector<std::string> &environment, const std::string &doubles,
                            const std::string &floats)
{
    Session s;
    // The small window starts 3.2 units wide like 480 x 360, so the switch
    // comes after the same 1193 steps, at a fraction of the work per frame.
    s.start({std::to_string(WIDTH), std::to_string(HEIGHT)}, environment);
    Display *d = s.x.display;
    // Wait for the first frame: by then the window stays where it is (some
    // SDL versions move it to the centre of the screen after mapping it),
    // so the pointer is put inside it.
    const std::vector<uint32_t> first = expectedPicture(WIDTH, HEIGHT, startViewFor(WIDTH, HEIGHT));
    ASSERT_TRUE(pollUntil(20.0, [&] { return capture(d, s.window) == first; }));
    movePointer(d, s.window, WIDTH / 2, HEIGHT / 2);
    setButton(d, 1, true);
    // The usage text stays up until the first double-precision frame.
    std::string seen;
    const bool toDouble = pollUntil(240.0, [&] {
        seen = caption(d, s.window);
        return seen != "Left click to zoom-in, right-click to zoom-out, ESC to quit...";
    });
    setButton(d, 1, false);
    ASSERT_TRUE(toDouble) << "still the usage caption after four minutes of zooming in";
    EXPECT_EQ(seen, doubles);

    setButton(d, 3, true);
    const bool toSingle = pollUntil(240.0, [&] { return caption(d, s.window) != doubles; });
    setButton(d, 3, false);
    ASSERT_TRUE(toSingle);
    EXPECT_EQ(caption(d, s.window), floats);
    // The cursor sat at the centre, so its point (-0.6, 0) stayed in the
    // middle: it is inside the set and shows the colour of slot 0.
    const std::vector<uint32_t> picture = capture(d, s.window);
    ASSERT_EQ(picture.size(), size_t{WIDTH} * HEIGHT);
    EXPECT_EQ(picture[HEIGHT / 2 * WIDTH + WIDTH / 2], 0u);
}

TEST(Zoom, PrecisionSwitchesAtTheThresholdAndBack)
{
    switchPrecisionAndBack({}, "Double-precision mode (" BASE_LABEL ")", "Single-precision mode (" BASE_LABEL ")");
}

TEST(Zoom, CaptionsNameTheAvx2Kernel)
{
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2"))
#endif
        GTEST_SKIP() << "this processor cannot run the avx2 kernel";
    switchPrecisionAndBack({"MANDEL_KERNEL=avx2"}, "Double-precision mode (AVX2)", "Single-precision mode (AVX2)");
}

} // namespace

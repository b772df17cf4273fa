// A long run: well over 20 000 frames of zooming in and out in long
// stretches, with the resident memory compared between an early and a late
// point, and a clean exit through the report at the end.
#include "harness.h"
#include "kernel_names.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int WIDTH = 160, HEIGHT = 128;
constexpr double FRAMES_WANTED = 20000;
// From the start width, zooming in at a fixed cursor first draws in double
// precision after this many steps.
constexpr int STEPS_TO_DOUBLE = 1193;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Soak, TwentyThousandFramesKeepMemoryFlatAndEndCleanly)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    Display *d = x.display;
    Viewer viewer(x.name(), {std::to_string(WIDTH), std::to_string(HEIGHT)});
    const Window window = waitForViewerWindow(d, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    const auto start = std::chrono::steady_clock::now();
    // Once the first frame is up the window has settled where it stays (some
    // SDL versions move it to the centre of the screen after mapping it).
    const std::vector<uint32_t> first = expectedPicture(WIDTH, HEIGHT, startViewFor(WIDTH, HEIGHT));
    ASSERT_TRUE(pollUntil(30.0, [&] { return capture(d, window) == first; }));

    // The first stretch measures the frame rate: the caption changes after
    // a known number of zoom-in frames.
    // A press that SDL drops (it may arrive before SDL counts the pointer
    // as inside the window) is given again until the picture moves.
    movePointer(d, window, WIDTH / 2, HEIGHT / 2);
    auto zoomStart = std::chrono::steady_clock::now();
    bool moving = false;
    for (int attempt = 0; attempt < 10 && !moving; attempt++) {
        setButton(d, 1, false);
        movePointer(d, window, WIDTH / 2 + attempt % 2, HEIGHT / 2);
        zoomStart = std::chrono::steady_clock::now();
        setButton(d, 1, true);
        moving = pollUntil(3.0, [&] { return capture(d, window) != first; });
    }
    ASSERT_TRUE(moving) << "holding the left button does not zoom";
    const bool switched =
        pollUntil(300.0, [&] { return caption(d, window) == "Double-precision mode (" BASE_LABEL ")"; });
    setButton(d, 1, false);
    ASSERT_TRUE(switched) << "the caption never reached double precision";
    const double rate = STEPS_TO_DOUBLE / secondsSince(zoomStart);
    const long earlyKiB = viewer.residentKiB();

    // Enough time for the frames wanted with room to spare, in eight
    // stretches alternating between the two buttons.
    const double total = 1.5 * FRAMES_WANTED / rate;
    ASSERT_LT(total, 1200.0) << "a frame rate of " << rate << " is too slow for this test";
    movePointer(d, window, 3 * WIDTH / 10, 9 * HEIGHT / 20);
    for (int stretch = 0; stretch < 8; stretch++) {
        const unsigned button = stretch % 2 == 0 ? 3 : 1;
        setButton(d, button, true);
        std::this_thread::sleep_for(std::chrono::duration<double>(total / 8));
        setButton(d, button, false);
        ASSERT_TRUE(viewer.running()) << viewer.err();
    }
    const long lateKiB = viewer.residentKiB();
    const double elapsed = secondsSince(start);

    movePointer(d, window, WIDTH / 2, HEIGHT / 2);
    setKey(d, XK_Escape, true);
    const Window box = waitForWindow(d, "Speed of rendering", 30.0);
    setKey(d, XK_Escape, false);
    ASSERT_NE(box, 0u) << viewer.err();
    const std::string out = viewer.out();
    ASSERT_EQ(out.rfind("Frames/sec:", 0), 0u) << out;
    const double frames = std::atof(out.c_str() + 11) * elapsed;
    EXPECT_GT(frames, FRAMES_WANTED) << out << " over " << elapsed << " s";

    std::printf("soak: about %.0f frames in %.1f s; resident %ld KiB early, %ld KiB late\n", frames, elapsed,
                earlyKiB, lateKiB);
    EXPECT_GT(earlyKiB, 0);
    EXPECT_LT(lateKiB - earlyKiB, 1024) << "resident memory grew from " << earlyKiB << " KiB to " << lateKiB
                                        << " KiB";
    ASSERT_TRUE(dismissReport(d, box, &viewer)) << "the report did not go away";
    EXPECT_EQ(viewer.status, 0) << viewer.err();
}

} // namespace

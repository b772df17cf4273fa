// Ending a run: Escape or a close request brings up the speed report over
// the still visible window, and dismissing it ends the process cleanly.
#include "harness.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

enum class Quit { Escape, EscapeWithButtonHeld, CloseRequest };

void quitAndDismiss(Quit how)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    Display *d = x.display;
    Viewer viewer(x.name(), {});
    const Window window = waitForViewerWindow(d, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    const std::vector<uint32_t> start = expectedPicture(480, 360, startViewFor(480, 360));
    ASSERT_TRUE(pollUntil(20.0, [&] { return capture(d, window) == start; }));

    // Keyboard focus follows the pointer on a bare X server.
    movePointer(d, window, 200, 150);
    if (how == Quit::CloseRequest) {
        requestClose(d, window);
    } else {
        if (how == Quit::EscapeWithButtonHeld)
            setButton(d, 1, true);
        setKey(d, XK_Escape, true);
    }
    const Window box = waitForWindow(d, "Speed of rendering", 30.0);
    setKey(d, XK_Escape, false);
    setButton(d, 1, false);
    ASSERT_NE(box, 0u) << viewer.err();
    EXPECT_TRUE(isMapped(d, window)) << "the viewer's window must stay up behind the report";
    EXPECT_TRUE(viewer.running());

    const std::string out = viewer.out();
    ASSERT_EQ(out.rfind("Frames/sec:", 0), 0u) << out;
    const double rate = std::atof(out.c_str() + 11);
    EXPECT_GT(rate, 0.5) << out;
    EXPECT_LT(rate, 1e6) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;

    const bool ended = dismissReport(d, box, &viewer);
    ASSERT_TRUE(ended) << "the report did not go away";
    EXPECT_EQ(viewer.status, 0) << viewer.err();
}

TEST(Quit, EscapeShowsTheSpeedReport)
{
    quitAndDismiss(Quit::Escape);
}

TEST(Quit, EscapeWinsOverAHeldButton)
{
    quitAndDismiss(Quit::EscapeWithButtonHeld);
}

TEST(Quit, CloseRequestShowsTheSpeedReport)
{
    quitAndDismiss(Quit::CloseRequest);
}

// The first SIGINT or SIGTERM quits into the report like Escape; one that
// comes while the report is up ends the viewer at once, its report line
// already on standard output.
TEST(Quit, ASignalWhileTheReportIsUpEndsTheViewer)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        XServer x;
        ASSERT_TRUE(x.ok());
        Viewer viewer(x.name(), {"160", "120"});
        ASSERT_NE(waitForViewerWindow(x.display, 30.0), 0u) << viewer.err();
        ::kill(viewer.pid, sig);
        ASSERT_NE(waitForWindow(x.display, "Speed of rendering", 30.0), 0u) << viewer.err();
        ::kill(viewer.pid, sig);
        ASSERT_TRUE(viewer.waitExit(10.0)) << "still running with the report up";
        EXPECT_EQ(viewer.status, 128 + sig) << viewer.err();
        EXPECT_EQ(viewer.out().rfind("Frames/sec:", 0), 0u) << viewer.out();
    }
}

// Without a display for the box, the report goes to standard error; a
// termination signal quits as a window close does.
TEST(Quit, WithoutADisplayTheReportGoesToStandardError)
{
    Viewer viewer("", {}, {"SDL_VIDEODRIVER=dummy"});
    // The frame threads only exist once SDL is up and frames are drawn.
    ASSERT_TRUE(pollUntil(30.0, [&] { return viewer.threads() > 1; })) << viewer.err();
    ::kill(viewer.pid, SIGTERM);
    ASSERT_TRUE(viewer.waitExit(30.0));
    EXPECT_EQ(viewer.status, 0) << viewer.err();
    const std::string out = viewer.out();
    ASSERT_EQ(out.rfind("Frames/sec:", 0), 0u) << out;
    EXPECT_EQ(viewer.err(), "Speed of rendering: " + out);
}

} // namespace

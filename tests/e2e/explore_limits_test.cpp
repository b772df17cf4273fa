// Explore mode at its limits, in a real X server with real input: the zoom
// held into the deepest view at the highest rate, budgets beyond what the
// deep engine holds, a deep frame so long that it must show its progress
// and stop for a key or a signal, windows wider than the display shows,
// too little memory, a save interrupted by a hang-up, and the view a save
// right after a zoom writes.
#include "explore_session.h"
#include "harness.h"
#include "png_reader.h"

#include "deep/deep.h"
#include "view/view.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text after "width " in the caption, up to its comma.
std::string captionWidth(const std::string &caption)
{
    const size_t at = caption.find("width ");
    return at == std::string::npos ? "" : caption.substr(at + 6, caption.find(',', at) - at - 6);
}

// A scratch folder of the test's own, empty.
std::string emptyFolder(const std::string &name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("mandel-limits-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

void quitWithEscape(Explore *s)
{
    s->key(XK_Escape);
    ASSERT_TRUE(s->viewer->waitExit(30.0)) << s->title();
    EXPECT_EQ(s->viewer->status, 0) << s->viewer->err();
}

// Beside i by 1e-9999, a centre of 10 000 digits, in a window 1e-10000
// wide: a few doublings above the deepest view. At the highest rate one
// frame's step would take the width far below it, and so would the time
// the held zoom spent stuck there, once the pointer moves again; the zoom
// stops at the deepest view instead. (A small budget: the orbits there
// take 33 000 bits.)
TEST(ExploreLimits, HeldZoomStopsAtTheDeepestViewAtAnyRate)
{
    const std::string im = "1." + std::string(9998, '0') + "1";
    Explore s;
    s.start({"96", "72", "--at", "0", im, "1e-10000", "--iterations", "200"});
    ASSERT_TRUE(s.captionSays(" deep", 60.0)) << s.title();
    // One at a time: a release and a press at the same instant read as the
    // key's own repeat.
    for (int k = 0; k < 4; k++) {
        s.key(XK_bracketright);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_TRUE(s.captionSays("zoom x6.55e+04/s")) << s.title();
    setButton(s.x.display, 1, true);
    const bool deepest = s.captionSays("the deepest view this program draws", 60.0);
    // Held there a while, then the pointer moved: the zoom must not take
    // that time at once.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int x : {30, 60, 20})
        movePointer(s.x.display, s.window, x, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    setButton(s.x.display, 1, false);
    EXPECT_TRUE(deepest) << s.title();
    ASSERT_TRUE(s.viewer->running()) << s.viewer->err();
    ExploreView shown;
    std::string problem;
    EXPECT_TRUE(parseView("0", im.c_str(), captionWidth(s.title()).c_str(), &shown, &problem)) << problem;
    EXPECT_GE(viewWidth(shown), Wide::scaled(0.5 * 96, DEEP_MIN_SPACING_EXPONENT)) << s.title();
    quitWithEscape(&s);
}

// + on a deep view goes up to the deep engine's most and stops there, and
// the caption says so; the view is drawn (no reference orbit waited for for
// ever).
TEST(ExploreLimits, PlusOnADeepViewStopsAtTheMostTheDeepEngineHolds)
{
    Explore s;
    s.start({"64", "48", "--at", "0", "1", "1e-100", "--iterations", "6000000"});
    ASSERT_TRUE(s.captionSays("6000000 iterations, ", 60.0)) << s.title();
    // The first orbit done (the caption gives its progress while it runs).
    ASSERT_TRUE(pollUntil(60.0, [&] { return s.title().find("reference orbit") == std::string::npos; }))
        << s.title();
    s.key(XK_plus);
    EXPECT_TRUE(s.captionSays("10000000 iterations (the most deep views take)", 60.0)) << s.title();
    s.key(XK_plus);
    EXPECT_TRUE(s.captionSays("frames/s", 60.0));
    EXPECT_FALSE(pollUntil(3.0, [&] { return s.title().find("reference orbit") != std::string::npos; })) << s.title();
    EXPECT_NE(s.title().find("10000000 iterations (the most"), std::string::npos) << s.title();
    quitWithEscape(&s);
}

// -0.75 lies where the period-2 disk meets the cardioid: its orbit comes to
// its cycle ever more slowly, so the reference orbit runs to its budget, and
// the pixels inside run to theirs, 10 000 000 iterations each. While the
// orbit is computed the caption names the view asked for; the frame, which
// would take minutes, shows how far it is, and Escape or a termination
// signal ends the viewer at once, with the frame rate line.
TEST(ExploreLimits, ALongDeepFrameShowsItsProgressAndStopsForEscapeOrASignal)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "SIGTERM");
        Explore s;
        s.start({"96", "72", "--at", "-0.75", "0", "1e-14", "--iterations", "10000000"});
        const bool computing = s.captionSays("reference orbit ", 30.0);
        const std::string waiting = s.title();
        if (computing) {
            EXPECT_NE(waiting.find("width 1e-14, 10000000 iterations"), std::string::npos) << waiting;
            EXPECT_NE(waiting.find(" deep,"), std::string::npos) << waiting;
        }
        ASSERT_TRUE(s.captionSays("drawing: ", 120.0)) << s.title();
        EXPECT_NE(s.title().find("width 1e-14, 10000000 iterations"), std::string::npos) << s.title();
        if (escape)
            s.key(XK_Escape);
        else
            kill(s.viewer->pid, SIGTERM);
        ASSERT_TRUE(s.viewer->waitExit(15.0)) << "still drawing: " << s.title();
        EXPECT_EQ(s.viewer->status, 0) << s.viewer->err();
        EXPECT_EQ(s.viewer->out().rfind("Frames/sec: ", 0), 0u) << s.viewer->out();
    }
}

// The display holds rows of at most 65535 bytes: a window wider than that
// is refused before it is tried, with one line and status 2, and a resize
// beyond it is held to the widest window the display shows.
TEST(ExploreLimits, WindowsWiderThanTheDisplayShowsAreRefusedOrHeldToIt)
{
    XServer x;
    ASSERT_TRUE(x.ok());
    Launch wide;
    wide.program = MANDEL_BINARY;
    wide.args = {"--explore", "40000", "16"};
    wide.env = {"DISPLAY=" + x.name()};
    const Finished f = runToEnd(wide, 30.0);
    EXPECT_EQ(f.status, 2) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
    EXPECT_NE(f.err.find("40000 pixels wide"), std::string::npos) << f.err;

    Explore s;
    s.start({"64", "48"});
    ASSERT_TRUE(s.captionSays("frames/s"));
    resizeWindow(s.x.display, s.window, 40000, 48);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(s.viewer->running()) << s.viewer->err();
    int wx = 0, wy = 0, width = 0, height = 0;
    windowGeometry(s.x.display, s.window, &wx, &wy, &width, &height);
    EXPECT_LE(width, 16383);
    EXPECT_GT(width, 64);
    quitWithEscape(&s);
}

// A wide view made wider by a resize stays within the widest view that can
// be given, so that the line a save prints can be read back; and s pressed
// right after the zoom is let go saves the view the screen then settles on.
TEST(ExploreLimits, TheSavedLineIsTheViewOnScreenAndCanBeReadBack)
{
    const std::string folder = emptyFolder("line");
    Explore s;
    // One frame a second while the view moves: the release and the key come
    // in while the last frame of the held zoom waits.
    s.start({"64", "48", "--at", "0", "0", "900000", "--fps", "1"}, {}, folder);
    ASSERT_TRUE(s.captionSays("width 900000,"));
    resizeWindow(s.x.display, s.window, 128, 48);
    ASSERT_TRUE(s.captionSays("width 1000000,")) << s.title();

    setButton(s.x.display, 1, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    setButton(s.x.display, 1, false);
    s.key(XK_s);
    ASSERT_TRUE(pollUntil(20.0, [&] { return s.viewer->out().find('\n') != std::string::npos; })) << s.viewer->err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string line = s.viewer->out().substr(0, s.viewer->out().find('\n'));
    const std::string width = captionWidth(s.title());
    EXPECT_NE(line.find(" " + width + " --iterations"), std::string::npos)
        << "saved: " << line << "; on screen: " << s.title();
    ExploreView back;
    std::string problem;
    EXPECT_TRUE(parseView("0", "0", width.c_str(), &back, &problem)) << problem;
    quitWithEscape(&s);
    std::filesystem::remove_all(folder);
}

// A hang-up while a large picture is being saved: the picture is saved whole
// under its name first, and no other file is left in the folder.
TEST(ExploreLimits, AHangUpDuringASaveLeavesTheWholePictureAndNothingElse)
{
    const std::string folder = emptyFolder("hangup");
    Explore s;
    s.start({"3000", "2000", "--at", "-0.7436438870371587", "0.1318259042053", "3e-5"}, {}, folder);
    ASSERT_TRUE(s.captionSays("frames/s", 60.0));
    s.key(XK_s);
    // The save draws the picture first: on a loaded machine that alone can
    // take tens of seconds at this size.
    ASSERT_TRUE(pollUntil(120.0, [&] { return !filesIn(folder).empty(); }, 0.001));
    kill(s.viewer->pid, SIGHUP);
    ASSERT_TRUE(s.viewer->waitExit(30.0));
    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u) << files[0] << " and " << files.size() - 1 << " more";
    EXPECT_EQ(files[0].rfind("mandel-", 0), 0u) << files[0];
    const PngImage saved = readPng(folder + "/" + files[0]);
    EXPECT_TRUE(saved.ok) << files[0] << " is not a whole PNG";
    EXPECT_EQ(saved.width, 3000);
    std::filesystem::remove_all(folder);
}

// Too little memory for the window's frame: at the start, one line and
// status 1, never a signal, wherever the memory ran out (the frame's counts,
// SDL's surfaces); for a resize, one line, and the window keeps its size.
TEST(ExploreLimits, TooLittleMemoryForTheFrameIsSaid)
{
    if (underEmulator())
        GTEST_SKIP() << "an emulator's own memory counts against the limit";
    XServer x;
    ASSERT_TRUE(x.ok());
    for (const char *side : {"4000", "16000"}) {
        SCOPED_TRACE(side);
        Launch launch;
        launch.program = MANDEL_BINARY;
        launch.args = {"--explore", side, side};
        launch.env = {"DISPLAY=" + x.name(), "OMP_NUM_THREADS=2"};
        launch.addressSpace = 200LL << 20;
        const Finished f = runToEnd(launch, 30.0);
        ASSERT_FALSE(f.timedOut);
        EXPECT_FALSE(f.signaled) << "signal " << f.signal << ": " << f.err;
        EXPECT_EQ(f.status, 1) << f.err;
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
    }

    Launch small;
    small.program = MANDEL_BINARY;
    small.args = {"--explore", "64", "48"};
    small.env = {"DISPLAY=" + x.name(), "OMP_NUM_THREADS=2"};
    small.addressSpace = 200LL << 20;
    Child viewer(small);
    const Window window = waitForViewerWindow(x.display, 30.0);
    ASSERT_NE(window, 0u) << viewer.err();
    resizeWindow(x.display, window, 16000, 16000);
    EXPECT_TRUE(pollUntil(20.0, [&] { return viewer.err().find("the window stays 64 x 48") != std::string::npos; }))
        << viewer.err();
    EXPECT_TRUE(viewer.running()) << viewer.err();
}

} // namespace

// What the viewer cannot run is refused before anything starts, with one
// line and status 2; without a graphical display it ends with SDL's
// documented message and status 1 rather than drawing into the terminal;
// and on a text-mode driver the user asked for, the report is still there
// once the terminal has been restored.
#include "launcher.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

struct Refusal {
    const char *what;
    std::vector<std::string> args, env;
    int status;
    const char *starts; // the first line's beginning
    const char *mentions;
};

const Refusal REFUSALS[] = {
    {"wider than an X window", {"65536", "16"}, {}, 2, "mandel: ", "65536 x 16"},
    {"higher than an X window", {"16", "70000"}, {}, 2, "mandel: ", "16 x 70000"},
    {"more threads than can be started", {}, {"OMP_NUM_THREADS=100000"}, 2, "mandel: ", "OMP_NUM_THREADS"},
    {"more threads than 32 bits hold, shown as given", {}, {"OMP_NUM_THREADS=99999999999"}, 2, "mandel: ",
     "OMP_NUM_THREADS '99999999999' asks for more threads"},
    {"no threads", {}, {"OMP_NUM_THREADS=0"}, 2, "mandel: ", "OMP_NUM_THREADS '0' is not a number of threads"},
    {"text for a thread count", {}, {"OMP_NUM_THREADS=abc"}, 2, "mandel: ", "'abc'"},
    {"OMP_DYNAMIC neither true nor false", {}, {"OMP_DYNAMIC=garbage"}, 2, "mandel: ", "OMP_DYNAMIC 'garbage'"},
    {"explore: --at with two values", {"--explore", "--at", "1", "2"}, {}, 2, "mandel: ", "--at needs three"},
    {"explore: a centre that is no number", {"--explore", "--at", "x", "0", "1"}, {}, 2, "mandel: ", "'x'"},
    {"explore: zero width", {"--explore", "--at", "0", "0", "0"}, {}, 2, "mandel: ", "above 0"},
    {"explore: negative width", {"--explore", "--at", "0", "0", "-2"}, {}, 2, "mandel: ", "above 0"},
    {"explore: infinite width", {"--explore", "--at", "0", "0", "inf"}, {}, 2, "mandel: ", "'inf'"},
    {"explore: width not a number", {"--explore", "--at", "0", "0", "nan"}, {}, 2, "mandel: ", "'nan'"},
    {"explore: deeper than drawn", {"--explore", "--at", "-0.75", "0.1", "1e-10100"}, {}, 2, "mandel: ", "deeper"},
    {"explore: a budget the deep engine does not hold",
     {"--explore", "--at", "0", "1", "1e-100", "--iterations", "10000001"}, {}, 2, "mandel: ", "at most 10000000"},
    {"explore: no iterations", {"--explore", "--iterations", "0"}, {}, 2, "mandel: ", "--iterations '0'"},
    {"explore: iterations no number", {"--explore", "--iterations", "many"}, {}, 2, "mandel: ", "'many'"},
    {"explore: one side only", {"--explore", "640"}, {}, 2, "mandel: ", "'640' alone"},
    {"explore: a side too small", {"--explore", "15", "480"}, {}, 2, "mandel: ", "'15'"},
    {"explore: an unknown option", {"--explore", "--zoom"}, {}, 2, "mandel: ", "'--zoom'"},
    {"explore: a negative frame cap", {"--explore", "--fps", "-1"}, {}, 2, "mandel: ", "--fps"},
    {"explore: an unknown palette", {"--explore", "--palette", "sunrise"}, {}, 2, "mandel: ", "'sunrise'"},
    {"explore: a missing palette file", {"--explore", "--palette", "/no/such.txt"}, {}, 2, "mandel: ",
     "'/no/such.txt': No such file"},
    {"explore: a density of 0", {"--explore", "--density", "0"}, {}, 2, "mandel: ", "--density '0'"},
    {"explore: a density that is no number", {"--explore", "--density", "nan"}, {}, 2, "mandel: ", "'nan'"},
    {"explore: no samples", {"--explore", "--samples", "0"}, {}, 2, "mandel: ", "--samples '0'"},
    {"explore: too many samples", {"--explore", "--samples", "1025"}, {}, 2, "mandel: ", "1 to 1024"},
    {"no display at all", {}, {"DISPLAY"}, 1, "Couldn't initialize SDL: ", "DISPLAY is not set"},
    {"a display that does not answer", {}, {"DISPLAY=:32761"}, 1, "Couldn't initialize SDL: ", "':32761'"},
};

TEST(ViewerStartUp, RefusesWhatItCannotRunWithOneLine)
{
    for (const Refusal &r : REFUSALS) {
        SCOPED_TRACE(r.what);
        Launch launch;
        launch.program = MANDEL_VIEWER_PATH;
        launch.args = r.args;
        // SDL's dummy driver would run any size; only the display's own
        // choice of driver is of interest here.
        launch.env = {"SDL_VIDEODRIVER", "OMP_NUM_THREADS=2"};
        launch.env.insert(launch.env.end(), r.env.begin(), r.env.end());
        const Finished f = runToEnd(launch, 30.0);
        ASSERT_FALSE(f.timedOut) << "still running: " << f.out.substr(0, 200);
        EXPECT_FALSE(f.signaled) << "ended by signal " << f.signal;
        EXPECT_EQ(f.status, r.status);
        EXPECT_EQ(f.err.rfind(r.starts, 0), 0u) << f.err;
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
        EXPECT_NE(f.err.find(r.mentions), std::string::npos) << f.err;
        EXPECT_EQ(f.out, "") << "nothing on standard output";
    }
}

// The speed test leaves aside what it does not read, but says so first: a
// mistyped --explore is not silently a speed test.
TEST(ViewerStartUp, SaysWhatTheSpeedTestIgnores)
{
    const struct {
        std::vector<std::string> args;
        const char *said; // empty: nothing is said before SDL's line
    } cases[] = {
        {{"--exlpore"}, "mandel: ignoring '--exlpore': "},
        {{"640", "480", "--explre"}, "mandel: ignoring '640' '480' '--explre': "},
        {{"640", "480"}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        Launch launch;
        launch.program = MANDEL_VIEWER_PATH;
        launch.args = c.args;
        launch.env = {"SDL_VIDEODRIVER", "DISPLAY", "OMP_NUM_THREADS=2"};
        const Finished f = runToEnd(launch, 30.0);
        ASSERT_FALSE(f.timedOut);
        EXPECT_EQ(f.status, 1) << "no display: " << f.err;
        const std::string first = f.err.substr(0, f.err.find('\n'));
        if (c.said[0] == '\0') {
            EXPECT_EQ(first.rfind("Couldn't initialize SDL: ", 0), 0u) << f.err;
        } else {
            EXPECT_EQ(first.rfind(c.said, 0), 0u) << f.err;
            EXPECT_NE(first.find("--explore"), std::string::npos) << "names the option meant";
        }
    }
}

// SDL_VIDEODRIVER=caca draws the frames as coloured letters in the
// terminal; restoring the terminal at the end must not wipe the report,
// whether the signal comes while frames are drawn or as soon as the driver
// has written its first bytes (its curses would end the viewer with status
// 1 and no report, were its own handlers let in).
TEST(ViewerStartUp, ReportOutlastsATextModeDisplay)
{
    const struct {
        const char *when;
        size_t bytes; // of the terminal's output before the signal
    } moments[] = {{"while drawing", 4000}, {"at the driver's first output", 0}};
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.when);
        Launch launch;
        launch.program = MANDEL_VIEWER_PATH;
        launch.args = {"64", "64"};
        launch.env = {"SDL_VIDEODRIVER=caca", "DISPLAY", "TERM=xterm", "OMP_NUM_THREADS=2"};
        launch.terminal = true;
        Child viewer(launch);
        const bool started =
            pollUntil(30.0, [&] { return viewer.out().size() > moment.bytes || !viewer.running(); }, 0.0005);
        if (!viewer.running() && viewer.out().find("No available video device") != std::string::npos)
            GTEST_SKIP() << "this SDL has no caca driver";
        ASSERT_TRUE(started && viewer.running()) << viewer.out().substr(0, 300);
        viewer.signal(SIGTERM);
        ASSERT_TRUE(viewer.wait(30.0));
        EXPECT_TRUE(viewer.exited && viewer.status == 0)
            << "signal " << viewer.endSignal << ", status " << viewer.status;
        const std::string screen = viewer.out();
        const size_t report = screen.rfind("Frames/sec:");
        ASSERT_NE(report, std::string::npos) << screen.substr(screen.size() > 300 ? screen.size() - 300 : 0);
        EXPECT_GT(report, screen.rfind('\033')) << "the report came before the terminal was restored";
    }
}

} // namespace

// The progress line, which mandel-bench shows only when standard error is
// a terminal: here a pseudo-terminal.
#include "launcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TerminalRun {
    // Stays -1 when the program times out or does not exit by itself, so a test that expects 0
    // fails.
    int status = -1;
    std::string terminal; // what reached standard error
};

TerminalRun runOnTerminal(const std::vector<std::string> &args)
{
    // The figures go elsewhere; only standard error stays on the terminal.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = args;
    launch.env = {"OMP_NUM_THREADS=2"};
    launch.terminal = true;
    launch.outFd = null;
    Child child(launch);
    TerminalRun run;
    // Waits at most 600 seconds; the status is taken only from a normal exit.
    if (child.wait(600.0) && child.exited)
        run.status = child.status;
    run.terminal = child.out();
    close(null);
    return run;
}

TEST(ProgressLine, UpdatesOneLineOnATerminalAndClearsIt)
{
    const TerminalRun run = runOnTerminal({"--size", "480", "360", "--frames", "40", "--repeat", "2"});
    ASSERT_EQ(run.status, 0) << run.terminal;
    for (const char *text : {"warm-up", "run 1/2", "run 2/2", "zoom in", "zoom out", "frame 1/80", "frame 80/80", "frames/s", "left"})
        EXPECT_NE(run.terminal.find(text), std::string::npos) << text << " not in " << run.terminal;
    // A terminal turns a newline into "\r\n", which still holds '\n', so this finds a line break
    // in either form.
    EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "one line, rewritten in place";
    // Carriage return to the first column, then the escape sequence that erases to the end of the
    // line.
    const std::string cleared = "\r\033[K";
    // Without this, a shorter output would wrap the unsigned subtraction below and make substr
    // throw.
    ASSERT_GE(run.terminal.size(), cleared.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - cleared.size()), cleared) << "the line is removed at the end";
}

TEST(ProgressLine, ALongJobIsAnnouncedWithItsTime)
{
    const TerminalRun run = runOnTerminal({"--size", "160", "120", "--frames", "20", "--repeat", "1", "--scaling"});
    ASSERT_EQ(run.status, 0) << run.terminal;
    // A fixed team of two: the headline run and one of a single thread.
    const size_t said = run.terminal.find("mandel-bench: 2 timed runs (--scaling): about ");
    ASSERT_NE(said, std::string::npos) << run.terminal;
    // The search starts at the announcement, and expects "\r\n" because the terminal puts a
    // carriage return before the newline.
    EXPECT_NE(run.terminal.find(", judged from the warm-up\r\n", said), std::string::npos) << run.terminal;
    EXPECT_LT(said, run.terminal.find("run 1/1")) << "before the timed runs";
    // The announcement's own "warm-up" comes after `said`, so only an earlier one, from the
    // progress line, satisfies this.
    EXPECT_GT(said, run.terminal.find("warm-up")) << "after the warm-up, which it is judged from";
}

TEST(ProgressLine, QuietShowsNothing)
{
    const TerminalRun run = runOnTerminal({"--size", "160", "120", "--frames", "10", "--repeat", "1", "--quiet"});
    ASSERT_EQ(run.status, 0);
    // Even a stray control sequence would fail here.
    EXPECT_EQ(run.terminal, "");
}

} // namespace

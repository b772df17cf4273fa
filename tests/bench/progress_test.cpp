// The progress line, which mandel-bench shows only when standard error is
// a terminal: here a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The status stays -1 unless the program ended by itself, so a failed fork or a death by signal
// cannot pass for an exit status of 0.
struct TerminalRun {
    int status = -1;
    std::string terminal; // what reached standard error
};

// The arguments are taken by value because execv wants writable strings: argv points into these
// copies and into `program`, so both must stay alive and unchanged until the exec.
TerminalRun runOnTerminal(std::vector<std::string> args)
{
    std::vector<char *> argv;
    std::string program = MANDEL_BENCH_PATH;
    argv.push_back(&program[0]);
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    TerminalRun run;
    int master = -1;
    // In the child, standard input, output and error are all the terminal's far end; the parent
    // reads what is written there through `master`.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1); // the figures go elsewhere; only standard error stays on the terminal
        setenv("OMP_NUM_THREADS", "2", 1);
        execv(program.c_str(), argv.data());
        // Reached only if the exec failed. _exit leaves without running the exit handlers and
        // stdio flushes inherited from the test process.
        _exit(127);
    }
    if (pid < 0)
        return run;
    char chunk[4096];
    // Reading to the end comes before waitpid: a program that filled the terminal's buffer would
    // block on its write and never exit.
    for (;;) {
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0)
            break; // EIO once the program has gone
        run.terminal.append(chunk, static_cast<size_t>(n));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    close(master);
    return run;
}

TEST(ProgressLine, UpdatesOneLineOnATerminalAndClearsIt)
{
    // With --frames 40 the count runs to 80, as the tour zooms in and then out.
    const TerminalRun run = runOnTerminal({"--size", "480", "360", "--frames", "40", "--repeat", "2"});
    ASSERT_EQ(run.status, 0) << run.terminal;
    for (const char *text : {"warm-up", "run 1/2", "run 2/2", "zoom in", "zoom out", "frame 1/80", "frame 80/80", "frames/s", "left"})
        EXPECT_NE(run.terminal.find(text), std::string::npos) << text << " not in " << run.terminal;
    EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "one line, rewritten in place";
    const std::string cleared = "\r\033[K";
    ASSERT_GE(run.terminal.size(), cleared.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - cleared.size()), cleared) << "the line is removed at the end";
}

TEST(ProgressLine, QuietShowsNothing)
{
    const TerminalRun run = runOnTerminal({"--size", "160", "120", "--frames", "10", "--repeat", "1", "--quiet"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.terminal, "");
}

} // namespace

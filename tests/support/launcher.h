// Starting the programs under test: one launcher for every suite, with a
// chosen environment and working folder, output captured to files (or a
// pseudo-terminal), a deadline on every wait, and the child ended by its
// PID when the test is done with it. The child starts with the signal
// dispositions a shell gives a foreground command, whatever the test
// runner inherited, and dies with the test.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh empty folder /tmp/PREFIX-XXXXXX for a test, removed with all it
// holds when the test program ends ("" if none could be made).
std::string scratchFolder(const std::string &prefix);

struct Launch {
    std::string program;
    std::vector<std::string> args;
    // NAME=value is added or replaces NAME; a bare NAME is removed.
    std::vector<std::string> env;
    std::string folder;     // working folder; empty keeps the test's own
    bool terminal = false;  // standard input, output and error on a new pseudo-terminal
    bool asNobody = false;  // run as the unprivileged user "nobody"
    int outFd = -1;         // standard output goes here instead (also off the terminal)
    long long addressSpace = 0; // a limit on the child's address space in bytes, 0 for none
    bool ownGroup = false;  // leads a process group of its own, killed as a whole
};

class Child {
public:
    explicit Child(const Launch &launch);
    ~Child(); // kills the child if it is still running
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid > 0; }
    bool running();
    // Waits for the child to end; false (still running) at the deadline.
    bool wait(double seconds);
    void signal(int sig);
    void kill(); // SIGKILL (to its whole group when it leads one), then reaps it

    // What it wrote so far: standard output, or everything the terminal
    // received when started on one; and standard error.
    std::string out();
    std::string err() const;

    pid_t pid = -1;
    bool exited = false;   // ended by exit, with `status`
    bool signaled = false; // ended by the signal `signal`
    int status = -1;
    int endSignal = 0;

private:
    void reap(int waitStatus);
    void drainTerminal();
    std::string directory_, outPath_, errPath_;
    bool ownGroup_ = false;
    int terminal_ = -1;
    std::string terminalText_;
};

// Polls cond every stepSeconds (10 ms by default) until it holds or the seconds have passed.
bool pollUntil(double seconds, const std::function<bool()> &cond, double stepSeconds = 0.01);

struct Finished {
    bool timedOut = false; // still running at the deadline, then killed
    bool signaled = false;
    int signal = 0;
    int status = -1;
    std::string out, err;
};

// Starts the program and waits for it up to the deadline.
Finished runToEnd(const Launch &launch, double seconds);

// The tests run under an emulator (a cross build's), which starts the
// programs too: what the emulator itself changes about a run is not the
// program's to answer for.
bool underEmulator();

// The user "nobody" exists and can run the program (every folder on its
// path open to others), so tests that need an unprivileged user can.
bool nobodyCanRun(const std::string &program);

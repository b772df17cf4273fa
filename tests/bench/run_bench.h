// Runs the real mandel-bench (or another program, such as the browser that
// opens its pages) in a folder of its own and collects what it printed and
// how it ended.
#pragma once

#include <string>
#include <vector>

struct BenchRun {
    int status = -1;       // exit status, or -1 when ended by a signal or the deadline
    int signal = 0;        // the signal that ended it
    bool timedOut = false; // killed at the deadline
    std::string out, err;  // standard output and standard error
};

// A fresh empty folder under /tmp for one test, removed when the test
// program ends.
std::string makeScratchFolder();

// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::string &folder);

// Runs `program` with `args` in `folder`, standard input from /dev/null.
// The program and everything it started (it leads a process group of its
// own) are killed when it has not ended after `timeoutSeconds`.
BenchRun runProgram(const std::string &program, const std::string &folder, const std::vector<std::string> &args,
                    double timeoutSeconds);

// Runs mandel-bench with `args` in `folder`, with OMP_NUM_THREADS set to
// `threads` (0 leaves the variable as it is), on SDL's dummy video driver.
// `env` holds more variables: "NAME=value" sets one, a bare "NAME" removes it.
BenchRun runBench(const std::string &folder, const std::vector<std::string> &args, int threads = 0,
                  const std::vector<std::string> &env = {});

// The whole content of a file ("" if it cannot be read).
std::string readFile(const std::string &path);

// Writes a file; false on failure.
bool writeFile(const std::string &path, const std::string &text);

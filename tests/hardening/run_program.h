// Runs a program to completion or to a deadline, as a test harness needs:
// in a scratch folder, with its output thrown away, on SDL's dummy video
// driver and two OpenMP threads.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    bool timedOut = false; // still running at the deadline, then killed
    bool signaled = false; // ended by a signal of its own
    int signal = 0;
    int status = 0; // exit status when it exited
};

RunResult runProgram(const std::string &path, const std::vector<std::string> &args, int timeoutMs);

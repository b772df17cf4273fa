// The progress line: on a terminal, one line on standard error that is
// rewritten as frames finish, with the stage, the phase, frame i of N, the
// frame rate so far and the time the stage still needs.
#pragma once

#include <chrono>
#include <string>

class Progress {
public:
    // Shows nothing unless `enabled` (standard error is a terminal and no
    // --quiet was given).
    explicit Progress(bool enabled);
    ~Progress();

    // Names the stage that the following frames belong to, such as "run 2/3".
    void startStage(const std::string &stage);

    // Frame `done` of `total` of the stage has finished; `seconds` is the
    // stage's rendering time so far. `phase` is the workload's phase, or -1
    // for frames outside it (the warm-up).
    void frameDone(int phase, int done, int total, double seconds);

    // Removes the line.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    std::string stage_;
    std::chrono::steady_clock::time_point lastDraw_;
};

// Whether the progress line should be shown for the given --quiet.
bool progressWanted(bool quiet);

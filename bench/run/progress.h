// The progress line: on a terminal, one line on standard error that is
// rewritten as frames finish, with the stage, the phase, frame i of N, the
// frame rate so far and the time the whole job still needs.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

// A timed stage still to come: its frames, and what one of them costs
// against a frame of the first kernel with the headline team (a kernel
// twice as fast costs 0.5, half the threads 2).
struct JobStage {
    int frames = 0;
    double cost = 1;
};

// The job's time at `secondsPerCost` seconds for a frame of cost 1.
double jobSeconds(const std::vector<JobStage> &stages, double secondsPerCost);

// "about 40 seconds", "about 3 minutes".
std::string aboutText(double seconds);

class Progress {
public:
    // Shows nothing unless `enabled` (standard error is a terminal and no
    // --quiet was given).
    explicit Progress(bool enabled);
    ~Progress();

    bool enabled() const { return enabled_; }

    // The stages that follow, one for each startStage to come: the time
    // left counts them all, at the pace of the stage that runs. Without a
    // plan (the warm-up) it counts the stage alone.
    void planJob(const std::vector<JobStage> &stages);

    // Names the stage that the following frames belong to, such as "run 2/3".
    void startStage(const std::string &stage);

    // Frame `done` of `total` of the stage has finished; `seconds` is the
    // stage's rendering time so far. `phase` is the workload's phase, or -1
    // for frames outside it (the warm-up).
    void frameDone(int phase, int done, int total, double seconds);

    // A line of its own, where the progress line stood.
    void say(const std::string &line);

    // Removes the line.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    std::string stage_;
    std::chrono::steady_clock::time_point lastDraw_;
    std::vector<JobStage> plan_;
    int planned_ = -1; // the stage of plan_ that runs, -1 before the first
    std::map<double, double> secondsPerFrame_; // of the stages run, by their cost

    double laterSeconds(int done, int total, double seconds);
};

// Whether the progress line should be shown for the given --quiet.
bool progressWanted(bool quiet);

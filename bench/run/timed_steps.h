// The timed steps of a run, from the warm-up to the last --scaling run:
// the busy threads of --busy around them, the untimed warm-up that lets an
// adapting team meet the load, the headline runs of every kernel side by
// side, then --scalar (every frame of every kernel checked against the
// scalar code's) and --scaling (fixed teams of 1, 2, 4, ... threads).
// What they measure is a TimedRuns, which the run's record is built from.
#pragma once

#include "run/frame_work.h"
#include "run/runner.h"
#include "run/workload.h"

#include <cstdint>
#include <string>
#include <vector>

struct BenchOptions;

// R runs of the workload with one kernel at one thread count: a fixed
// team, or one that follows the load with at most `threads`.
struct RunSet {
    std::string kernel = "sse"; // kernelName() of the frame kernel, or "scalar" for the scalar code
    int threads = 1;
    bool teamAdapts = false;
    std::vector<RunTimes> runs;
    int medianRun = 0; // index of the run with the median total time

    const RunTimes &median() const { return runs[medianRun]; }
};

// Picks the median run: for an even count the faster of the two middle ones.
void chooseMedianRun(RunSet *set);

// What the timed steps measured.
struct TimedRuns {
    double otherCpusDuring = -1;        // CPUs other work kept busy over the headline runs, -1 if unknown
    std::vector<FrameWork> work;        // per frame, counted after the first run's frames
    std::vector<uint64_t> pixelDigests; // per frame: pixelDigest() of the first run's frames
    // sets[0 .. kernels - 1] are the kernels' headline runs, in the order
    // of the options' kernels; the scalar baseline and the scaling runs follow.
    std::vector<RunSet> sets;
    bool scaling = false; // --scaling ran
    bool scalar = false;  // --scalar ran, and every frame was identical
    const RunSet &headline() const { return sets[0]; }
};

// How the timed steps ended: done, the window closed, a scalar frame
// that differs (told on standard error), or the busy threads of --busy not
// started (told too).
enum StepResult { STEP_DONE, STEP_CLOSED, STEP_MISMATCH, STEP_FAILED };

// Runs the timed steps the options ask for on `threads` (a team that
// adapts to the load when `teamAdapts`), into `runs`.
StepResult runTimedSteps(const BenchOptions &options, const Workload &workload, int threads, bool teamAdapts,
                         TimedRuns *runs);

// The score's suite: a fixed set of workloads, each drawn on one thread and
// on the whole team with the widest kernel the processor has, and the
// frames/s of a reference machine for each. The suite has a version: a
// change to its workloads, to the reference figures or to what the kernels
// compute makes scores of the old version and the new one incomparable, and
// so is a new version.
#pragma once

#include "run/workload.h"

#include <string>
#include <vector>

constexpr int SCORE_SUITE_VERSION = 1;
constexpr const char *SCORE_SUITE_NAME = "mandel score 1";

// The two scores: one thread, and the whole team (following the load,
// as the programs' teams do, unless the environment fixes it).
enum ScoreTeam { SCORE_ONE_THREAD, SCORE_ALL_THREADS, SCORE_TEAM_COUNT };

// "one thread", "all threads".
const char *scoreTeamName(int team);

struct SuiteWorkload {
    const char *name; // as the reports and the JSON name it
    const char *what; // what it draws, in words
    const char *why;  // what of the program it stands for
    int width, height;
    // The tour's frames of `precision`, every `stride`th of them (zoom in
    // and back out); or, with stride 0, `frames` frames of one view.
    int precision;
    int stride;
    double xld, yld, xru, yru;
    int frames;
};

// A run on one thread draws the workload's frames once. A run of the whole
// team draws them again and again, whole laps, until it has lasted
// WHOLE_TEAM_RUN_SECONDS or drawn MOST_LAPS laps: a run of a fraction of a
// second would be at the mercy of a single hiccup, and a team that the
// load has shrunk must not take many times as long. Every lap is the same
// frames, so frames/s means the same whatever the laps.
constexpr double WHOLE_TEAM_RUN_SECONDS = 1.0;
constexpr int MOST_LAPS = 8;

// The suite's workloads, in the order they run and are reported.
const std::vector<SuiteWorkload> &suiteWorkloads();

// The reference machine's median frames/s of a workload on a team; 0 for
// a name that is not in the suite.
double referenceFramesPerSecond(const std::string &workload, int team);

// The reference machine in words: CPU, cores, compiler, date, and how
// busy it was.
extern const char *const REFERENCE_MACHINE;

// A quick run (--quick) draws a tenth of each workload, one lap a run:
// a smoke test whose score says little.
constexpr int QUICK_DIVISOR = 10;

// The frames of one lap of `w` for the image size already set in MAXX and
// MAXY (that of `w`); no warm-up frames.
Workload suiteFrames(const SuiteWorkload &w, bool quick);

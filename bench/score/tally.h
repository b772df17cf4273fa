// The score's arithmetic, from the frames/s of each run of each workload
// to the two scores: when a workload has run often enough, which of its
// runs count, its ratio to the reference machine, the geometric mean, and
// when a score is NOISY. Nothing here runs a frame, so the tests can feed
// it figures of their own.
#pragma once

#include "score/score_record.h"

#include <vector>

// A workload has settled once WINDOW_RUNS runs in a row agree within
// SPREAD_BOUND: (fastest - slowest) / median of the three. It runs until
// then, or MOST_RUNS times (QUICK_RUNS in a quick run, which never waits).
constexpr int WINDOW_RUNS = 3;
constexpr double SPREAD_BOUND = 0.03;
constexpr int MOST_RUNS = 8;
constexpr int QUICK_RUNS = 3;

// (max - min) / median of the figures; 0 for none.
double spreadOf(const std::vector<double> &figures);

// Whether the last WINDOW_RUNS figures agree within SPREAD_BOUND.
bool lastRunsSettled(const std::vector<double> &framesPerSecond);

// Whether a workload with these runs so far needs another.
bool wantsAnotherRun(const std::vector<double> &framesPerSecond, bool quick);

// The runs that count: the first of WINDOW_RUNS in a row (all of them
// when there are fewer), the last such window when it settled, otherwise
// the one of least spread (the earliest of equals).
int countedWindow(const std::vector<double> &framesPerSecond);

// The geometric mean of positive figures; 0 if there are none or one is
// not positive.
double geometricMean(const std::vector<double> &figures);

// What a run measured of one workload on one team.
struct MeasuredWorkload {
    std::string workload;
    int team = SCORE_ONE_THREAD;
    int threads = 1;
    bool teamAdapts = false;
    int medianTeam = 0; // threads per frame over all its runs
    int frames = 0; // in one lap
    std::vector<double> framesPerSecond; // of every run, in order
    double otherBusyCpus = -1;           // over its runs; < 0 unknown
    std::string digest;                  // of its frames' pixels
    std::vector<int> lapsOfRuns;         // the laps of every run
};

// The workload's record: the counted runs, their median, spread and
// ratio to `reference` frames/s, and whether it is noisy (not settled, or
// more than BUSY_CPUS of other work over its runs).
ScoreWorkloadRecord tallyWorkload(const MeasuredWorkload &measured, double reference);

// Both scores from the workloads' records: 1000 x the geometric mean of
// the ratios of each team's workloads; a score is noisy when one of its
// workloads is, and names them.
std::vector<TeamScoreRecord> tallyScores(const std::vector<ScoreWorkloadRecord> &workloads);

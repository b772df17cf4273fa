// The figures of a benchmark run, worked out from the frame times and the
// kernels' work. The JSON report (record/report_record.h) is built from
// these, and every other report is drawn from the JSON.
#pragma once

#include "floors/chain_floor.h"
#include "floors/throughput_floor.h"
#include "record/stats.h"
#include "run/frame_work.h"
#include "run/runner.h"
#include "run/system_info.h"
#include "run/timed_steps.h"
#include "run/workload.h"

#include <cstdint>
#include <string>
#include <vector>

// Frames of one kind (all, one phase, one precision) of one run set.
struct GroupFigures {
    std::string name;
    TimeStats time;                        // of the median run
    std::vector<double> runSeconds;        // the group's time in each run
    long long pixels = 0;
    FrameWork work;
    double chainSeconds = 0;      // what the work takes at one loop pass per chain latency
    double throughputSeconds = 0; // what it takes at the throughput floor
    double threadSeconds = 0;     // each frame's time times the team that drew it, summed

    double framesPerSecond() const;
    double megapixelsPerSecond() const;
    double iterationsPerSecond() const; // kernel loop passes
    double culledShare() const;         // of the 4x4 blocks
    double laneUse() const;             // lane passes up to each lane's own escape, of all lane passes
    double chainEfficiency() const;      // per thread, against the chain floor
    double throughputEfficiency() const; // per thread, against the throughput floor
};

// Figures for the whole run, each phase and each precision that occur, in
// that order, from the set's median run. `work` holds each frame's work,
// the same in every run.
std::vector<GroupFigures> groupFigures(const Workload &workload, const RunSet &set,
                                       const std::vector<FrameWork> &work, const ChainFloor &floor,
                                       const ThroughputFloor &throughput);

// The team that drew the frames of a run: the threads per frame.
struct TeamFigures {
    int median = 0, min = 0, max = 0;
};

TeamFigures teamFigures(const RunTimes &times);

// What a run is about, and (TimedRuns) what its timed steps measured.
struct Report : TimedRuns {
    SystemInfo system;
    int width = 0, height = 0;
    const Workload *workload = nullptr;
    int framesPerPhase = 0;
    int precision = -1; // as asked for: -1 auto
    int repeat = 0;
    bool window = false;
    ChainFloor floor;
    ThroughputFloor throughput;
    bool teamAdapts = false;        // the headline run's team follows the load
    int busyThreads = 0;            // --busy
    std::vector<int> kernels;       // that run side by side, the headline's first
};

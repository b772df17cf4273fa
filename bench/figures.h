// The figures of a benchmark run, worked out from the frame times and the
// kernels' work, ready to print as text or JSON.
#pragma once

#include "chain_floor.h"
#include "frame_work.h"
#include "runner.h"
#include "stats.h"
#include "system_info.h"
#include "throughput_floor.h"
#include "workload.h"

#include <string>
#include <vector>

// Frames of one kind (all, one phase, one precision) of one run.
struct GroupFigures {
    std::string name;
    TimeStats time;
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
    double efficiency() const;          // per thread, against the chain floor
    double throughputEfficiency() const; // per thread, against the throughput floor
};

// R runs of the workload with one renderer at one thread count.
struct RunSet {
    int threads = 1;
    std::vector<RunTimes> runs;
    int medianRun = 0; // index of the run with the median total time

    const RunTimes &median() const { return runs[medianRun]; }
    double minSeconds() const;
    double maxSeconds() const;
};

// Picks the median run: for an even count the faster of the two middle ones.
void chooseMedianRun(RunSet *set);

// Figures for the whole run, each phase and each precision that occur, in
// that order. `threads` is the team of frames whose team was not recorded.
std::vector<GroupFigures> groupFigures(const Workload &workload, const RunTimes &times,
                                       const std::vector<FrameWork> &work, const ChainFloor &floor,
                                       const ThroughputFloor &throughput, int threads);

// The team that drew the frames of a run: the threads per frame.
struct TeamFigures {
    int median = 0, min = 0, max = 0;
};

TeamFigures teamFigures(const RunTimes &times);

struct ScalingRow {
    int threads;
    double seconds;  // of the median run
    double framesPerSecond;
    double speedUp;    // over one thread
    double efficiency; // speed-up / threads
    double chainEfficiency; // per thread, against the chain floor
};

struct ScalarRow {
    std::string name; // "all", "float", "double"
    int frames;
    double vectorSeconds, scalarSeconds;
    double speedUp;
};

// Scalar against vector time for all frames and for each precision, from
// the two median runs.
std::vector<ScalarRow> scalarRows(const Workload &workload, const RunTimes &vector, const RunTimes &scalar);

// The runs of one kernel, side by side with the others.
struct KernelFigures {
    int kernel = 0;
    RunSet runs;
    std::vector<GroupFigures> groups; // of its median run
};

struct Report {
    SystemInfo system;
    int width = 0, height = 0;
    const Workload *workload = nullptr;
    int framesPerPhase = 0;
    int repeat = 0;
    bool window = false;
    ChainFloor floor;
    ThroughputFloor throughput;
    RunSet vector;               // of the first kernel run
    bool teamAdapts = false;     // the team followed the load
    TeamFigures team;            // of the median vector run
    int busyThreads = 0;         // --busy
    double otherCpusDuring = -1; // CPUs kept busy by other work over the timed vector runs, -1 if unknown
    std::vector<GroupFigures> groups;   // of the median vector run
    std::vector<KernelFigures> kernels; // every kernel run, the first one included
    std::vector<ScalingRow> scaling;  // empty without --scaling
    std::vector<ScalarRow> scalar;    // empty without --scalar
    RunSet scalarRuns;
};

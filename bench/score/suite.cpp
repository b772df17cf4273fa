#include "score/suite.h"

#include "options.h"

#include "render/frame.h"

#include <cstring>

const char *scoreTeamName(int team)
{
    return team == SCORE_ONE_THREAD ? "one thread" : "all threads";
}

// Four workloads, two of the viewer's window and two of a larger one:
// - the tour's single-precision frames: what the viewer does most, zooming
//   through wide views where culling and groups that escape early weigh;
// - the tour's double-precision frames: the deep end of the tour, two
//   double lanes a group, where most groups run long;
// - the start view at 960 x 720: one light frame of a large window, where
//   the preview, the culled blocks and the end of each group dominate;
// - a view 2e-7 wide at 960 x 720, in double: a heavy frame that keeps the
//   vector units busy nearly all the time.
// The frame counts make a run on one thread last one to two seconds here.
static const std::vector<SuiteWorkload> SUITE = {
    {"tour-float", "the tour at 480x360, every 4th of its single-precision frames",
     "zooming in and out through the wide views", 480, 360, PRECISION_FLOAT, 4, 0, 0, 0, 0, 0},
    {"tour-double", "the tour at 480x360, every 2nd of its double-precision frames",
     "the deep end of the tour, in double lanes", 480, 360, PRECISION_DOUBLE, 2, 0, 0, 0, 0, 0},
    {"start-960", "the start view at 960x720 (-2.2 -1.1 1.0 1.1), 400 frames",
     "a light frame of a large window: preview, culling, short groups", 960, 720, PRECISION_FLOAT, 0, -2.2, -1.1,
     1.0, 1.1, 400},
    {"deep-960", "a view 2e-7 wide at 960x720 (-1.2400001 0.1099999 -1.2399999 0.1100001), in double, 60 frames",
     "a heavy frame: long groups that keep the vector units busy", 960, 720, PRECISION_DOUBLE, 0, -1.2400001,
     0.1099999, -1.2399999, 0.1100001, 60},
};

const std::vector<SuiteWorkload> &suiteWorkloads()
{
    return SUITE;
}

// ======================================================================
// The reference figures: median frames/s of each workload, one thread and
// all threads, on the reference machine below, which so scores 1000 on
// both. They are the frames/s column of a score run; a re-measurement
// copies the medians of several runs here, and is a new version of the
// suite. Measured on the idle machine (load average under 10, no other
// work over half a CPU, none of the runs NOISY), the whole team at 15
// threads.
// ======================================================================
const char *const REFERENCE_MACHINE =
    "AMD EPYC, 15 logical CPUs, 15 cores (a virtual machine), GCC 12.2.0, Release build, 2026-12-24: medians of "
    "3 score runs on the idle machine";

struct ReferenceRow {
    const char *workload;
    double framesPerSecond[SCORE_TEAM_COUNT];
};

static const ReferenceRow REFERENCE[] = {
    // workload      one thread  all threads
    {"tour-float", {360.17, 3616.47}},
    {"tour-double", {111.48, 1275.61}},
    {"start-960", {323.91, 3117.14}},
    {"deep-960", {47.00, 588.61}},
};

double referenceFramesPerSecond(const std::string &workload, int team)
{
    for (const ReferenceRow &row : REFERENCE)
        if (workload == row.workload)
            return row.framesPerSecond[team];
    return 0;
}

Workload suiteFrames(const SuiteWorkload &w, bool quick)
{
    BenchOptions options;
    options.width = w.width;
    options.height = w.height;
    options.warmup = 0;
    options.frames = TOUR_FRAMES_PER_PHASE;
    Workload one;
    if (w.stride > 0) {
        const Workload tour = buildWorkload(options);
        one.tour = true;
        one.cursorX = tour.cursorX;
        one.cursorY = tour.cursorY;
        const int stride = quick ? w.stride * QUICK_DIVISOR : w.stride;
        int seen = 0;
        for (const FrameView &v : tour.frames)
            if (v.precision == w.precision && seen++ % stride == 0)
                one.frames.push_back(v);
    } else {
        const int frames = quick ? (w.frames + QUICK_DIVISOR - 1) / QUICK_DIVISOR : w.frames;
        one.frames.assign(frames, FrameView{PHASE_FIXED, w.precision, w.xld, w.yld, w.xru, w.yru});
    }
    return one;
}

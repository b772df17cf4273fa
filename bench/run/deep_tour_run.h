// mandel-bench --tour deep: a fixed zoom from 1e-13 to 1e-1000 drawn by the
// deep engine, stop by stop, beside the brute-force rate of the double
// kernel on a shallow view in the same run.
//
// Down to 1e-300 the stops are about the tour's point, on the edge of a
// minibrot of period 388 about 3e-292 across, near the Misiurewicz point
// i: found as the nucleus of the lowest period in a box 1e-145 wide at
// i + 3.7e-146 + 2.1e-145 i (Newton's method on z_388 = 0), then by
// halving the distance along the real axis between the nucleus, inside,
// and a point 1e-290 to its right, outside, down to 1e-307. Every stop
// sees detail: spirals about i at first, then the minibrot's own, and at
// 1e-300 its edge, where counts reach the budget.
//
// Its digits end there, so the stops below the range of a double look at
// a point that is worked out to any depth instead: the Misiurewicz point
// of pre-period 4 and period 1 near -0.1011 + 0.9563 i (deep/misiurewicz.h),
// found afresh to the precision each stop needs, with the stop's centre
// 0.37 and 0.21 of its width right of it and above, as in the accuracy
// figures of the deep engine's views there.
//
// Each stop draws --frames frames of its view (3 by default) with the
// first of --kernel; a reference orbit is computed when the one kept
// cannot serve the stop, and its time is part of the frame that needed it.
#pragma once

#include "run/deep_check.h"
#include "run/system_info.h"

#include <cstdint>
#include <string>
#include <vector>

struct BenchOptions;

struct DeepTourStop {
    const char *width;
    uint32_t budget;
    // About the Misiurewicz point, rather than at the tour's point.
    bool misiurewicz = false;
};

extern const char DEEP_TOUR_RE[], DEEP_TOUR_IM[];
extern const DeepTourStop DEEP_TOUR[];
extern const int DEEP_TOUR_STOPS;
// The stops at the tour's point, the table's first: all a tour had before
// it went below the range of a double, as its older records hold.
int deepTourStopsAtItsPoint();

struct ExploreView;
// The view of the stop, its centre's texts with as many digits as the
// stop's width needs.
void deepTourView(const DeepTourStop &stop, ExploreView *view);

// What one stop's frames took and what they did.
struct DeepStopResult {
    const DeepTourStop *stop = nullptr;
    int frames = 0;
    double seconds = 0, referenceSeconds = 0; // the frames' time, the reference orbits' part of it
    int references = 0;                       // reference orbits computed
    uint64_t iterations = 0, skipped = 0;     // a direct render's iterations, and those the skip steps passed
};

struct DeepTourRun {
    SystemInfo system;        // gathered before the run
    int width = 0, height = 0;
    int frames = 0;           // a stop
    int kernel = 0;           // the deep frames'
    int plainKernel = 0;      // the brute-force rate's: AVX2 where there is one, else the widest
    int threads = 0;          // the team, or the most an adapting one may use
    bool adapts = false;      // the team follows the load
    double bruteForce = 0;    // the plain kernel's iterations a second on the shallow view
    double otherCpusDuring = -1; // other work over the stops; < 0 unknown (too short to tell)
    std::vector<DeepStopResult> stops;
    bool checked = false;     // --check
    DeepCheck check;
};

// The team, the kernels and the machine: everything but the frames.
DeepTourRun prepareDeepTour(const BenchOptions &options);

// The brute-force rate, then every stop in order (each frame checked
// against the direct render with --check).
void runDeepTourStops(const BenchOptions &options, DeepTourRun *run);

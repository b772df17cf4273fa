// mandel-bench --tour deep: a fixed zoom from 1e-13 to 1e-300 drawn by the
// deep engine, stop by stop, beside the brute-force rate of the double
// kernel on a shallow view in the same run.
//
// The point is on the edge of a minibrot of period 388 about 3e-292
// across, near the Misiurewicz point i: found as the nucleus of the
// lowest period in a box 1e-145 wide at i + 3.7e-146 + 2.1e-145 i (Newton's
// method on z_388 = 0), then by halving the distance along the real axis
// between the nucleus, inside, and a point 1e-290 to its right, outside,
// down to 1e-307. Every stop sees detail: spirals about i at first, then
// the minibrot's own, and at 1e-300 its edge, where counts reach the
// budget.
//
// Each stop draws --frames frames of its view (3 by default) with the
// first of --kernel; a reference orbit is computed when the one kept
// cannot serve the stop, and its time is part of the frame that needed it.
#pragma once

#include <cstdint>
#include <cstdio>

struct BenchOptions;
struct Outputs;

struct DeepTourStop {
    const char *width;
    uint32_t budget;
};

extern const char DEEP_TOUR_RE[], DEEP_TOUR_IM[];
extern const DeepTourStop DEEP_TOUR[];
extern const int DEEP_TOUR_STOPS;

// Runs the deep tour and writes its report, and its JSON with --json.
// Returns the exit status: 0, or 1 when --check finds a frame below its
// bound or a file cannot be written.
int runDeepTour(const BenchOptions &options, Outputs *outputs, std::FILE *reportTo);

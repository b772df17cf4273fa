// The frames a run renders: the tour, or one fixed view over and over.
#pragma once

#include <vector>

struct BenchOptions;

enum Phase { PHASE_ZOOM_IN, PHASE_ZOOM_OUT, PHASE_FIXED, PHASE_COUNT };

const char *phaseName(int phase);

struct FrameView {
    int phase;
    int precision; // PRECISION_FLOAT or PRECISION_DOUBLE
    double xld, yld, xru, yru;
};

struct Workload {
    bool tour = false;
    int cursorX = 0, cursorY = 0;     // the tour's zoom centre in pixels
    std::vector<FrameView> warmup;    // untimed, before the first run
    std::vector<FrameView> frames;    // every frame of one run, in order
};

// The tour's zoom centre for the image size MAXX x MAXY.
void tourCursor(int *x, int *y);

// Builds the workload for the options, for the image size already set in
// MAXX and MAXY. The tour's views come from the viewer's own start view and
// zoom step, so they are exactly the views the viewer would show.
Workload buildWorkload(const BenchOptions &options);

// Command line of mandel-bench.
#pragma once

#include <string>

struct BenchOptions {
    int width = 480;
    int height = 360;
    bool haveView = false; // otherwise the tour, which starts at the viewer's start view
    double xld = 0, yld = 0, xru = 0, yru = 0;
    bool tour = false;     // --tour given (the tour also runs when no --view is given)
    int precision = -1;    // -1 auto, else PRECISION_FLOAT or PRECISION_DOUBLE
    int frames = 0;        // 0: the default, 100 of a fixed view or 1400 per tour phase
    int warmup = 20;       // untimed frames before the first timed one
    int repeat = 3;        // runs of the whole workload
    int threads = 0;       // 0: the OpenMP runtime's own team size
    bool scaling = false;  // also run at 1, 2, 4, ... threads
    bool scalar = false;   // also run the scalar implementation and compare
    bool window = false;   // show the frames in an SDL window
    bool quiet = false;    // no progress line
    bool wide = false;     // every column of the figures table, not only those that fit 100 columns
    std::string pgmPath;
    std::string pngPath;
    std::string jsonPath;
    std::string markdownPath;
    std::string htmlPath;
};

// Frames per tour phase and frames of a fixed view when --frames is not given.
constexpr int TOUR_FRAMES_PER_PHASE = 1400;
constexpr int FIXED_VIEW_FRAMES = 100;

// Exit statuses: parsing stops the run with EXIT_USAGE after printing one
// line on standard error, or with 0 after printing the help text. A run
// whose scalar frames differ from the vector ones ends with EXIT_MISMATCH.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_MISMATCH = 1;

// Returns -1 when the run should go ahead, otherwise the exit status.
int parseBenchOptions(int argc, char **argv, BenchOptions *options);

// Whether the options ask for the tour rather than a fixed view.
inline bool runsTour(const BenchOptions &o)
{
    return o.tour || !o.haveView;
}

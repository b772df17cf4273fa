// Command line of mandel-bench.
#pragma once

#include "render/kernel_choice.h"
#include "view/view.h"

#include <cstdint>

#include <string>
#include <vector>

// Who speaks in the error lines: "mandel-bench", or "mandel-bench compare"
// ("mandel-bench score") once parseCompareOptions() (parseScoreOptions())
// has begun reading compare's (score's) arguments.
extern const char *programName;

struct BenchOptions {
    int width = 480;
    int height = 360;
    bool haveView = false; // otherwise the tour, which starts at the viewer's start view
    double xld = 0, yld = 0, xru = 0, yru = 0;
    bool tour = false;     // --tour given (the tour also runs when no --view is given)
    bool deepTour = false; // --tour deep: the deep engine's tour instead
    bool haveAt = false;   // --at: an explore view instead of the tour or --view
    ExploreView at;
    uint32_t iterations = 0; // --iterations with --at; 0 for the automatic budget
    int precision = -1;    // -1 auto, else PRECISION_FLOAT or PRECISION_DOUBLE
    int frames = 0;        // 0: the default, 100 of a fixed view or 1400 per tour phase
    int warmup = 20;       // untimed frames before the first timed one
    int repeat = 3;        // runs of the whole workload
    int threads = 0;       // 0: the OpenMP runtime's own team size
    bool scaling = false;  // also run at 1, 2, 4, ... threads
    int busy = 0;          // busy threads of our own during the timed part
    bool scalar = false;   // also run the scalar implementation and compare
    bool check = false;    // --check: deep frames against the direct render
    bool window = false;   // show the frames in an SDL window
    std::vector<int> kernels = {KERNEL_SSE}; // run side by side; the first is the one reported in full
    bool quiet = false;    // no progress line
    bool wide = false;     // every column of the figures table, not only those that fit 100 columns
    std::string pgmPath;   // "-" for standard output, as for the other files
    std::string pngPath;
    std::string jsonPath;
    std::string markdownPath;
    std::string htmlPath;
    bool precisionGiven = false, warmupGiven = false, repeatGiven = false, kernelGiven = false;
};

// Frames per tour phase and frames of a fixed view when --frames is not given.
constexpr int TOUR_FRAMES_PER_PHASE = 1400;
constexpr int FIXED_VIEW_FRAMES = 100;
// Frames of an --at view when --frames is not given.
constexpr int AT_FRAMES = 10;
// Frames of each stop of --tour deep when --frames is not given.
constexpr int DEEP_TOUR_FRAMES = 3;

// What a run may ask for. Each timed frame keeps its view and, per run,
// its time, so frames x phases x runs is bounded as well: a few hundred
// megabytes at most, even with --scalar and --scaling.
constexpr int MOST_FRAMES = 1000000;  // --frames, per tour phase or of a fixed view
constexpr int MOST_WARMUP = 1000000;  // --warmup
constexpr int MOST_REPEAT = 1000;     // --repeat
constexpr long long MOST_TIMED_FRAMES = 2000000; // frames x phases x runs x kernels
constexpr int MOST_BUSY_THREADS = 1024;         // --busy

// Exit statuses: parsing stops the run with EXIT_USAGE after printing one
// line on standard error, or with 0 after printing the help text. A run
// whose scalar frames differ from the vector ones ends with EXIT_MISMATCH.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_MISMATCH = 1;

// Returns -1 when the run should go ahead, otherwise the exit status.
int parseBenchOptions(int argc, char **argv, BenchOptions *options);

// The command line of mandel-bench compare, whose argv[0] is "compare":
// the same rules and statuses, its own help.
struct CompareOptions {
    std::vector<std::string> paths; // the reports, A first
    std::string markdownPath;       // "-" for standard output, as for the HTML
    std::string htmlPath;
    bool precisionGiven = false, warmupGiven = false, repeatGiven = false, kernelGiven = false;
};

int parseCompareOptions(int argc, char **argv, CompareOptions *options);

// The command line of mandel-bench score, whose argv[0] is "score": the
// same rules and statuses, its own help.
struct ScoreOptions {
    bool quick = false; // a tenth of each workload, three runs: a smoke test
    bool quiet = false;
    std::string jsonPath, markdownPath, htmlPath;
};

int parseScoreOptions(int argc, char **argv, ScoreOptions *options);

// Whether the options ask for the tour rather than a fixed view.
inline bool runsTour(const BenchOptions &o)
{
    return !o.deepTour && (o.tour || (!o.haveView && !o.haveAt));
}

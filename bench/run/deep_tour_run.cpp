#include "run/deep_tour_run.h"
#include "run/team_size.h"

#include "options.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/misiurewicz.h"
#include "render/kernel_choice.h"
#include "shared/load.h"
#include "shared/team.h"

#include <cassert>
#include <chrono>
#include <omp.h>
#include <string>
#include <vector>

const char DEEP_TOUR_RE[] =
    "-0.000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "000046517166105546167664750404019621136251654833747985464048329506147947"
    "771049955658695310756849487288626108982503704782469983230057267060721006"
    "74338044920393508633809412217072309";
const char DEEP_TOUR_IM[] =
    "1.0000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "000044706166446766735146414783454810324804887328856370364010868290795594"
    "314632706841105503468478951681882217273475325744789808612755346548179638"
    "8620661672739354173377293703715016";

// Budgets above the counts of each stop's escaping pixels (about the
// Misiurewicz point, 4100 and 8200 at most). A stop deeper still draws
// as fast (1e-2000 wide, budget 20 000: 8.7 frames/s at 32 x 24 beside
// 27 at 1e-1000), but --check holds every frame to a direct render,
// whose cost grows with the depth about as its cube (each pixel's
// iterations and their bits): some 0.2 s of processor time a pixel at
// 1e-2000, more than all the other stops together.
const DeepTourStop DEEP_TOUR[] = {
    {"1e-13", 1000},  {"1e-25", 1000},   {"1e-50", 1000},   {"1e-75", 1000},   {"1e-100", 2000},
    {"1e-150", 2000}, {"1e-200", 2000},  {"1e-250", 5000},  {"1e-275", 5000},  {"1e-285", 10000},
    {"1e-290", 30000}, {"1e-295", 30000}, {"1e-300", 30000},
    {"1e-500", 5000, true}, {"1e-1000", 10000, true},
};
const int DEEP_TOUR_STOPS = sizeof DEEP_TOUR / sizeof DEEP_TOUR[0];

int deepTourStopsAtItsPoint()
{
    int k = 0;
    while (k < DEEP_TOUR_STOPS && !DEEP_TOUR[k].misiurewicz)
        k++;
    return k;
}

namespace {

// M(4, 1): z_4 of its orbit is the fixed point z_5 = z_4.
const MisiurewiczPoint TOUR_MISIUREWICZ = {-0.1011, 0.9563, 4, 1};
// The stops' centres from it, in widths.
constexpr double OFF_RE = 0.37, OFF_IM = 0.21;

// point + off width as decimal text, to `digits` significant digits.
std::string centreText(mpfr_srcptr point, double off, mpfr_srcptr width, long digits)
{
    mpfr_t c;
    mpfr_init2(c, mpfr_get_prec(point));
    mpfr_mul_d(c, width, off, MPFR_RNDN);
    mpfr_add(c, c, point, MPFR_RNDN);
    std::vector<char> text(static_cast<size_t>(digits) + 32);
    mpfr_snprintf(text.data(), text.size(), "%.*Re", static_cast<int>(digits - 1), c);
    mpfr_clear(c);
    return text.data();
}

} // namespace

void deepTourView(const DeepTourStop &stop, ExploreView *view)
{
    std::string problem;
    if (!stop.misiurewicz) {
        parseView(DEEP_TOUR_RE, DEEP_TOUR_IM, stop.width, view, &problem);
        return;
    }
    // Digits to 2^-40 of a pixel of the widest frame (2^31 pixels) about
    // a point below 1 in size.
    mpfr_t width;
    mpfr_init2(width, 64);
    mpfr_set_str(width, stop.width, 10, MPFR_RNDN);
    const long digits = -mpfr_get_exp(width) * 30103 / 100000 + 25;
    const mpfr_prec_t bits = static_cast<mpfr_prec_t>(digits * 3.33) + 64;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    const bool found = findMisiurewicz(TOUR_MISIUREWICZ, re, im);
    assert(found && "Newton's method settles on the tour's Misiurewicz point");
    (void)found;
    const std::string x = centreText(re, OFF_RE, width, digits), y = centreText(im, OFF_IM, width, digits);
    parseView(x.c_str(), y.c_str(), stop.width, view, &problem);
    mpfr_clears(re, im, width, static_cast<mpfr_ptr>(nullptr));
}

namespace {

// The brute-force view: seahorse valley at 1e-9, drawn by the plain
// double lanes whatever engine explore mode would choose there, so that
// every iteration a count needs is one lane pass.
const char *const SHALLOW_AT[] = {"-0.743643887037", "0.131825904205", "1e-9"};
constexpr uint32_t SHALLOW_BUDGET = 3000;

// What a direct render of the frame would iterate: its counts, and the
// budget for each pixel that stays inside.
uint64_t directIterations(const std::vector<uint32_t> &counts, uint32_t budget)
{
    uint64_t sum = 0;
    for (uint32_t n : counts)
        sum += n ? n : budget;
    return sum;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The double kernel's iterations a second on the shallow view.
double bruteForceRate(const BenchOptions &o, int kernel)
{
    ExploreView view;
    std::string problem;
    parseView(SHALLOW_AT[0], SHALLOW_AT[1], SHALLOW_AT[2], &view, &problem);
    std::vector<uint32_t> counts(static_cast<size_t>(o.width) * o.height);
    drawWith(ENGINE_DOUBLE, view, o.width, o.height, SHALLOW_BUDGET, counts.data(), kernel);
    const auto start = std::chrono::steady_clock::now();
    uint64_t iterations = 0;
    for (int k = 0; k < o.frames; k++) {
        drawWith(ENGINE_DOUBLE, view, o.width, o.height, SHALLOW_BUDGET, counts.data(), kernel);
        iterations += directIterations(counts, SHALLOW_BUDGET);
    }
    return iterations / secondsSince(start);
}

DeepStopResult runStop(const BenchOptions &o, int kernel, const DeepTourStop &stop, DeepFrameChecker *checker,
                      DeepCheck *check)
{
    DeepStopResult r;
    r.stop = &stop;
    ExploreView view;
    deepTourView(stop, &view);
    std::vector<uint32_t> counts(static_cast<size_t>(o.width) * o.height);
    // A stop that the engine choice left to the lanes (none is: every
    // budget of the tour is beyond those the lanes keep exact) would have
    // no reference, nothing skipped, and nothing for the check to hold.
    const bool deep = engineFor(view, o.width, o.height, stop.budget) == ENGINE_DEEP;
    for (int k = 0; k < o.frames; k++) {
        const auto start = std::chrono::steady_clock::now();
        drawCounts(view, o.width, o.height, stop.budget, counts.data(), kernel);
        r.seconds += secondsSince(start);
        r.frames++;
        if (!deep) {
            r.iterations += directIterations(counts, stop.budget);
            continue;
        }
        const DeepFrameNote &note = lastDeepFrame();
        if (note.newReference) {
            r.references++;
            r.referenceSeconds += note.referenceSeconds;
        }
        r.iterations += note.stats.iterations;
        r.skipped += note.stats.skipped;
        if (o.check)
            checker->check(deepViewOf(view, o.width, o.height, stop.budget), counts.data(), check);
    }
    return r;
}

} // namespace

DeepTourRun prepareDeepTour(const BenchOptions &o)
{
    DeepTourRun run;
    run.system = gatherSystemInfo();
    run.width = o.width;
    run.height = o.height;
    run.frames = o.frames;
    // The team as for --at: given, or following the load.
    run.threads = runTeam(o.threads);
    run.adapts = runTeamAdapts(o.threads);
    run.kernel = o.kernels[0];
    run.plainKernel = widestKernel(availableKernels());
    run.checked = o.check;
    return run;
}

// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

void runDeepTourStops(const BenchOptions &o, DeepTourRun *run)
{
    omp_set_num_threads(run->threads);
    if (run->adapts)
        startTeam();
    const LoadSnapshot before = takeLoadSnapshot();
    run->bruteForce = bruteForceRate(o, run->plainKernel);
    DeepFrameChecker checker;
    for (int s = 0; s < DEEP_TOUR_STOPS; s++)
        run->stops.push_back(runStop(o, run->kernel, DEEP_TOUR[s], &checker, &run->check));
    const LoadReading load = loadBetween(before, takeLoadSnapshot());
    if (load.seconds >= LEAST_LOAD_SECONDS)
        run->otherCpusDuring = load.otherCpus;
}

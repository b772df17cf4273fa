#include "deep_tour.h"

#include "options.h"
#include "output/outputs.h"
#include "run/deep_check.h"

#include "explore/deep_counts.h"
#include "explore/frame.h"
#include "mandel/team.h"
#include "render/kernel_choice.h"

#include <nlohmann/json.hpp>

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

// Budgets above the counts of each stop's escaping pixels.
const DeepTourStop DEEP_TOUR[] = {
    {"1e-13", 1000},  {"1e-25", 1000},   {"1e-50", 1000},   {"1e-75", 1000},   {"1e-100", 2000},
    {"1e-150", 2000}, {"1e-200", 2000},  {"1e-250", 5000},  {"1e-275", 5000},  {"1e-285", 10000},
    {"1e-290", 30000}, {"1e-295", 30000}, {"1e-300", 30000},
};
const int DEEP_TOUR_STOPS = sizeof DEEP_TOUR / sizeof DEEP_TOUR[0];

namespace {

// The brute-force view: seahorse valley at 1e-9, drawn by the double
// lanes, where every iteration a count needs is one lane pass.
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

struct StopResult {
    const DeepTourStop *stop;
    int frames = 0;
    double seconds = 0, referenceSeconds = 0;
    int references = 0;
    uint64_t iterations = 0, skipped = 0;
};

// The double kernel's iterations a second on the shallow view.
double bruteForceRate(const BenchOptions &o, int kernel)
{
    ExploreView view;
    std::string problem;
    parseView(SHALLOW_AT[0], SHALLOW_AT[1], SHALLOW_AT[2], &view, &problem);
    std::vector<uint32_t> counts(static_cast<size_t>(o.width) * o.height);
    drawCounts(view, o.width, o.height, SHALLOW_BUDGET, counts.data(), kernel);
    const auto start = std::chrono::steady_clock::now();
    uint64_t iterations = 0;
    for (int k = 0; k < o.frames; k++) {
        drawCounts(view, o.width, o.height, SHALLOW_BUDGET, counts.data(), kernel);
        iterations += directIterations(counts, SHALLOW_BUDGET);
    }
    return iterations / secondsSince(start);
}

StopResult runStop(const BenchOptions &o, int kernel, const DeepTourStop &stop, DeepFrameChecker *checker,
                   DeepCheck *check)
{
    StopResult r;
    r.stop = &stop;
    ExploreView view;
    std::string problem;
    parseView(DEEP_TOUR_RE, DEEP_TOUR_IM, stop.width, &view, &problem);
    std::vector<uint32_t> counts(static_cast<size_t>(o.width) * o.height);
    for (int k = 0; k < o.frames; k++) {
        const auto start = std::chrono::steady_clock::now();
        drawCounts(view, o.width, o.height, stop.budget, counts.data(), kernel);
        r.seconds += secondsSince(start);
        const DeepFrameNote &note = lastDeepFrame();
        if (note.newReference) {
            r.references++;
            r.referenceSeconds += note.referenceSeconds;
        }
        r.frames++;
        r.iterations += note.stats.iterations;
        r.skipped += note.stats.skipped;
        if (o.check)
            checker->check(deepViewOf(view, o.width, o.height, stop.budget), counts.data(), check);
    }
    return r;
}

nlohmann::ordered_json stopJson(const StopResult &r, double bruteForce)
{
    const double work = r.iterations / r.seconds;
    return {{"width", r.stop->width},
            {"budget", r.stop->budget},
            {"frames", r.frames},
            {"seconds", r.seconds},
            {"frames_per_second", r.frames / r.seconds},
            {"reference_orbits", r.references},
            {"reference_seconds", r.referenceSeconds},
            {"skipped_share", r.iterations ? static_cast<double>(r.skipped) / r.iterations : 0.0},
            {"work_per_second", work},
            {"work_ratio", work / bruteForce}};
}

} // namespace

int runDeepTour(const BenchOptions &o, Outputs *outputs, std::FILE *reportTo)
{
    // The team as for --at: given, or following the load.
    const int threads = o.threads > 0 ? o.threads : omp_get_max_threads();
    omp_set_num_threads(threads);
    const bool adapts = o.threads == 0 && !environmentFixesTeam();
    if (adapts)
        startTeam();
    const int kernel = o.kernels[0];
    const unsigned available = availableKernels();
    const int plain = available >> KERNEL_AVX2 & 1 ? KERNEL_AVX2 : widestKernel(available);
    std::fprintf(reportTo, "deep tour:  %d stops from 1e-13 to 1e-300, %d x %d, %d frames a stop, %s kernel, %s%d "
                           "threads\n",
                 DEEP_TOUR_STOPS, o.width, o.height, o.frames, kernelName(kernel), adapts ? "up to " : "", threads);
    std::fflush(reportTo);
    const double bruteForce = bruteForceRate(o, plain);

    DeepFrameChecker checker;
    DeepCheck check;
    std::vector<StopResult> results;
    for (int s = 0; s < DEEP_TOUR_STOPS; s++)
        results.push_back(runStop(o, kernel, DEEP_TOUR[s], &checker, &check));

    std::fprintf(reportTo, "%-8s %7s %10s %12s %9s %14s %8s\n", "width", "budget", "frames/s", "reference s", "skipped",
                 "work/s", "x brute");
    StopResult all;
    for (const StopResult &r : results) {
        const double work = r.iterations / r.seconds;
        std::fprintf(reportTo, "%-8s %7u %10.2f %12.3f %8.1f%% %14.4g %8.1f\n", r.stop->width, r.stop->budget,
                     r.frames / r.seconds, r.referenceSeconds, r.iterations ? 100.0 * r.skipped / r.iterations : 0.0,
                     work, work / bruteForce);
        all.frames += r.frames, all.seconds += r.seconds, all.referenceSeconds += r.referenceSeconds;
        all.references += r.references, all.iterations += r.iterations, all.skipped += r.skipped;
    }
    const double work = all.iterations / all.seconds;
    std::fprintf(reportTo, "all:        %.2f frames/s; %d reference orbits, %.3f s; %.1f %% of the iterations skipped; "
                           "work %.4g iterations/s, %.1f x the %s double kernel's %.4g a second on a shallow view\n",
                 all.frames / all.seconds, all.references, all.referenceSeconds, 100.0 * all.skipped / all.iterations,
                 work, work / bruteForce, kernelName(plain), bruteForce);
    if (o.check)
        printDeepCheck(reportTo, check);
    std::fflush(reportTo);

    nlohmann::ordered_json stops = nlohmann::ordered_json::array();
    for (const StopResult &r : results)
        stops.push_back(stopJson(r, bruteForce));
    nlohmann::ordered_json record = {
        {"deep_tour",
         {{"re", DEEP_TOUR_RE},
          {"im", DEEP_TOUR_IM},
          {"width", o.width},
          {"height", o.height},
          {"kernel", kernelName(kernel)},
          {"brute_force", {{"kernel", kernelName(plain)}, {"iterations_per_second", bruteForce}}},
          {"frames_per_second", all.frames / all.seconds},
          {"reference_orbits", all.references},
          {"reference_seconds", all.referenceSeconds},
          {"skipped_share", static_cast<double>(all.skipped) / all.iterations},
          {"work_per_second", work},
          {"work_ratio", work / bruteForce},
          {"stops", stops}}}};
    if (o.check)
        record["deep_tour"]["check"] = {{"frames", check.frames},
                                        {"pixels", check.sampled},
                                        {"exact_share", check.sampled ? double(check.exact) / check.sampled : 1.0},
                                        {"worst_frame_share", check.worstShare},
                                        {"largest_difference", check.largestDifference}};
    bool ok = writeJsonText(outputs, record.dump(2) + "\n");
    if (check.framesBelow > 0) {
        std::fprintf(stderr, "mandel-bench: %d deep frames match the direct render below %.1f %%\n", check.framesBelow,
                     100.0 * DEEP_CHECK_BOUND);
        ok = false;
    }
    return ok ? 0 : 1;
}

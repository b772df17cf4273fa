#include "run/timed_steps.h"

#include "options.h"
#include "run/busy.h"
#include "run/frame_check.h"
#include "run/progress.h"

#include "render/kernel_choice.h"
#include "shared/load.h"
#include "shared/team.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <omp.h>

void chooseMedianRun(RunSet *set)
{
    std::vector<int> order(set->runs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [set](int a, int b) { return set->runs[a].seconds < set->runs[b].seconds; });
    set->medianRun = order.empty() ? 0 : order[(order.size() - 1) / 2];
}

namespace {

std::string stageName(const char *what, int run, int runs)
{
    return std::string(what) + " " + std::to_string(run) + "/" + std::to_string(runs);
}

// A run set of `kernel` (the scalar code's for RENDER_SCALAR), not run
// yet. Its team adapts when the team follows the load now.
RunSet emptySet(Renderer renderer, int kernel, int threads, int repeat)
{
    RunSet set;
    set.kernel = renderer == RENDER_SCALAR ? SCALAR_KERNEL_NAME : kernelName(kernel);
    set.threads = threads;
    set.teamAdapts = teamAdapts;
    set.runs.resize(repeat);
    return set;
}

// R runs of the workload with each of `kernels`, side by side: each run of
// the workload goes through all kernels before the next begins, so that a
// change in the machine's speed touches them alike. firstRuns[n] is what
// the first run of kernel n records. False if the window was closed.
bool runSideBySide(const Workload &w, Renderer renderer, const std::vector<int> &kernels, int threads, int repeat,
                   const std::string &label, Progress *progress, const std::vector<FrameSinks> &firstRuns,
                   std::vector<RunSet> *sets)
{
    sets->clear();
    for (int kernel : kernels)
        sets->push_back(emptySet(renderer, kernel, threads, repeat));
    bool open = true;
    for (int r = 0; open && r < repeat; r++) {
        for (size_t n = 0; open && n < kernels.size(); n++) {
            std::string stage = stageName(label.c_str(), r + 1, repeat);
            if (kernels.size() > 1)
                stage += ", " + (*sets)[n].kernel;
            progress->startStage(stage);
            open = runWorkload(w, renderer, kernels[n], threads, progress, r == 0 ? firstRuns[n] : FrameSinks(),
                               &(*sets)[n].runs[r]);
        }
    }
    for (RunSet &set : *sets)
        chooseMedianRun(&set);
    return open;
}

// The untimed frames before the first run, drawn by every kernel that will
// run. An adapting team then goes on drawing the last of them until it has
// met the load of the machine (the busy threads included), for at most
// SETTLE_TIME more, so that the timed runs start with the team they will
// keep.
constexpr std::chrono::milliseconds SETTLE_TIME(2000);

// Returns each kernel's seconds per warm-up frame (0 without warm-up frames).
std::vector<double> warmUp(const Workload &w, const std::vector<int> &kernels, Progress *progress)
{
    progress->startStage("warm-up");
    const int frames = static_cast<int>(w.warmup.size() * kernels.size());
    int done = 0;
    const auto warmupStart = std::chrono::steady_clock::now();
    std::vector<double> perFrame;
    for (int kernel : kernels) {
        const auto kernelStart = std::chrono::steady_clock::now();
        for (const FrameView &v : w.warmup) {
            renderFrame(RENDER_VECTOR, kernel, v);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - warmupStart;
            progress->frameDone(-1, ++done, frames, elapsed.count());
        }
        const std::chrono::duration<double> kernelTime = std::chrono::steady_clock::now() - kernelStart;
        perFrame.push_back(w.warmup.empty() ? 0 : kernelTime.count() / w.warmup.size());
    }
    if (!teamAdapts || w.warmup.empty())
        return perFrame;
    const auto settleEnd = std::chrono::steady_clock::now() + SETTLE_TIME;
    while (!teamSettled() && std::chrono::steady_clock::now() < settleEnd)
        renderFrame(RENDER_VECTOR, kernels[0], w.warmup.back());
    return perFrame;
}

// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

// The headline runs of every kernel side by side, with the other work
// measured over them; false if the window was closed. The first kernel's
// first run takes `records` (its work and digests are every kernel's: the
// frames are the same); with `frameDigests`, each kernel's first run
// records the frameDigest() of its frames in frameDigests[n].
bool headlineRuns(const Workload &w, int threads, Progress *progress, const FrameSinks &records,
                  std::vector<std::vector<uint64_t>> *frameDigests, const BenchOptions &options,
                  TimedRuns *runs)
{
    const std::vector<int> &kernels = options.kernels;
    std::vector<FrameSinks> firstRuns(kernels.size());
    firstRuns[0] = records;
    for (size_t n = 0; frameDigests && n < kernels.size(); n++)
        firstRuns[n].frameDigests = &(*frameDigests)[n];
    const LoadSnapshot before = takeLoadSnapshot();
    const bool open =
        runSideBySide(w, RENDER_VECTOR, kernels, threads, options.repeat, "run", progress, firstRuns, &runs->sets);
    const LoadReading load = loadBetween(before, takeLoadSnapshot());
    if (load.seconds >= LEAST_LOAD_SECONDS)
        runs->otherCpusDuring = load.otherCpus;
    return open;
}

std::vector<int> scalingThreads(int most)
{
    std::vector<int> counts;
    for (int t = 1; t < most; t *= 2)
        counts.push_back(t);
    counts.push_back(most);
    return counts;
}

// The first frame of any kernel that differs from the scalar code's, told
// on standard error; false if there is one.
bool sameAsScalar(const Workload &workload, const BenchOptions &options,
                  const std::vector<std::vector<uint64_t>> &frameDigests, const std::vector<uint64_t> &scalarDigests,
                  Progress *progress)
{
    for (size_t n = 0; n < frameDigests.size(); n++) {
        for (size_t k = 0; k < frameDigests[n].size(); k++) {
            if (scalarDigests[k] == frameDigests[n][k])
                continue;
            stopBusyThreads();
            progress->clear();
            const int kernel = options.kernels[n];
            std::fprintf(stderr, "mandel-bench: %s kernel: %s\n", kernelName(kernel),
                         describeMismatch(workload, kernel, k, frameDigests[n][k], scalarDigests[k]).c_str());
            return false;
        }
    }
    return true;
}

// --scalar: the workload again with the scalar code, every frame of every
// kernel checked against it.
StepResult runScalar(const Workload &workload, const BenchOptions &options, TimedRuns *runs,
                     const std::vector<std::vector<uint64_t>> &frameDigests, Progress *progress)
{
    const int threads = runs->headline().threads;
    std::vector<uint64_t> scalarDigests;
    FrameSinks check;
    check.frameDigests = &scalarDigests;
    const int kernel = options.kernels[0]; // ignored: the scalar code has no kernels
    RunSet set = emptySet(RENDER_SCALAR, kernel, threads, options.repeat);
    for (int r = 0; r < options.repeat; r++) {
        progress->startStage(stageName("scalar", r + 1, options.repeat));
        if (!runWorkload(workload, RENDER_SCALAR, kernel, threads, progress, check, &set.runs[r]))
            return STEP_CLOSED;
        if (!sameAsScalar(workload, options, frameDigests, scalarDigests, progress))
            return STEP_MISMATCH;
    }
    chooseMedianRun(&set);
    runs->sets.push_back(set);
    runs->scalar = true;
    return STEP_DONE;
}

// --scaling: the headline kernel with fixed teams of 1, 2, 4, ... threads.
// The headline run stands for its own thread count unless its team
// adapted; then that count runs again with a fixed team.
StepResult runScaling(const Workload &workload, const BenchOptions &options, TimedRuns *runs, Progress *progress)
{
    const int threads = runs->headline().threads;
    const bool headlineFixed = !teamAdapts;
    teamAdapts = false;
    for (int t : scalingThreads(threads)) {
        if (t == threads && headlineFixed)
            continue;
        std::vector<RunSet> sets;
        const std::string label = std::to_string(t) + (t == 1 ? " thread," : " threads,");
        if (!runSideBySide(workload, RENDER_VECTOR, {options.kernels[0]}, t, options.repeat, label, progress,
                           {FrameSinks()}, &sets))
            return STEP_CLOSED;
        runs->sets.push_back(sets[0]);
    }
    omp_set_num_threads(threads);
    runs->scaling = true;
    return STEP_DONE;
}

// The timed stages in the order they run, each frame's cost judged from
// the warm-up: the kernels' by their warm-up frames, the scalar code's by
// one frame of it drawn now, a fixed team of t by headline threads / t.
std::vector<JobStage> planJob(const BenchOptions &options, const Workload &w, int threads,
                              const std::vector<double> &warmSeconds)
{
    const int frames = static_cast<int>(w.frames.size());
    const double first = warmSeconds[0];
    std::vector<JobStage> stages;
    for (int r = 0; r < options.repeat; r++)
        for (double seconds : warmSeconds)
            stages.push_back({frames, first > 0 ? seconds / first : 1});
    if (options.scalar) {
        double cost = 1;
        if (first > 0 && !w.warmup.empty()) {
            const auto start = std::chrono::steady_clock::now();
            renderFrame(RENDER_SCALAR, options.kernels[0], w.warmup.back());
            const std::chrono::duration<double> scalar = std::chrono::steady_clock::now() - start;
            cost = scalar.count() / first;
        }
        stages.insert(stages.end(), options.repeat, JobStage{frames, cost});
    }
    if (options.scaling)
        for (int t : scalingThreads(threads))
            if (t != threads || !(options.threads > 0 || environmentFixesTeam()))
                stages.insert(stages.end(), options.repeat, JobStage{frames, static_cast<double>(threads) / t});
    return stages;
}

// Before a long job (several kernels, the scalar code, fixed teams), how
// long it will take at the warm-up's pace.
void announceJob(const BenchOptions &options, const std::vector<JobStage> &stages, double firstSeconds,
                 Progress *progress)
{
    if (!(options.kernels.size() > 1 || options.scalar || options.scaling) || firstSeconds <= 0)
        return;
    std::string asked;
    if (options.kernels.size() > 1)
        asked += ", --kernel all";
    if (options.scalar)
        asked += ", --scalar";
    if (options.scaling)
        asked += ", --scaling";
    progress->say("mandel-bench: " + std::to_string(stages.size()) + " timed runs (" + asked.substr(2) + "): " +
                  aboutText(jobSeconds(stages, firstSeconds)) + ", judged from the warm-up");
}

} // namespace

StepResult runTimedSteps(const BenchOptions &options, const Workload &workload, int threads, bool adapts,
                         TimedRuns *runs)
{
    Progress progress(progressWanted(options.quiet));
    omp_set_num_threads(threads);
    if (adapts)
        startTeam();
    std::string busyError;
    if (!startBusyThreads(options.busy, &busyError)) {
        progress.clear();
        std::fprintf(stderr, "mandel-bench: cannot start %d busy threads: %s\n", options.busy, busyError.c_str());
        return STEP_FAILED;
    }
    const std::vector<double> warmSeconds = warmUp(workload, options.kernels, &progress);
    if (progress.enabled()) {
        const std::vector<JobStage> stages = planJob(options, workload, threads, warmSeconds);
        announceJob(options, stages, warmSeconds[0], &progress);
        progress.planJob(stages);
    }

    std::vector<std::vector<uint64_t>> frameDigests(options.kernels.size());
    FrameSinks records;
    records.work = &runs->work;
    records.pixelDigests = &runs->pixelDigests;
    const bool open =
        headlineRuns(workload, threads, &progress, records, options.scalar ? &frameDigests : nullptr, options, runs);
    StepResult step = open ? STEP_DONE : STEP_CLOSED;
    if (step == STEP_DONE && options.scalar)
        step = runScalar(workload, options, runs, frameDigests, &progress);
    if (step == STEP_DONE && options.scaling)
        step = runScaling(workload, options, runs, &progress);
    stopBusyThreads();
    progress.clear();
    return step;
}


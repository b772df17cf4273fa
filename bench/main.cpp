// mandel-bench: renders frames with the viewer's own frame code (preview,
// culling, the kernels, the OpenMP row loops) and reports how fast, in a
// way that can be compared from one machine to another.
#include "compare_command.h"
#include "deep_tour.h"
#include "explore_run.h"
#include "floors/chain_floor.h"
#include "floors/throughput_floor.h"
#include "options.h"
#include "output/outputs.h"
#include "record/figures.h"
#include "record/report_record.h"
#include "report/report_text.h"
#include "run/busy.h"
#include "run/frame_check.h"
#include "run/progress.h"
#include "run/runner.h"
#include "run/system_info.h"
#include "run/team_size.h"
#include "run/window.h"
#include "run/workload.h"
#include "score_command.h"

#include "deep/memory.h"
#include "mandel/globals.h"
#include "render/kernel_choice.h"
#include "shared/fpu.h"
#include "shared/headless_image.h"
#include "shared/load.h"
#include "shared/team.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <omp.h>
#include <string>
#include <vector>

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
                  std::vector<std::vector<uint64_t>> *frameDigests, Report *report)
{
    const std::vector<int> &kernels = report->kernels;
    std::vector<FrameSinks> firstRuns(kernels.size());
    firstRuns[0] = records;
    for (size_t n = 0; frameDigests && n < kernels.size(); n++)
        firstRuns[n].frameDigests = &(*frameDigests)[n];
    const LoadSnapshot before = takeLoadSnapshot();
    const bool open =
        runSideBySide(w, RENDER_VECTOR, kernels, threads, report->repeat, "run", progress, firstRuns, &report->sets);
    const LoadReading load = loadBetween(before, takeLoadSnapshot());
    if (load.seconds >= LEAST_LOAD_SECONDS)
        report->otherCpusDuring = load.otherCpus;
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

// How a step of the run ended: done, the window closed, a scalar frame
// that differs, or the busy threads of --busy not started.
enum StepResult { STEP_DONE, STEP_CLOSED, STEP_MISMATCH, STEP_FAILED };

// The first frame of any kernel that differs from the scalar code's, told
// on standard error; false if there is one.
bool sameAsScalar(const Workload &workload, const Report &report,
                  const std::vector<std::vector<uint64_t>> &frameDigests, const std::vector<uint64_t> &scalarDigests,
                  Progress *progress)
{
    for (size_t n = 0; n < frameDigests.size(); n++) {
        for (size_t k = 0; k < frameDigests[n].size(); k++) {
            if (scalarDigests[k] == frameDigests[n][k])
                continue;
            stopBusyThreads();
            progress->clear();
            const int kernel = report.kernels[n];
            std::fprintf(stderr, "mandel-bench: %s kernel: %s\n", kernelName(kernel),
                         describeMismatch(workload, kernel, k, frameDigests[n][k], scalarDigests[k]).c_str());
            return false;
        }
    }
    return true;
}

// --scalar: the workload again with the scalar code, every frame of every
// kernel checked against it.
StepResult runScalar(const Workload &workload, Report *report,
                     const std::vector<std::vector<uint64_t>> &frameDigests, Progress *progress)
{
    const int threads = report->headline().threads;
    std::vector<uint64_t> scalarDigests;
    FrameSinks check;
    check.frameDigests = &scalarDigests;
    const int kernel = report->kernels[0]; // ignored: the scalar code has no kernels
    RunSet set = emptySet(RENDER_SCALAR, kernel, threads, report->repeat);
    for (int r = 0; r < report->repeat; r++) {
        progress->startStage(stageName("scalar", r + 1, report->repeat));
        if (!runWorkload(workload, RENDER_SCALAR, kernel, threads, progress, check, &set.runs[r]))
            return STEP_CLOSED;
        if (!sameAsScalar(workload, *report, frameDigests, scalarDigests, progress))
            return STEP_MISMATCH;
    }
    chooseMedianRun(&set);
    report->sets.push_back(set);
    report->scalar = true;
    return STEP_DONE;
}

// --scaling: the headline kernel with fixed teams of 1, 2, 4, ... threads.
// The headline run stands for its own thread count unless its team
// adapted; then that count runs again with a fixed team.
StepResult runScaling(const Workload &workload, Report *report, Progress *progress)
{
    const int threads = report->headline().threads;
    const bool headlineFixed = !teamAdapts;
    teamAdapts = false;
    for (int t : scalingThreads(threads)) {
        if (t == threads && headlineFixed)
            continue;
        std::vector<RunSet> sets;
        const std::string label = std::to_string(t) + (t == 1 ? " thread," : " threads,");
        if (!runSideBySide(workload, RENDER_VECTOR, {report->kernels[0]}, t, report->repeat, label, progress,
                           {FrameSinks()}, &sets))
            return STEP_CLOSED;
        report->sets.push_back(sets[0]);
    }
    omp_set_num_threads(threads);
    report->scaling = true;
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

// What the run is about: the machine, the build, the workload, the team.
void describeRun(const BenchOptions &options, const Workload &workload, Report *report)
{
    report->system = gatherSystemInfo();
    report->width = MAXX;
    report->height = MAXY;
    report->workload = &workload;
    report->framesPerPhase = options.frames;
    report->precision = options.precision;
    report->repeat = options.repeat;
    report->window = options.window;
    report->teamAdapts = runTeamAdapts(options.threads);
    report->busyThreads = options.busy;
    report->floor = measureChainFloor();
    report->throughput = measureThroughputFloor();
    report->kernels = options.kernels;
}

// The timed steps, from the warm-up to the last --scaling run, with the
// busy threads of --busy running through them.
StepResult timedSteps(const BenchOptions &options, const Workload &workload, int threads, Report *report)
{
    Progress progress(progressWanted(options.quiet));
    omp_set_num_threads(threads);
    if (report->teamAdapts)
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
    records.work = &report->work;
    records.pixelDigests = &report->pixelDigests;
    const bool open =
        headlineRuns(workload, threads, &progress, records, options.scalar ? &frameDigests : nullptr, report);
    StepResult step = open ? STEP_DONE : STEP_CLOSED;
    if (step == STEP_DONE && options.scalar)
        step = runScalar(workload, report, frameDigests, &progress);
    if (step == STEP_DONE && options.scaling)
        step = runScaling(workload, report, &progress);
    stopBusyThreads();
    progress.clear();
    return step;
}

int benchMain(int argc, char **argv)
{
    BenchOptions options;
    const int status = parseBenchOptions(argc, argv, &options);
    if (status >= 0)
        return status;
    // Before the first parallel region (the reading of the load before the
    // run has one): --threads replaces an OMP_NUM_THREADS too large to start.
    if (options.threads > 0)
        omp_set_num_threads(options.threads);

    Outputs outputs;
    if (!claimOutputs(options, &outputs))
        return EXIT_USAGE;
    // Standard output carries one thing: the report, or an output file.
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;
    if (options.deepTour)
        return runDeepTour(options, &outputs, reportTo);
    if (options.haveAt)
        return runAtView(options, &outputs, reportTo);

    HeadlessImage image;
    if (options.window) {
        image.attachPreviews(options.width, options.height);
        openWindow(); // sets surface and buffer
    } else {
        image.attach(options.width, options.height);
    }
    const int threads = runTeam(options.threads);

    const Workload workload = buildWorkload(options);
    Report report;
    describeRun(options, workload, &report);
    printContext(reportTo, report, threads);

    const StepResult step = timedSteps(options, workload, threads, &report);
    if (step == STEP_CLOSED)
        std::fprintf(stderr, "mandel-bench: the window was closed before the run was complete\n");
    if (step != STEP_DONE) {
        abandonOutputs(&outputs);
        return step == STEP_MISMATCH ? EXIT_MISMATCH : 1;
    }

    // The files first: a reader of the report that goes away early (as
    // `| head` does) must not cost them.
    const ReportRecord record = reportRecord(report);
    const bool written = writeOutputs(options, record, &outputs);
    printFigures(reportTo, record, options.wide);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    setFlushToZero();
    exitWhenNumbersRunOutOfMemory("mandel-bench");
    // Unfinished output files are removed however the run ends; an
    // exception that gets this far is reported on one line.
    try {
        if (argc > 1 && std::strcmp(argv[1], "compare") == 0)
            return compareCommand(argc - 1, argv + 1);
        if (argc > 1 && std::strcmp(argv[1], "score") == 0)
            return scoreCommand(argc - 1, argv + 1);
        return benchMain(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "mandel-bench: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mandel-bench: %s\n", e.what());
    }
    return 1;
}

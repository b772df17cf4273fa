// mandel-bench: renders frames with the viewer's own frame code (preview,
// culling, the SSE kernels, the OpenMP row loops) and reports how fast, in
// a way that can be compared from one machine to another.
#include "busy.h"
#include "chain_floor.h"
#include "compare.h"
#include "figures.h"
#include "frame_check.h"
#include "options.h"
#include "outputs.h"
#include "progress.h"
#include "report_json.h"
#include "report_text.h"
#include "runner.h"
#include "system_info.h"
#include "window.h"
#include "workload.h"

#include "mandel/fpu.h"
#include "mandel/globals.h"
#include "mandel/load.h"
#include "mandel/team.h"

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

struct Images {
    std::vector<unsigned char> pixels, original, filtered;
};

void allocateImage(bool window, Images *images)
{
    const size_t size = static_cast<size_t>(MAXX) * MAXY;
    images->original.assign(size / 16, 0);
    images->filtered.assign(size / 16, 0);
    previewBufferOriginal = images->original.data();
    previewBufferFiltered = images->filtered.data();
    if (window) {
        openWindow(); // sets surface and buffer
    } else {
        images->pixels.assign(size, 0);
        buffer = images->pixels.data();
    }
}

std::string stageName(const char *what, int run, int runs)
{
    return std::string(what) + " " + std::to_string(run) + "/" + std::to_string(runs);
}

// R runs of the workload; false if the window was closed. The set's team
// adapts when the team follows the load now.
bool runSet(const Workload &w, Renderer renderer, int threads, int repeat, const std::string &label,
            Progress *progress, const FrameRecords &firstRun, RunSet *set)
{
    set->kernel = renderer == RENDER_SCALAR ? KERNEL_SCALAR : KERNEL_SSE;
    set->threads = threads;
    set->teamAdapts = teamAdapts;
    set->runs.resize(repeat);
    for (int r = 0; r < repeat; r++) {
        progress->startStage(stageName(label.c_str(), r + 1, repeat));
        if (!runWorkload(w, renderer, threads, progress, r == 0 ? firstRun : FrameRecords(), &set->runs[r]))
            return false;
    }
    chooseMedianRun(set);
    return true;
}

// The untimed frames before the first run. An adapting team then goes on
// drawing the last of them until it has met the load of the machine (the
// busy threads included), for at most SETTLE_TIME more, so that the timed
// runs start with the team they will keep.
constexpr std::chrono::milliseconds SETTLE_TIME(2000);

void warmUp(const Workload &w, Progress *progress)
{
    progress->startStage("warm-up");
    const auto warmupStart = std::chrono::steady_clock::now();
    for (size_t k = 0; k < w.warmup.size(); k++) {
        renderFrame(RENDER_VECTOR, w.warmup[k]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - warmupStart;
        progress->frameDone(-1, static_cast<int>(k + 1), static_cast<int>(w.warmup.size()), elapsed.count());
    }
    if (!teamAdapts || w.warmup.empty())
        return;
    const auto settleEnd = std::chrono::steady_clock::now() + SETTLE_TIME;
    while (!teamSettled() && std::chrono::steady_clock::now() < settleEnd)
        renderFrame(RENDER_VECTOR, w.warmup.back());
}

// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

// The headline runs of the vector code, with the other work measured over
// them; false if the window was closed.
bool headlineRuns(const Workload &w, int threads, Progress *progress, const FrameRecords &records, Report *report)
{
    const LoadSnapshot before = takeLoadSnapshot();
    report->sets.emplace_back();
    const bool open = runSet(w, RENDER_VECTOR, threads, report->repeat, "run", progress, records, &report->sets[0]);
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

// --scalar: the workload again with the scalar code, every frame checked
// against the headline run's.
StepResult runScalar(const Workload &workload, Report *report, const std::vector<uint64_t> &hashes,
                     Progress *progress)
{
    const int threads = report->headline().threads;
    std::vector<uint64_t> scalarHashes;
    FrameRecords check;
    check.hashes = &scalarHashes;
    RunSet set;
    set.kernel = KERNEL_SCALAR;
    set.threads = threads;
    set.teamAdapts = teamAdapts;
    for (int r = 0; r < report->repeat; r++) {
        set.runs.emplace_back();
        progress->startStage(stageName("scalar", r + 1, report->repeat));
        if (!runWorkload(workload, RENDER_SCALAR, threads, progress, check, &set.runs.back()))
            return STEP_CLOSED;
        for (size_t k = 0; k < hashes.size(); k++) {
            if (scalarHashes[k] != hashes[k]) {
                stopBusyThreads();
                progress->clear();
                std::fprintf(stderr, "mandel-bench: %s\n",
                             describeMismatch(workload, k, hashes[k], scalarHashes[k]).c_str());
                return STEP_MISMATCH;
            }
        }
    }
    chooseMedianRun(&set);
    report->sets.push_back(set);
    report->scalar = true;
    return STEP_DONE;
}

// --scaling: the vector kernels with fixed teams of 1, 2, 4, ... threads.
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
        RunSet set;
        const std::string label = std::to_string(t) + (t == 1 ? " thread," : " threads,");
        if (!runSet(workload, RENDER_VECTOR, t, report->repeat, label, progress, FrameRecords(), &set))
            return STEP_CLOSED;
        report->sets.push_back(set);
    }
    omp_set_num_threads(threads);
    report->scaling = true;
    return STEP_DONE;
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
    report->teamAdapts = options.threads == 0 && !environmentFixesTeam();
    report->busyThreads = options.busy;
    report->floor = measureChainFloor();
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
    warmUp(workload, &progress);

    std::vector<uint64_t> hashes;
    FrameRecords records;
    records.work = &report->work;
    records.digests = &report->digests;
    if (options.scalar)
        records.hashes = &hashes;
    StepResult step = headlineRuns(workload, threads, &progress, records, report) ? STEP_DONE : STEP_CLOSED;
    if (step == STEP_DONE && options.scalar)
        step = runScalar(workload, report, hashes, &progress);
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

    Outputs outputs;
    if (!claimOutputs(options, &outputs))
        return EXIT_USAGE;
    // Standard output carries one thing: the report, or an output file.
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;

    MAXX = options.width;
    MAXY = options.height;
    Images images;
    allocateImage(options.window, &images);
    const int threads = options.threads > 0 ? options.threads : omp_get_max_threads();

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
    // Unfinished output files are removed however the run ends; an
    // exception that gets this far is reported on one line.
    try {
        if (argc > 1 && std::strcmp(argv[1], "compare") == 0)
            return compareCommand(argc - 1, argv + 1);
        return benchMain(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "mandel-bench: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mandel-bench: %s\n", e.what());
    }
    return 1;
}

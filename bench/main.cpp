// mandel-bench: renders frames with the viewer's own frame code (preview,
// culling, the kernels, the OpenMP row loops) and reports how fast, in a
// way that can be compared from one machine to another.
#include "busy.h"
#include "chain_floor.h"
#include "figures.h"
#include "frame_check.h"
#include "options.h"
#include "outputs.h"
#include "progress.h"
#include "report_text.h"
#include "runner.h"
#include "system_info.h"
#include "throughput_floor.h"
#include "window.h"
#include "workload.h"

#include "mandel/fpu.h"
#include "mandel/globals.h"
#include "mandel/load.h"
#include "mandel/team.h"
#include "render/kernel_choice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// R runs of the workload; false if the window was closed.
bool runSet(const Workload &w, Renderer renderer, int threads, int repeat, const char *label, Progress *progress,
            const FrameRecords &firstRun, RunSet *set)
{
    set->threads = threads;
    set->runs.resize(repeat);
    for (int r = 0; r < repeat; r++) {
        progress->startStage(stageName(label, r + 1, repeat));
        if (!runWorkload(w, renderer, threads, progress, r == 0 ? firstRun : FrameRecords(), &set->runs[r]))
            return false;
    }
    chooseMedianRun(set);
    return true;
}

// R runs of every kernel, side by side: each run of the workload goes
// through all kernels before the next begins, so that a change in the
// machine's speed touches them alike. The first run of the first kernel
// records the kernels' work (the same for all: the frames are), and with
// `hashes` each kernel's first run records its frames. False if the window
// was closed.
bool runKernels(const Workload &w, const std::vector<int> &kernels, int threads, int repeat, Progress *progress,
                std::vector<FrameWork> *work, std::vector<std::vector<uint64_t>> *hashes,
                std::vector<KernelFigures> *out)
{
    out->assign(kernels.size(), KernelFigures());
    for (size_t n = 0; n < kernels.size(); n++) {
        (*out)[n].kernel = kernels[n];
        (*out)[n].runs.threads = threads;
        (*out)[n].runs.runs.resize(repeat);
    }
    for (int r = 0; r < repeat; r++) {
        for (size_t n = 0; n < kernels.size(); n++) {
            frameKernel = kernels[n];
            std::string label = stageName("run", r + 1, repeat);
            if (kernels.size() > 1)
                label += std::string(", ") + kernelName(kernels[n]);
            progress->startStage(label);
            FrameRecords records;
            if (r == 0) {
                records.work = n == 0 ? work : nullptr;
                records.hashes = hashes ? &(*hashes)[n] : nullptr;
            }
            if (!runWorkload(w, RENDER_VECTOR, threads, progress, records, &(*out)[n].runs.runs[r]))
                return false;
        }
    }
    for (KernelFigures &k : *out)
        chooseMedianRun(&k.runs);
    frameKernel = kernels[0];
    return true;
}

// The untimed frames before the first run. An adapting team then goes on
// drawing the last of them until it has met the load of the machine (the
// busy threads included), for at most SETTLE_TIME more, so that the timed
// runs start with the team they will keep.
constexpr std::chrono::milliseconds SETTLE_TIME(2000);

void warmUp(const Workload &w, const std::vector<int> &kernels, Progress *progress)
{
    progress->startStage("warm-up");
    const int frames = static_cast<int>(w.warmup.size() * kernels.size());
    int done = 0;
    const auto warmupStart = std::chrono::steady_clock::now();
    for (int kernel : kernels) {
        frameKernel = kernel;
        for (const FrameView &v : w.warmup) {
            renderFrame(RENDER_VECTOR, v);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - warmupStart;
            progress->frameDone(v.phase, ++done, frames, elapsed.count());
        }
    }
    frameKernel = kernels[0];
    if (!teamAdapts || w.warmup.empty())
        return;
    const auto settleEnd = std::chrono::steady_clock::now() + SETTLE_TIME;
    while (!teamSettled() && std::chrono::steady_clock::now() < settleEnd)
        renderFrame(RENDER_VECTOR, w.warmup.back());
}

// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

// The timed runs of every kernel, with the other work measured over them.
bool vectorRuns(const Workload &w, const std::vector<int> &kernels, int threads, int repeat, Progress *progress,
                std::vector<FrameWork> *work, std::vector<std::vector<uint64_t>> *hashes, Report *report)
{
    const LoadSnapshot before = takeLoadSnapshot();
    const bool open = runKernels(w, kernels, threads, repeat, progress, work, hashes, &report->kernels);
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
    report.system = gatherSystemInfo();
    report.width = MAXX;
    report.height = MAXY;
    report.workload = &workload;
    report.framesPerPhase = options.frames;
    report.repeat = options.repeat;
    report.window = options.window;
    report.vector.threads = threads;
    report.teamAdapts = options.threads == 0 && !environmentFixesTeam();
    report.busyThreads = options.busy;
    report.floor = measureChainFloor();
    report.throughput = measureThroughputFloor();
    report.kernels.resize(options.kernels.size());
    for (size_t n = 0; n < options.kernels.size(); n++)
        report.kernels[n].kernel = options.kernels[n];
    printContext(reportTo, report);

    Progress progress(progressWanted(options.quiet));
    omp_set_num_threads(threads);
    if (report.teamAdapts)
        startTeam();
    std::string busyError;
    if (!startBusyThreads(options.busy, &busyError)) {
        progress.clear();
        std::fprintf(stderr, "mandel-bench: cannot start %d busy threads: %s\n", options.busy, busyError.c_str());
        abandonOutputs(&outputs);
        return 1;
    }
    warmUp(workload, options.kernels, &progress);

    std::vector<FrameWork> work;
    std::vector<std::vector<uint64_t>> hashes(options.kernels.size());
    bool open = vectorRuns(workload, options.kernels, threads, options.repeat, &progress, &work,
                           options.scalar ? &hashes : nullptr, &report);
    if (open) {
        for (KernelFigures &k : report.kernels)
            k.groups = groupFigures(workload, k.runs.median(), work, report.floor, report.throughput, threads);
        report.vector = report.kernels[0].runs;
        report.groups = report.kernels[0].groups;
        report.team = teamFigures(report.vector.median());
    }

    if (open && options.scalar) {
        std::vector<uint64_t> scalarHashes;
        FrameRecords check;
        check.hashes = &scalarHashes;
        for (int r = 0; open && r < options.repeat; r++) {
            report.scalarRuns.threads = threads;
            report.scalarRuns.runs.emplace_back();
            progress.startStage(stageName("scalar", r + 1, options.repeat));
            open = runWorkload(workload, RENDER_SCALAR, threads, &progress, check, &report.scalarRuns.runs.back());
            // Every frame of every kernel against the scalar code's.
            for (size_t n = 0; open && n < hashes.size(); n++) {
                for (size_t k = 0; k < hashes[n].size(); k++) {
                    if (scalarHashes[k] == hashes[n][k])
                        continue;
                    stopBusyThreads();
                    progress.clear();
                    frameKernel = report.kernels[n].kernel;
                    std::fprintf(stderr, "mandel-bench: %s kernel: %s\n", kernelName(frameKernel),
                                 describeMismatch(workload, k, hashes[n][k], scalarHashes[k]).c_str());
                    abandonOutputs(&outputs);
                    return EXIT_MISMATCH;
                }
            }
        }
        if (open) {
            chooseMedianRun(&report.scalarRuns);
            report.scalar = scalarRows(workload, report.vector.median(), report.scalarRuns.median());
        }
    }

    if (open && options.scaling) {
        // Fixed teams; the main run is one of them unless its team adapted.
        const bool mainRunFixed = !teamAdapts;
        teamAdapts = false;
        double oneThread = 0;
        for (int t : scalingThreads(threads)) {
            RunSet set;
            if (t == threads && mainRunFixed) {
                set = report.vector;
            } else {
                const std::string label = std::to_string(t) + (t == 1 ? " thread," : " threads,");
                open = runSet(workload, RENDER_VECTOR, t, options.repeat, label.c_str(), &progress, FrameRecords(),
                              &set);
                if (!open)
                    break;
            }
            const double seconds = set.median().seconds;
            if (t == 1)
                oneThread = seconds;
            const double speedUp = seconds > 0 ? oneThread / seconds : 0;
            const double chain = report.groups.empty() ? 0 : report.groups[0].chainSeconds;
            report.scaling.push_back(
                ScalingRow{t, seconds, workload.frames.size() / seconds, speedUp, speedUp / t, chain / (seconds * t)});
        }
        omp_set_num_threads(threads);
    }
    stopBusyThreads();
    progress.clear();

    if (!open) {
        std::fprintf(stderr, "mandel-bench: the window was closed before the run was complete\n");
        abandonOutputs(&outputs);
        return 1;
    }

    // The files first: a reader of the report that goes away early (as
    // `| head` does) must not cost them.
    const bool written = writeOutputs(options, report, &outputs);
    printReport(reportTo, report);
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
        return benchMain(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "mandel-bench: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mandel-bench: %s\n", e.what());
    }
    return 1;
}

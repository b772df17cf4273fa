// mandel-bench: renders frames with the viewer's own frame code (preview,
// culling, the kernels, the OpenMP row loops) and reports how fast, in a
// way that can be compared from one machine to another.
#include "chain_floor.h"
#include "figures.h"
#include "options.h"
#include "outputs.h"
#include "progress.h"
#include "report_text.h"
#include "runner.h"
#include "system_info.h"
#include "window.h"
#include "workload.h"

#include "mandel/fpu.h"
#include "mandel/globals.h"
#include "render/kernel_choice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

void warmUp(const Workload &w, const std::vector<int> &kernels, Progress *progress)
{
    progress->startStage("warm-up");
    const int frames = static_cast<int>(w.warmup.size() * kernels.size());
    int done = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int kernel : kernels) {
        frameKernel = kernel;
        for (const FrameView &v : w.warmup) {
            renderFrame(RENDER_VECTOR, v);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            progress->frameDone(v.phase, ++done, frames, elapsed.count());
        }
    }
    frameKernel = kernels[0];
}

// Tells where the scalar frame `k` first differs from the current kernel's.
void reportMismatch(const Workload &w, size_t k)
{
    const size_t size = static_cast<size_t>(MAXX) * MAXY;
    renderFrame(RENDER_SCALAR, w.frames[k]);
    const std::vector<unsigned char> scalar(buffer, buffer + size);
    renderFrame(RENDER_VECTOR, w.frames[k]);
    size_t first = 0;
    while (first < size && buffer[first] == scalar[first])
        first++;
    const FrameView &v = w.frames[k];
    const char *kernel = kernelName(frameKernel);
    if (first < size)
        std::fprintf(stderr,
                     "mandel-bench: scalar frame %zu (view %.17g %.17g %.17g %.17g) differs at pixel (%zu, %zu): "
                     "vector %d (%s kernel), scalar %d\n",
                     k + 1, v.xld, v.yld, v.xru, v.yru, first % MAXX, first / MAXX, buffer[first], kernel,
                     scalar[first]);
    else
        std::fprintf(stderr, "mandel-bench: scalar frame %zu differs from the %s kernel's in its preview\n", k + 1,
                     kernel);
}

// Outcomes of the scalar baseline.
enum ScalarOutcome { SCALAR_SAME, SCALAR_CLOSED, SCALAR_DIFFERS };

// R runs of the scalar implementation, each frame checked against every
// kernel's.
ScalarOutcome runScalar(const Workload &w, const std::vector<int> &kernels,
                        const std::vector<std::vector<uint64_t>> &hashes, int threads, int repeat, Progress *progress,
                        Report *report)
{
    std::vector<uint64_t> scalarHashes;
    FrameRecords check;
    check.hashes = &scalarHashes;
    report->scalarRuns.threads = threads;
    for (int r = 0; r < repeat; r++) {
        report->scalarRuns.runs.emplace_back();
        progress->startStage(stageName("scalar", r + 1, repeat));
        if (!runWorkload(w, RENDER_SCALAR, threads, progress, check, &report->scalarRuns.runs.back()))
            return SCALAR_CLOSED;
        for (size_t n = 0; n < kernels.size(); n++) {
            for (size_t k = 0; k < hashes[n].size(); k++) {
                if (scalarHashes[k] != hashes[n][k]) {
                    progress->clear();
                    frameKernel = kernels[n];
                    reportMismatch(w, k);
                    return SCALAR_DIFFERS;
                }
            }
        }
    }
    chooseMedianRun(&report->scalarRuns);
    report->scalar = scalarRows(w, report->vector.median(), report->scalarRuns.median());
    return SCALAR_SAME;
}

std::vector<int> scalingThreads(int most)
{
    std::vector<int> counts;
    for (int t = 1; t < most; t *= 2)
        counts.push_back(t);
    counts.push_back(most);
    return counts;
}

// The first kernel at 1, 2, 4, ... threads; false if the window was closed.
bool runScaling(const Workload &w, int threads, int repeat, Progress *progress, Report *report)
{
    double oneThread = 0;
    for (int t : scalingThreads(threads)) {
        RunSet set;
        if (t == threads) {
            set = report->vector;
        } else {
            const std::string label = std::to_string(t) + (t == 1 ? " thread," : " threads,");
            if (!runSet(w, RENDER_VECTOR, t, repeat, label.c_str(), progress, FrameRecords(), &set))
                return false;
        }
        const double seconds = set.median().seconds;
        if (t == 1)
            oneThread = seconds;
        const double speedUp = seconds > 0 ? oneThread / seconds : 0;
        const double chain = report->groups.empty() ? 0 : report->groups[0].chainSeconds;
        report->scaling.push_back(
            ScalingRow{t, seconds, w.frames.size() / seconds, speedUp, speedUp / t, chain / (seconds * t)});
    }
    omp_set_num_threads(threads);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setFlushToZero();

    BenchOptions options;
    const int status = parseBenchOptions(argc, argv, &options);
    if (status >= 0)
        return status;

    Outputs outputs;
    if (!claimOutputs(options, &outputs))
        return EXIT_USAGE;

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
    report.floor = measureChainFloor();
    report.throughput = measureThroughputFloor();
    report.kernels.resize(options.kernels.size());
    for (size_t n = 0; n < options.kernels.size(); n++)
        report.kernels[n].kernel = options.kernels[n];
    printContext(stdout, report);

    Progress progress(progressWanted(options.quiet));
    omp_set_num_threads(threads);
    warmUp(workload, options.kernels, &progress);

    std::vector<FrameWork> work;
    std::vector<std::vector<uint64_t>> hashes(options.kernels.size());
    bool open = runKernels(workload, options.kernels, threads, options.repeat, &progress, &work,
                           options.scalar ? &hashes : nullptr, &report.kernels);
    if (open) {
        for (KernelFigures &k : report.kernels)
            k.groups = groupFigures(workload, k.runs.median(), work, report.floor, report.throughput, threads);
        report.vector = report.kernels[0].runs;
        report.groups = report.kernels[0].groups;
    }

    if (open && options.scalar) {
        const ScalarOutcome scalar =
            runScalar(workload, options.kernels, hashes, threads, options.repeat, &progress, &report);
        if (scalar == SCALAR_DIFFERS) {
            abandonOutputs(&outputs);
            return EXIT_MISMATCH;
        }
        open = scalar == SCALAR_SAME;
    }
    if (open && options.scaling)
        open = runScaling(workload, threads, options.repeat, &progress, &report);
    progress.clear();

    if (!open) {
        std::fprintf(stderr, "mandel-bench: the window was closed before the run was complete\n");
        abandonOutputs(&outputs);
        return 1;
    }

    printReport(stdout, report);
    std::fflush(stdout);
    return writeOutputs(options, report, &outputs) ? 0 : 1;
}

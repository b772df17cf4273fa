// mandel-bench: renders frames with the viewer's own frame code (preview,
// culling, the SSE kernels, the OpenMP row loops) and reports how fast, in
// a way that can be compared from one machine to another.
#include "chain_floor.h"
#include "compare.h"
#include "figures.h"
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
bool runSet(const Workload &w, Renderer renderer, int threads, int repeat, const std::string &label,
            Progress *progress, const FrameRecords &firstRun, RunSet *set)
{
    set->kernel = renderer == RENDER_SCALAR ? KERNEL_SCALAR : KERNEL_SSE;
    set->threads = threads;
    set->runs.resize(repeat);
    for (int r = 0; r < repeat; r++) {
        progress->startStage(stageName(label.c_str(), r + 1, repeat));
        if (!runWorkload(w, renderer, threads, progress, r == 0 ? firstRun : FrameRecords(), &set->runs[r]))
            return false;
    }
    chooseMedianRun(set);
    return true;
}

// Tells where the scalar frame `k` first differs from the vector one.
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
    if (first < size)
        std::fprintf(stderr,
                     "mandel-bench: scalar frame %zu (view %.17g %.17g %.17g %.17g) differs at pixel (%zu, %zu): "
                     "vector %d, scalar %d\n",
                     k + 1, v.xld, v.yld, v.xru, v.yru, first % MAXX, first / MAXX, buffer[first], scalar[first]);
    else
        std::fprintf(stderr, "mandel-bench: scalar frame %zu differs from the vector one in its preview\n", k + 1);
}

std::vector<int> scalingThreads(int most)
{
    std::vector<int> counts;
    for (int t = 1; t < most; t *= 2)
        counts.push_back(t);
    counts.push_back(most);
    return counts;
}

void warmUp(const Workload &workload, int threads, Progress *progress)
{
    omp_set_num_threads(threads);
    progress->startStage("warm-up");
    const auto start = std::chrono::steady_clock::now();
    for (size_t k = 0; k < workload.warmup.size(); k++) {
        renderFrame(RENDER_VECTOR, workload.warmup[k]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        progress->frameDone(-1, static_cast<int>(k + 1), static_cast<int>(workload.warmup.size()), elapsed.count());
    }
}

enum StepResult { STEP_DONE, STEP_CLOSED, STEP_MISMATCH };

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
    for (int r = 0; r < report->repeat; r++) {
        set.runs.emplace_back();
        progress->startStage(stageName("scalar", r + 1, report->repeat));
        if (!runWorkload(workload, RENDER_SCALAR, threads, progress, check, &set.runs.back()))
            return STEP_CLOSED;
        for (size_t k = 0; k < hashes.size(); k++) {
            if (scalarHashes[k] != hashes[k]) {
                progress->clear();
                reportMismatch(workload, k);
                return STEP_MISMATCH;
            }
        }
    }
    chooseMedianRun(&set);
    report->sets.push_back(set);
    report->scalar = true;
    return STEP_DONE;
}

// --scaling: the vector kernels at 1, 2, 4, ... threads; the headline run
// stands for its own thread count.
StepResult runScaling(const Workload &workload, Report *report, Progress *progress)
{
    const int threads = report->headline().threads;
    for (int t : scalingThreads(threads)) {
        if (t == threads)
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

} // namespace

int main(int argc, char **argv)
{
    setFlushToZero();
    if (argc > 1 && std::strcmp(argv[1], "compare") == 0)
        return compareCommand(argc - 1, argv + 1);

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
    report.precision = options.precision;
    report.repeat = options.repeat;
    report.window = options.window;
    report.floor = measureChainFloor();
    printContext(stdout, report, threads);

    Progress progress(progressWanted(options.quiet));
    warmUp(workload, threads, &progress);

    std::vector<uint64_t> hashes;
    FrameRecords records;
    records.work = &report.work;
    records.digests = &report.digests;
    if (options.scalar)
        records.hashes = &hashes;
    report.sets.emplace_back();
    StepResult step = runSet(workload, RENDER_VECTOR, threads, options.repeat, "run", &progress, records,
                             &report.sets[0])
                          ? STEP_DONE
                          : STEP_CLOSED;
    if (step == STEP_DONE && options.scalar)
        step = runScalar(workload, &report, hashes, &progress);
    if (step == STEP_DONE && options.scaling)
        step = runScaling(workload, &report, &progress);
    progress.clear();

    if (step == STEP_MISMATCH) {
        abandonOutputs(&outputs);
        return EXIT_MISMATCH;
    }
    if (step == STEP_CLOSED) {
        std::fprintf(stderr, "mandel-bench: the window was closed before the run was complete\n");
        abandonOutputs(&outputs);
        return 1;
    }

    const ReportRecord record = reportRecord(report);
    printFigures(stdout, record, options.wide);
    std::fflush(stdout);
    return writeOutputs(options, record, &outputs) ? 0 : 1;
}

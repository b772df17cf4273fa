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
#include "run/system_info.h"
#include "run/team_size.h"
#include "run/timed_steps.h"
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <omp.h>

namespace {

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

    const StepResult step = runTimedSteps(options, workload, threads, report.teamAdapts, &report);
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

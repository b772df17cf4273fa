/*
 * Takes the deep tour from its preparation to its exit status. The run is prepared first because
 * the heading needs its kernel and team size, and the heading is flushed before the stops are
 * drawn. One record of the finished run then feeds the JSON, Markdown, HTML and text alike.
 */
#include "deep_tour.h"

#include "options.h"
#include "output/outputs.h"
#include "record_kinds.h"
#include "report/deep_tour_report.h"
#include "report/escape.h"
#include "run/deep_tour_run.h"
#include "run/team_size.h"

#include "render/kernel_choice.h"

#include <string>
#include <vector>

int runDeepTour(const BenchOptions &o, Outputs *outputs, std::FILE *reportTo)
{
    DeepTourRun run = prepareDeepTour(o);
    printCpuQuota(reportTo);
    std::fprintf(reportTo, "deep tour:  %d stops from %s to %s, %d x %d, %d frames a stop, %s kernel, %s%d "
                           "threads\n",
                 DEEP_TOUR_STOPS, DEEP_TOUR[0].width, DEEP_TOUR[DEEP_TOUR_STOPS - 1].width, o.width, o.height, o.frames, kernelName(run.kernel), run.adapts ? "up to " : "",
                 run.threads);
    std::fflush(reportTo);
    runDeepTourStops(o, &run);

    // The files first, as after a run.
    const DeepTourRecord record = deepTourRecord(run);
    bool ok = writeTextOutputs(outputs, recordFileText<DeepTourKind>(record), deepTourMarkdown(record),
                               deepTourHtml(record));
    std::fputs(deepTourText(record, o.wide).c_str(), reportTo);
    std::fflush(reportTo);
    // Tested after all output is written, so a tour that fails the check still leaves its report
    // and files behind.
    if (run.check.framesBelow > 0) {
        std::fprintf(stderr, "mandel-bench: %d deep frames match the direct render below %.1f %%\n",
                     run.check.framesBelow, 100.0 * deepCheckBound());
        ok = false;
    }
    return ok ? 0 : 1;
}

#include "deep_tour.h"

#include "options.h"
#include "output/outputs.h"
#include "record/deep_tour_record.h"
#include "report/deep_tour_comparison_report.h"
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
    bool ok = writeTextOutputs(outputs, deepTourToJson(record).dump(2) + "\n", deepTourMarkdown(record),
                               deepTourHtml(record));
    std::fputs(deepTourText(record, o.wide).c_str(), reportTo);
    std::fflush(reportTo);
    if (run.check.framesBelow > 0) {
        std::fprintf(stderr, "mandel-bench: %d deep frames match the direct render below %.1f %%\n",
                     run.check.framesBelow, 100.0 * deepCheckBound());
        ok = false;
    }
    return ok ? 0 : 1;
}

bool anyDeepTourFile(const CompareOptions &options)
{
    for (const std::string &path : options.paths)
        if (isDeepTourFile(path))
            return true;
    return false;
}

static int refuse(Outputs *outputs, const std::string &text, int status = EXIT_USAGE)
{
    abandonOutputs(outputs);
    std::fprintf(stderr, "%s: %s\n", programName, escapeTerminal(text).c_str());
    return status;
}

int compareDeepTourFiles(const CompareOptions &options, Outputs *outputs, std::FILE *reportTo)
{
    std::string aTour;
    for (const std::string &path : options.paths)
        if (aTour.empty() && isDeepTourFile(path))
            aTour = path;
    std::vector<DeepTourRecord> tours;
    for (const std::string &path : options.paths) {
        if (!isDeepTourFile(path)) {
            const std::string problem = reportFileProblem(path);
            if (!problem.empty())
                return refuse(outputs, problem);
            return refuse(outputs, "'" + path + "' is not a deep tour's report and '" + aTour +
                                       "' is: a deep tour compares only with deep tours");
        }
        try {
            tours.push_back(readDeepTour(path));
        } catch (const ReportError &e) {
            return refuse(outputs, e.what(), e.status);
        }
    }
    const DeepTourComparison comparison = compareDeepTours(options.paths, tours);
    const bool written = writeTextOutputs(outputs, "", deepTourComparisonMarkdown(comparison),
                                          deepTourComparisonHtml(comparison));
    std::fputs(deepTourComparisonText(comparison).c_str(), reportTo);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

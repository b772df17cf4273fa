#include "compare_command.h"

#include "deep_tour.h"
#include "options.h"
#include "output/outputs.h"
#include "report/context_differences.h"
#include "report/escape.h"
#include "report/wording.h"
#include "run/system_info.h"
#include "score_command.h"
#include "text.h"

#include <string>
#include <vector>

// What is wrong may quote a report: escaped, as everything from a report
// that reaches the terminal is.
static int compareError(const std::string &text, int status)
{
    std::fprintf(stderr, "%s: %s\n", programName, escapeTerminal(text).c_str());
    return status;
}

// Reads every report and checks that they ran one workload; returns what
// is wrong, or "", and the status to end with.
static std::string readReports(const std::vector<std::string> &paths, std::vector<ReportRecord> *reports,
                               int *status)
{
    *status = EXIT_USAGE;
    for (const std::string &path : paths) {
        try {
            reports->push_back(readReport(path));
        } catch (const ReportError &e) {
            *status = e.status;
            return e.what();
        }
    }
    for (size_t k = 1; k < reports->size(); k++) {
        const WorkloadRecord &first = (*reports)[0].workload, &other = (*reports)[k].workload;
        if (!sameWorkload(first, other))
            return "'" + paths[k] + "' ran another workload (" + describeWorkload(other) + ") than '" + paths[0] +
                   "' (" + describeWorkload(first) + "); only runs of one workload can be compared";
    }
    return "";
}

int compareCommand(int argc, char **argv)
{
    CompareOptions options;
    const int status = parseCompareOptions(argc, argv, &options);
    if (status >= 0)
        return status;

    // Claimed before the reports are read, so that a path that cannot be
    // written is reported at once, as a run does.
    Outputs outputs;
    if (!claimCompareOutputs(options, &outputs))
        return EXIT_USAGE;
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;
    if (anyScoreFile(options))
        return compareScoreFiles(options, &outputs, reportTo);
    if (anyDeepTourFile(options))
        return compareDeepTourFiles(options, &outputs, reportTo);
    std::vector<ReportRecord> reports;
    int refusal = EXIT_USAGE;
    const std::string problem = readReports(options.paths, &reports, &refusal);
    if (!problem.empty()) {
        abandonOutputs(&outputs);
        return compareError(problem, refusal);
    }

    const Comparison comparison = compareReports(options.paths, reports);
    // The files first, as after a run.
    const bool written = writeComparisonOutputs(comparison, &outputs);
    printComparison(reportTo, comparison);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

static void printContextDifferences(std::FILE *out, const Comparison &c)
{
    std::fputs(contextDifferencesText(c.names, c.aspects, "report").c_str(), out);
    std::fprintf(out, "Workload: %s.\n", escapeTerminal(describeWorkload(c.reports[0].workload)).c_str());
}

static void printPairing(std::FILE *out, const Comparison &c, const Pairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    std::fprintf(out, "\n%s against %s: frames/s of the median runs, and %s / %s\n", b.c_str(), a.c_str(), b.c_str(),
                 a.c_str());
    std::fprintf(out, "Frames: %s.\n", p.frames.c_str());
    if (p.rows.empty()) {
        std::fprintf(out, "%s and %s share no row: no kernel ran at a thread count both have.\n", b.c_str(), a.c_str());
        return;
    }
    std::fputs(textTable(pairingTable(c, p)).c_str(), out);
}

void printComparison(std::FILE *out, const Comparison &c)
{
    for (size_t k = 0; k < c.reports.size(); k++) {
        const ContextRecord &ctx = c.reports[k].context;
        std::fprintf(out, "%s: %s (%s, %s, %s)\n", c.names[k].c_str(), escapeTerminal(c.paths[k]).c_str(),
                     escapeTerminal(ctx.date).c_str(), escapeTerminal(ctx.version).c_str(),
                     plural(static_cast<long long>(c.reports[k].workload.repeat), "run", "runs").c_str());
    }
    printContextDifferences(out, c);
    for (const Pairing &p : c.pairings)
        printPairing(out, c, p);
    std::fprintf(out, "\n%s\n", VERDICT_RULE);
    for (size_t k = 0; k < c.reports.size(); k++) {
        const double busy = otherWorkAround(c.reports[k]);
        if (busy <= BUSY_CPUS)
            continue;
        if (c.reports[k].run_sets[0].team.adapts)
            std::fprintf(out, "Note: other work kept %.1f CPUs busy around %s, whose team left those CPUs to it.\n",
                         busy, c.names[k].c_str());
        else
            std::fprintf(out, "Note: other work kept %.1f CPUs busy around %s; its figures with many threads may "
                              "suffer.\n", busy, c.names[k].c_str());
    }
    for (size_t k = 0; k < c.reports.size(); k++)
        if (c.reports[k].workload.repeat < 3)
            std::fprintf(out, "Note: %s has %s; with fewer than 3 runs a side the ranges say little (--repeat).\n",
                         c.names[k].c_str(), plural(c.reports[k].workload.repeat, "run", "runs").c_str());
    std::fprintf(out, "\n");
    for (const Pairing &p : c.pairings)
        std::fprintf(out, "Summary: %s\n", summaryLine(c, p).c_str());
}

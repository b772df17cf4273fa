/*
 * Runs the compare subcommand: compareCommand parses the arguments, claims the output files, reads
 * the reports, has compareReports build one Comparison, and prints that before writing it as
 * Markdown and HTML. The order matters, since a bad path or a foreign workload has to end the
 * command before anything is printed. Once a file is claimed, every way out goes through abandon
 * or finish, which close the claim. The first report is the base that the others are measured
 * against.
 */
#include "compare.h"

#include "figure_table.h"
#include "last_frame.h"
#include "options.h"
#include "pending_file.h"
#include "report_html.h"
#include "report_markdown.h"
#include "system_info.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

static const char COMPARE_HELP[] =
    "Usage: mandel-bench compare A.json B.json [C.json ...] [--markdown FILE] [--html FILE]\n"
    "Puts reports of mandel-bench (written with --json) side by side: first what\n"
    "differs in their context, then the frames/s of every row that B (C, ...) shares\n"
    "with A, as a ratio to A's with its range over the repeats and a verdict:\n"
    "faster, slower or within noise. Only runs of the same workload can be compared.\n"
    "\n"
    "  --markdown FILE   also write the comparison as Markdown\n"
    "  --html FILE       also write it as a page with plots (no network needed)\n"
    "  --help            show this text and exit\n"
    "\n"
    "Exit status: 0 compared, 1 an output file that could not be written in the\n"
    "end, 2 bad arguments, an output file that cannot be created, a file that is\n"
    "not a report, or reports of different workloads.\n";

// Returns the status as well as printing, so that a caller can report and leave in one statement.
static int compareError(const std::string &text)
{
    std::fprintf(stderr, "mandel-bench compare: %s\n", text.c_str());
    return EXIT_USAGE;
}

struct CompareOptions {
    // In the order given: paths[0] becomes A, and readReports keeps the reports in step with this
    // list.
    std::vector<std::string> paths;
    std::string markdownPath, htmlPath;
};

// Returns -1 when the comparison should go ahead, otherwise the exit status.
static int parseCompareOptions(int argc, char **argv, CompareOptions *o)
{
    // Arguments are taken from left to right and the first one that settles the matter ends the
    // parse, so --help after an unknown option is not reached.
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(COMPARE_HELP, stdout);
            return 0;
        }
        if (arg == "--markdown" || arg == "--html") {
            // An empty name is refused because an empty path means "no such output" to claim.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return compareError(arg + " needs a file name (see --help)");
            (arg == "--markdown" ? o->markdownPath : o->htmlPath) = argv[++i];
        } else if (arg.rfind("-", 0) == 0) {
            return compareError("unknown option '" + arg + "' (see --help)");
        } else {
            o->paths.push_back(arg);
        }
    }
    if (o->paths.size() < 2)
        return compareError("needs at least two reports to compare (see --help)");
    // Both outputs would otherwise claim the same path. The names are compared as text, so two
    // spellings of one file count as different.
    if (!o->markdownPath.empty() && o->markdownPath == o->htmlPath)
        return compareError("'" + o->markdownPath + "' is given for two outputs");
    return -1;
}

// Reads errno, so it has to be called right after the step that failed, with no other library call
// between.
static void cannotWrite(const std::string &path)
{
    std::fprintf(stderr, "mandel-bench compare: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
}

// The output files, claimed before the reports are read so that a path
// that cannot be written is reported at once, as a run does.
struct CompareOutputs {
    PendingFile markdown, html;
};

// An output that was not asked for counts as claimed; its file stays null, which abandon and
// finish take as nothing to do.
static bool claim(const std::string &path, PendingFile *file)
{
    if (path.empty() || openPendingFile(path, file))
        return true;
    cannotWrite(path);
    return false;
}

// Gives up whatever was claimed, passing false as the success flag. It copes with a half-finished
// claim, as when the Markdown file was opened and the HTML file was not.
static void abandon(CompareOutputs *out)
{
    for (PendingFile *f : {&out->markdown, &out->html})
        if (f->file)
            commitPendingFile(f, false);
}

static bool finish(PendingFile *file, const std::string &text)
{
    if (file->file == nullptr)
        return true;
    // Copied before the commit, so that the message can name the file whatever the commit does to
    // the record.
    const std::string path = file->path;
    // The write is carried out first, as an argument of the commit. A short write, say 100 bytes
    // of 250, passes false, so the commit is still called and the failure ends in the message
    // below.
    if (commitPendingFile(file, std::fwrite(text.data(), 1, text.size(), file->file) == text.size()))
        return true;
    cannotWrite(path);
    return false;
}

// Reads every report and checks that they ran one workload; returns what
// is wrong, or "".
static std::string readReports(const std::vector<std::string> &paths, std::vector<ReportRecord> *reports)
{
    // Stops at the first report that cannot be read. Each path adds one report, so (*reports)[k]
    // belongs to paths[k] in the messages below.
    for (const std::string &path : paths) {
        try {
            reports->push_back(readReport(path));
        } catch (const ReportError &e) {
            return e.what();
        }
    }
    // Checking each report against the first is enough, as all of them are later compared with
    // that one alone.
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
    // Statuses from 0 up end the command, 0 for --help and EXIT_USAGE for an error; -1 lets it go
    // on.
    if (status >= 0)
        return status;

    CompareOutputs outputs;
    // The second claim is tried only if the first succeeded. If the second fails, the first file
    // is already open, hence the call to abandon.
    if (!claim(options.markdownPath, &outputs.markdown) || !claim(options.htmlPath, &outputs.html)) {
        abandon(&outputs);
        return EXIT_USAGE;
    }
    std::vector<ReportRecord> reports;
    const std::string problem = readReports(options.paths, &reports);
    if (!problem.empty()) {
        abandon(&outputs);
        return compareError(problem);
    }

    const Comparison comparison = compareReports(options.paths, reports);
    // Printed before the files are finished, so the result reaches the terminal even when a file
    // cannot be written. The flush puts it ahead of any error message on stderr.
    printComparison(stdout, comparison);
    std::fflush(stdout);
    bool ok = finish(&outputs.markdown, comparisonMarkdown(comparison));
    // Guarded here, although finish accepts a null file, so that the last frame is not redrawn
    // when no page was asked for. The &= keeps an earlier failure and still lets the page be
    // written after the Markdown failed.
    if (outputs.html.file)
        ok &= finish(&outputs.html, comparisonHtml(comparison, redrawLastFrame(reports[0])));
    return ok ? 0 : 1;
}

static void printContextDifferences(std::FILE *out, const Comparison &c)
{
    std::string same;
    bool any = false;
    for (const ContextAspect &a : c.aspects) {
        if (!a.differs) {
            // contextAspects can clear the mark on other work although its values differ, so
            // listing it as the same in every report could be untrue.
            if (a.name != "other work")
                same += (same.empty() ? "" : ", ") + a.name;
            continue;
        }
        // The heading waits for the first aspect that differs, so it does not appear above an
        // empty list.
        if (!any)
            std::fprintf(out, "\nWhat differs:\n");
        any = true;
        // The aspect's name stands on the first report's line only; the padding keeps the other
        // lines under it.
        for (size_t k = 0; k < a.values.size(); k++)
            std::fprintf(out, "  %-12s %s: %s\n", k == 0 ? a.name.c_str() : "", c.names[k].c_str(),
                         a.values[k].c_str());
    }
    if (!any)
        std::fprintf(out, "\nNothing differs in the context.\n");
    if (!same.empty())
        std::fprintf(out, "%s\n", wrapText("The same in every report: " + same + ".", 96, 2).c_str());
    // The first report's workload speaks for all, since readReports turned away reports of any
    // other.
    std::fprintf(out, "Workload: %s.\n", describeWorkload(c.reports[0].workload).c_str());
}

static void printPairing(std::FILE *out, const Comparison &c, const Pairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    std::fprintf(out, "\n%s against %s: frames/s of the median runs, and %s / %s\n", b.c_str(), a.c_str(), b.c_str(),
                 a.c_str());
    std::fprintf(out, "Frames: %s.\n", p.frames.c_str());
    // Without a shared row the table would be a bare header, so a sentence takes its place.
    if (p.rows.empty()) {
        std::fprintf(out, "%s and %s share no row: no kernel ran at a thread count both have.\n", b.c_str(), a.c_str());
        return;
    }
    const std::string ratio = b + " / " + a;
    // The column widths here must match those of the row format below, or the headings drift away
    // from their figures.
    std::fprintf(out, "%-32s %11s %11s %7s  %-14s  %s\n", "group, kernel, threads", (a + " frames/s").c_str(),
                 (b + " frames/s").c_str(), ratio.c_str(), "range", "verdict");
    for (const ComparedRow &r : p.rows)
        std::fprintf(out, "%-32s %11.2f %11.2f %7.3f  %-14s  %s\n", rowKeyText(r).c_str(), r.framesPerSecondA,
                     r.framesPerSecondB, r.ratio, format("%.3f to %.3f", r.low, r.high).c_str(),
                     verdictName(r.verdict));
}

void printComparison(std::FILE *out, const Comparison &c)
{
    for (size_t k = 0; k < c.reports.size(); k++) {
        const ContextRecord &ctx = c.reports[k].context;
        std::fprintf(out, "%s: %s (%s, %s, %s)\n", c.names[k].c_str(), c.paths[k].c_str(), ctx.date.c_str(),
                     ctx.version.c_str(), plural(static_cast<long long>(c.reports[k].workload.repeat), "run", "runs").c_str());
    }
    printContextDifferences(out, c);
    for (const Pairing &p : c.pairings)
        printPairing(out, c, p);
    std::fprintf(out, "\n%s\n", VERDICT_RULE);
    // Looks only at the load before the run, whereas the other work aspect also weighs the load
    // during the timed runs.
    for (size_t k = 0; k < c.reports.size(); k++) {
        const double busy = c.reports[k].context.other_busy_cpus;
        if (busy > BUSY_CPUS)
            std::fprintf(out, "Note: other programs kept %.1f CPUs busy before %s ran; its figures with many "
                              "threads may suffer.\n", busy, c.names[k].c_str());
    }
    // With one run a side the lowest and highest ratio are the same number, so the range shows
    // nothing of the spread.
    for (size_t k = 0; k < c.reports.size(); k++)
        if (c.reports[k].workload.repeat < 3)
            std::fprintf(out, "Note: %s has %s; with fewer than 3 runs a side the ranges say little (--repeat).\n",
                         c.names[k].c_str(), plural(c.reports[k].workload.repeat, "run", "runs").c_str());
    std::fprintf(out, "\n");
    for (const Pairing &p : c.pairings)
        std::fprintf(out, "Summary: %s\n", summaryLine(c, p).c_str());
}

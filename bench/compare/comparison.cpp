/*
 * Turns reports of one workload into rows of frames/s ratios, verdicts and sentences about them.
 * compareReports drives this through setSideBySide: contextAspects lays out the reports together,
 * then each later report is paired with the first. For a pair, sharedRows finds run sets through
 * matchingSets and judges each shared group with compareFigures, while framesVerdict compares the
 * frames' digests. summaryLine works on the finished comparison and gets its row from headlineRow.
 * A is the first report throughout and ratios are B over A, so above 1 means B is faster.
 */
#include "compare/comparison.h"

#include "record/record_text.h"
#include "run/system_info.h"
#include "text.h"

#include <algorithm>

// The words restate the tests in compareFigures, and the 1 % is written out rather than taken from
// NOISE_MARGIN, so a change to the margin or the tests needs a change here too.
const char *const VERDICT_RULE =
    "Verdict: faster (or slower) when every run of the one is more than 1 % faster (or slower)\n"
    "than every run of the other; within noise otherwise. The range runs from the slowest run\n"
    "against the fastest to the fastest against the slowest.";

const char *verdictName(int verdict)
{
    switch (verdict) {
    case VERDICT_FASTER:
        return "faster";
    case VERDICT_SLOWER:
        return "slower";
    default:
        return "within noise";
    }
}

// The ratio comes from the medians, the range from the extreme runs, and the verdict from the
// range alone. With A at 100 and 102 and B at 110 and 112, low is 110 / 102 = 1.078 and high is
// 112 / 100 = 1.12; low is above 1.01, so B is faster.
ComparedRow compareFigures(double medianA, const std::vector<double> &runsA, double medianB,
                           const std::vector<double> &runsB)
{
    ComparedRow row;
    row.framesPerSecondA = medianA;
    row.framesPerSecondB = medianB;
    row.ratio = medianA > 0 ? medianB / medianA : 0;
    const auto [slowA, fastA] = std::minmax_element(runsA.begin(), runsA.end());
    const auto [slowB, fastB] = std::minmax_element(runsB.begin(), runsB.end());
    // minmax_element gives end iterators for an empty vector, so the empty tests must stand before
    // the dereferences. Without usable figures the range collapses to the ratio and the verdict
    // keeps its default, within noise.
    if (runsA.empty() || runsB.empty() || *slowA <= 0 || *fastA <= 0) {
        row.low = row.high = row.ratio;
        return row;
    }
    row.low = *slowB / *fastA;
    row.high = *fastB / *slowA;
    // The two tests mirror each other: the second asks that A's slowest run be more than 1 %
    // faster than B's fastest. A high of 0.985 gives 0.99485 and counts as slower; 0.995 gives
    // 1.00495 and does not.
    if (row.low > 1 + NOISE_MARGIN)
        row.verdict = VERDICT_FASTER;
    else if (row.high * (1 + NOISE_MARGIN) < 1)
        row.verdict = VERDICT_SLOWER;
    return row;
}

// The headline kernels of two reports when neither ran the other's: a run
// of one kernel against a run of another.
static bool headlineKernelsMeet(const ReportRecord &a, const ReportRecord &b)
{
    const std::string &ka = a.context.kernel, &kb = b.context.kernel;
    auto ran = [](const ReportRecord &r, const std::string &kernel) {
        return std::any_of(r.run_sets.begin(), r.run_sets.end(),
                           [&](const RunSetRecord &s) { return s.kernel == kernel; });
    };
    // If either report ran the other's headline kernel in some run set, the mixed pair is not
    // made.
    return ka != kb && !ran(a, kb) && !ran(b, ka);
}

// The run sets of `b` that match set `sa` of `a`: see the header.
static std::vector<const RunSetRecord *> matchingSets(const ReportRecord &a, const RunSetRecord &sa,
                                                      const ReportRecord &b)
{
    // One set can find several partners: a headline set at 15 threads matches B's headline set at
    // 8 threads and also another set of B with the same kernel, 15 threads and the same kind of
    // team. The pointers lead into b.run_sets and hold only while that vector lives unchanged.
    std::vector<const RunSetRecord *> found;
    for (const RunSetRecord &sb : b.run_sets) {
        const bool bothHeadline = isHeadlineSet(a, sa) && isHeadlineSet(b, sb);
        // Sets of different kernels meet only as the two headline runs. Whatever the outcome, they
        // must not reach the test below, which looks at threads and team and no longer at the
        // kernel.
        if (sb.kernel != sa.kernel) {
            if (bothHeadline && sa.kernel == a.context.kernel && sb.kernel == b.context.kernel &&
                headlineKernelsMeet(a, b))
                found.push_back(&sb);
            continue;
        }
        if (bothHeadline || (sa.threads == sb.threads && sa.team.adapts == sb.team.adapts))
            found.push_back(&sb);
    }
    return found;
}

static std::vector<ComparedRow> sharedRows(const ReportRecord &a, const ReportRecord &b)
{
    std::vector<ComparedRow> rows;
    for (const RunSetRecord &sa : a.run_sets) {
        for (const RunSetRecord *sb : matchingSets(a, sa, b)) {
            for (const GroupRecord &ga : sa.groups) {
                const GroupRecord *gb = findGroup(*sb, ga.group);
                if (gb == nullptr)
                    continue;
                ComparedRow row = compareFigures(ga.frames_per_second, ga.frames_per_second_of_runs,
                                                 gb->frames_per_second, gb->frames_per_second_of_runs);
                row.group = ga.group;
                // A joined name does not equal A's kernel name, so headlineRow reaches such a row
                // only through its fallback.
                row.kernel = sa.kernel == sb->kernel ? sa.kernel : sa.kernel + " | " + sb->kernel;
                row.threadsA = sa.threads;
                row.threadsB = sb->threads;
                row.adaptsA = sa.team.adapts;
                row.adaptsB = sb->team.adapts;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

static std::string framesVerdict(const ReportRecord &a, const ReportRecord &b, const std::string &nameA,
                                 const std::string &nameB)
{
    if (a.context.width != b.context.width || a.context.height != b.context.height)
        return "the image sizes differ, so the pictures cannot be checked against each other";
    for (size_t k = 0; k < a.frames.size(); k++)
        if (a.frames[k].digest != b.frames[k].digest)
            return "frame " + std::to_string(k) + " of " + nameB + " differs from " + nameA +
                   "'s: the two do not compute the same pictures";
    return nameB + " draws the same pictures as " + nameA + " (every frame's digest agrees)";
}

static std::string imageText(const ContextRecord &c)
{
    return format("%d x %d%s", c.width, c.height, c.window ? ", in a window" : "");
}

std::string coresText(const ContextRecord &c)
{
    std::string text = plural(c.logical_cpus, "logical CPU", "logical CPUs");
    if (c.machine_cpus > c.logical_cpus)
        text = format("%d of the machine's %d CPUs", c.logical_cpus, c.machine_cpus);
    if (c.cores > 0)
        text += ", " + plural(c.cores, "core", "cores");
    if (c.cpu_quota > 0)
        text += ", CPU quota " + plural(c.cpu_quota, "CPU", "CPUs");
    return text;
}

std::string otherWorkText(const ContextRecord &c)
{
    // A negative figure stands for an unknown one. A missing first reading is said to be unknown,
    // a missing second one is left out.
    std::string text = c.other_busy_cpus < 0 ? "unknown before the run"
                                              : format("%.1f CPUs busy before the run", c.other_busy_cpus);
    if (c.other_busy_cpus_during_runs >= 0)
        text += format(", %.1f during the timed runs", c.other_busy_cpus_during_runs);
    return text;
}

static std::string busyThreadsText(const ContextRecord &c)
{
    return c.busy_threads == 0 ? "none" : plural(c.busy_threads, "thread", "threads") + " (--busy)";
}

// The busiest the machine was around a run: before it or during it.
double otherWork(const ContextRecord &c)
{
    // Unknown readings are negative, so a known one wins over them: -1 and 0.4 give 0.4.
    return std::max(c.other_busy_cpus, c.other_busy_cpus_during_runs);
}

std::vector<ContextAspect> contextAspects(const std::vector<ReportRecord> &reports)
{
    // These names and the `values` array below are tied together by position alone: a new aspect
    // must go into both at the same place, and "other work" must stay last, as the end of the
    // function reaches it with back().
    std::vector<ContextAspect> aspects = {{"CPU", {}, false},      {"cores", {}, false},   {"compiler", {}, false},
                                          {"build type", {}, false}, {"flags", {}, false},  {"version", {}, false},
                                          {"image", {}, false},    {"threads", {}, false}, {"team", {}, false},
                                          {"kernel", {}, false},   {"workload", {}, false}, {"warm-up", {}, false},
                                          {"runs", {}, false},     {"busy threads", {}, false},
                                          {"other work", {}, false}};
    bool busy = false;
    for (const ReportRecord &r : reports) {
        const ContextRecord &c = r.context;
        // The kind of team is taken from the first run set, so each report needs at least one.
        const std::string values[] = {c.cpu,
                                      coresText(c),
                                      c.compiler,
                                      c.build_type,
                                      c.flags,
                                      c.version,
                                      imageText(c),
                                      threadsText(c.threads, r.run_sets[0].team.adapts),
                                      teamText(r.run_sets[0].team),
                                      kernelsText(c.kernels),
                                      describeWorkload(r.workload),
                                      plural(r.workload.warmup_frames, "frame", "frames"),
                                      std::to_string(r.workload.repeat),
                                      busyThreadsText(c),
                                      otherWorkText(c)};
        for (size_t k = 0; k < aspects.size(); k++)
            aspects[k].values.push_back(values[k]);
        busy |= otherWork(c) > BUSY_CPUS;
    }
    for (ContextAspect &a : aspects)
        a.differs = std::any_of(a.values.begin(), a.values.end(), [&](const std::string &v) { return v != a.values[0]; });
    // Some other work is always about; it matters only when it is more than a trace.
    aspects.back().differs = aspects.back().differs && busy;
    return aspects;
}

Comparison compareReports(const std::vector<std::string> &paths, const std::vector<ReportRecord> &reports)
{
    Comparison c;
    setSideBySide(paths, reports, contextAspects,
                  [](const ReportRecord &a, const ReportRecord &b, const std::string &nameA, const std::string &nameB) {
                      Pairing p;
                      p.rows = sharedRows(a, b);
                      p.frames = framesVerdict(a, b, nameA, nameB);
                      return p;
                  },
                  &c);
    return c;
}

std::string threadsText(int threads, bool adapts)
{
    return (adapts ? "up to " : "") + std::to_string(threads);
}

std::string rowThreadsText(const ComparedRow &row)
{
    const std::string a = threadsText(row.threadsA, row.adaptsA), b = threadsText(row.threadsB, row.adaptsB);
    return a == b ? a : a + " | " + b;
}

std::string rowKeyText(const ComparedRow &row)
{
    const bool same = row.threadsA == row.threadsB && row.adaptsA == row.adaptsB;
    const std::string threads = same ? teamSizeText(row.threadsA, row.adaptsA) : rowThreadsText(row) + " threads";
    return row.group + ", " + row.kernel + ", " + threads;
}

double otherWorkAround(const ReportRecord &report)
{
    return otherWork(report.context);
}

// The whole-run row of the headline runs: of A's headline kernel, or, when
// B did not run it, of the first kernel both ran side by side.
static const ComparedRow *headlineRow(const ReportRecord &a, const Pairing &p)
{
    // A row of A's own headline kernel is returned as soon as it is met. The fallback only
    // remembers the first other row, scalar excepted, because the preferred one may still come
    // later. The pointer leads into p.rows.
    const ComparedRow *found = nullptr;
    for (const ComparedRow &r : p.rows) {
        if (r.group != "all" || r.threadsA != a.context.threads || r.adaptsA != a.run_sets[0].team.adapts)
            continue;
        if (r.kernel == a.context.kernel)
            return &r;
        if (found == nullptr && r.kernel != SCALAR_KERNEL_NAME)
            found = &r;
    }
    return found;
}

std::string summaryLine(const Comparison &c, const Pairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    const ComparedRow *row = headlineRow(c.records[0], p);
    if (row == nullptr)
        return b + " and " + a + " share no whole-run row";
    // Three decimals here, since a ratio such as 0.997 would print as 1.00 with two.
    if (row->verdict == VERDICT_WITHIN_NOISE)
        return format("%s ran as fast as %s within noise: %.3f times (%.3f to %.3f over the repeats)", b.c_str(),
                      a.c_str(), row->ratio, row->low, row->high);
    if (row->ratio >= 1)
        return format("%s ran %.2f times as fast as %s (%.2f to %.2f over the repeats)", b.c_str(), row->ratio,
                      a.c_str(), row->low, row->high);
    // B is slower here, so the ratio is turned over to put A first, and the ends of the range
    // trade places: 0.50 (0.40 to 0.80) becomes 2.00 (1.25 to 2.50).
    return format("%s ran %.2f times as fast as %s (%.2f to %.2f over the repeats)", a.c_str(), 1 / row->ratio,
                  b.c_str(), 1 / row->high, 1 / row->low);
}

/*
 * Fills Table objects from the records of a run and from a comparison, and words the headings that
 * go with them. Figures become text here, with fixed decimals, so the terminal, Markdown and HTML
 * show the same digits. The groups and kernels tables go through a constant array twice, once for
 * the columns and once per row for the cells, which keeps the two in step. The other builders list
 * columns and cells separately, so both lists must have the same order and length.
 */
#include "report/wording.h"

#include "record/record_text.h"
#include "text.h"

#include <algorithm>
#include <utility>

namespace {

// The figures of a group: the column and the figure in it.
struct GroupColumn {
    TableColumn column;
    // A plain function pointer, so the lambdas in the array below can't capture anything: a cell
    // depends on its record alone.
    std::string (*cell)(const GroupRecord &g);
};

// Sets no alignment, since TableColumn starts out right-aligned. The texts are copied into the
// column, so a pointer that lives only for the call is enough.
TableColumn right(const char *title, int width, const char *unit = "", bool wideOnly = false)
{
    TableColumn c;
    c.title = title;
    c.unit = unit;
    c.width = width;
    c.wideOnly = wideOnly;
    return c;
}

// Leaves textKey and mark empty, which suits tables without a key column or marked rows.
TableRow rowOf(std::vector<std::string> cells)
{
    TableRow row;
    row.cells = std::move(cells);
    return row;
}

TableColumn left(const char *title, int width)
{
    TableColumn c = right(title, width);
    c.align = ALIGN_LEFT;
    return c;
}

// The order here is the order of the columns in all three formats. The columns flagged true, from
// min to Mpixel/s, appear in the terminal only when it is wide, but in Markdown and HTML every
// time. Shares are stored as fractions and written as percentages: a culled_share of 0.25 gives
// "25.0%". Passes per second are written in millions, so 2.5e9 gives "2500.0". A width should hold
// the longest usual value, as a longer one pushes the rest of its line to the right.
const GroupColumn GROUP_COLUMNS[] = {
    {right("frames", 6), [](const GroupRecord &g) { return format("%d", g.frames); }},
    {right("seconds", 8), [](const GroupRecord &g) { return format("%.3f", g.seconds); }},
    {right("frames/s", 9), [](const GroupRecord &g) { return format("%.2f", g.frames_per_second); }},
    {right("median", 7, "ms"), [](const GroupRecord &g) { return format("%.3f", g.median_ms); }},
    {right("p95", 7, "ms"), [](const GroupRecord &g) { return format("%.3f", g.p95_ms); }},
    {right("min", 7, "ms", true), [](const GroupRecord &g) { return format("%.3f", g.min_ms); }},
    {right("max", 7, "ms", true), [](const GroupRecord &g) { return format("%.3f", g.max_ms); }},
    {right("mean ± σ", 17, "ms", true),
     [](const GroupRecord &g) { return format("%.3f ± %.3f", g.mean_ms, g.stddev_ms); }},
    {right("Mpixel/s", 8, "", true), [](const GroupRecord &g) { return format("%.1f", g.megapixels_per_second); }},
    {right("culled", 6), [](const GroupRecord &g) { return format("%.1f%%", 100 * g.culled_share); }},
    {right("Miter/s", 8), [](const GroupRecord &g) { return format("%.1f", g.loop_passes_per_second * 1e-6); }},
    {right("of floor", 9), [](const GroupRecord &g) { return format("%.2f", g.chain_efficiency); }},
    {right("of peak", 8), [](const GroupRecord &g) { return format("%.2f", g.throughput_efficiency); }},
    {right("lanes", 5), [](const GroupRecord &g) { return format("%.0f%%", 100 * g.lane_use); }},
};

// The kernels table (with several kernels): kernel and group, then these.
struct KernelColumn {
    TableColumn column;
    std::string (*cell)(const KernelRecord &k);
};

// Columns for the kernel and the group are put before these by kernelsTable, so they are not
// listed here.
const KernelColumn KERNEL_COLUMNS[] = {
    {right("frames", 6), [](const KernelRecord &k) { return format("%d", k.frames); }},
    {right("frames/s", 10), [](const KernelRecord &k) { return format("%.2f", k.frames_per_second); }},
    {right("speed-up", 9), [](const KernelRecord &k) { return format("%.2f×", k.speed_up_over_sse); }},
    {right("of floor", 9), [](const KernelRecord &k) { return format("%.2f", k.chain_efficiency); }},
    {right("of peak", 8), [](const KernelRecord &k) { return format("%.2f", k.throughput_efficiency); }},
};

// An example for "of floor": with a chain latency of 2 ns the floor is 500 million passes per
// second, so a thread that makes 400 million is at 0.80.
const char *const GROUP_LEGEND =
    "Miter/s: kernel loop passes per second, preview included. of floor: loop passes per second\n"
    "per thread as a share of the chain floor's (1.00: one pass per latency of the chain). of peak:\n"
    "the same against the throughput floor, the core's limit with many groups in flight at once.\n"
    "lanes: the share of lane passes that come before the lane's own escape.";

// "The table above" is the groups table, so a report has to place that one before the kernels
// table.
const char *const KERNELS_LEGEND =
    "speed-up: frames/s over the sse kernel's, group by group. of floor, of peak: per thread,\n"
    "against the chain floor and against the throughput floor, as in the table above.";

// An example for "of ideal": a speed-up of 6.00 with 8 threads gives 0.75. "As above" leans on the
// legend of the groups table, which has to come earlier.
const char *const SCALING_LEGEND =
    "of ideal: speed-up over one thread divided by the threads. of floor: as above, per thread\n"
    "against the chain floor, which does not move with the clock the processor runs at.";

} // namespace

Table groupsTable(const RunSetRecord &set)
{
    Table t;
    t.title = runSetName(set) + ": " + repeatsText(set);
    t.id = "figures";
    t.columns.push_back(left("group", 10));
    // The terminal leaves this title blank; Markdown and HTML still write "group".
    t.columns[0].titledInText = false;
    for (const GroupColumn &c : GROUP_COLUMNS)
        t.columns.push_back(c.column);
    for (const GroupRecord &g : set.groups) {
        TableRow row;
        row.cells.push_back(g.group);
        for (const GroupColumn &c : GROUP_COLUMNS)
            row.cells.push_back(c.cell(g));
        t.rows.push_back(row);
    }
    t.legend = GROUP_LEGEND;
    return t;
}

// The title comes from kernelsHeading, which reads the first run set, so the report must have at
// least one.
Table kernelsTable(const ReportRecord &r)
{
    Table t;
    t.title = kernelsHeading(r);
    t.id = "kernels-table";
    t.columns = {left("kernel", 10), left("group", 6)};
    // The terminal writes a kernel's name once per stretch of rows, so the records of one kernel
    // should follow one another. Markdown and HTML repeat it in every row.
    t.columns[0].onceInText = true;
    for (const KernelColumn &c : KERNEL_COLUMNS)
        t.columns.push_back(c.column);
    for (const KernelRecord &k : r.kernels) {
        TableRow row;
        row.cells = {k.kernel, k.group};
        for (const KernelColumn &c : KERNEL_COLUMNS)
            row.cells.push_back(c.cell(k));
        t.rows.push_back(row);
    }
    t.legend = KERNELS_LEGEND;
    return t;
}

Table scalarTable(const ReportRecord &r)
{
    Table t;
    t.id = "scalar";
    // The joined title is a temporary that lives until the end of this statement, long enough for
    // right() to copy it.
    t.columns = {left("group", 8), right("frames", 7), right((r.context.kernel + " s").c_str(), 10),
                 right("scalar s", 10), right("speed-up", 9)};
    t.columns[0].titledInText = false;
    for (const ScalarRecord &s : r.scalar)
        t.rows.push_back(rowOf({s.group, std::to_string(s.frames), format("%.3f", s.vector_seconds),
                                format("%.3f", s.scalar_seconds), format("%.2f×", s.speed_up)}));
    return t;
}

Table scalingTable(const ReportRecord &r)
{
    Table t;
    t.title = "Scaling of the " + r.context.kernel + " kernels";
    // The terminal's heading also tells how the runs were made; Markdown and HTML use the shorter
    // title above.
    t.textTitle = "scaling of the " + r.context.kernel + " kernels, fixed teams, " +
                  medianRunsText(r.workload.repeat) + " each";
    t.id = "scaling";
    t.columns = {right("threads", 7), right("frames/s", 10), right("speed-up", 9), right("of ideal", 9),
                 right("of floor", 9)};
    for (const ScalingRecord &s : r.scaling)
        t.rows.push_back(rowOf({std::to_string(s.threads), format("%.2f", s.frames_per_second),
                                format("%.2f×", s.speed_up), format("%.2f", s.share_of_ideal),
                                format("%.2f", s.chain_efficiency)}));
    t.legend = SCALING_LEGEND;
    return t;
}

Table pairingTable(const Comparison &c, const Pairing &p)
{
    // The first name is the base that the other is set against; p.other must be a valid index into
    // names.
    const std::string &a = c.names[0], &b = c.names[p.other];
    Table t;
    t.id = "compare-" + b;
    // The first three widths are 0 because the terminal shows the key column in their place. The
    // verdict needs none, being last and left-aligned. A range such as "0.980 to 1.030" fills its
    // 14 characters exactly.
    t.columns = {left("group", 0), left("kernel", 0), right("threads", 0), right((a + " frames/s").c_str(), 11),
                 right((b + " frames/s").c_str(), 11), right((b + " / " + a).c_str(), 7), left("range", 14),
                 left("verdict", 0)};
    t.columns[6].gap = t.columns[7].gap = 2;
    // The terminal names a row by one key, as wide as the longest as it is
    // shown (two kernels' names make it longer).
    t.textKeyColumns = 3;
    t.textKey = left("group, kernel, threads", 32);
    for (const ComparedRow &r : p.rows) {
        TableRow row;
        row.cells = {r.group, r.kernel, rowThreadsText(r), format("%.2f", r.framesPerSecondA),
                     format("%.2f", r.framesPerSecondB), format("%.3f", r.ratio),
                     format("%.3f to %.3f", r.low, r.high), verdictName(r.verdict)};
        row.textKey = rowKeyText(r);
        // Any other verdict leaves the mark empty, and the HTML row then gets no class.
        row.mark = r.verdict == VERDICT_FASTER ? "faster" : r.verdict == VERDICT_SLOWER ? "slower" : "";
        // Measured on the escaped text, since that is what the terminal prints. The width starts
        // at 32 and only grows: a key 40 wide makes the column 40 for every row, as the table is
        // drawn after this loop has ended.
        t.textKey.width = std::max(t.textKey.width, displayWidth(textCell(row.textKey)));
        t.rows.push_back(row);
    }
    return t;
}

std::string scalarHeading(const ReportRecord &r)
{
    return r.context.kernel + " kernels against the scalar baseline, " + scalarThreadsText(r) + ", median runs";
}

// Chooses the words by the number of kernels in the context; no frames are compared here.
std::string scalarCheckText(const ReportRecord &r)
{
    return r.context.kernels.size() > 1 ? "every frame identical on every kernel" : "every frame identical";
}

std::string kernelsHeading(const ReportRecord &r)
{
    return "kernels side by side, " + teamSizeText(r.context.threads, r.run_sets[0].team.adapts) + ", " +
           medianRunsText(r.workload.repeat) + " each";
}

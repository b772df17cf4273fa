#include "report/report_markdown.h"

#include "report/wording.h"

// Text for one table cell or one line: | escaped, line breaks as spaces.
static std::string cell(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

static std::string groupTable(const RunSetRecord &set)
{
    std::string head = "| group |", rule = "|---|";
    for (int c = 0; c < GROUP_COLUMN_COUNT; c++) {
        const ColumnInfo &col = groupColumn(c);
        head += " " + std::string(col.title) + (col.unit[0] ? std::string(" (") + col.unit + ")" : "") + " |";
        rule += "---:|";
    }
    std::string out = head + "\n" + rule + "\n";
    for (const GroupRecord &g : set.groups) {
        out += "| " + g.group + " |";
        for (int c = 0; c < GROUP_COLUMN_COUNT; c++)
            out += " " + groupCell(g, c) + " |";
        out += "\n";
    }
    return out;
}

static std::string kernelsTable(const ReportRecord &r)
{
    std::string out = "\n### " + kernelsHeading(r) + "\n\n| kernel | group |", rule = "|---|---|";
    for (int c = 0; c < KERNEL_COLUMN_COUNT; c++) {
        out += " " + std::string(kernelColumn(c).title) + " |";
        rule += "---:|";
    }
    out += "\n" + rule + "\n";
    for (const KernelRecord &k : r.kernels) {
        out += "| " + k.kernel + " | " + k.group + " |";
        for (int c = 0; c < KERNEL_COLUMN_COUNT; c++)
            out += " " + kernelCell(k, c, "×") + " |";
        out += "\n";
    }
    return out + "\n" + cell(KERNELS_LEGEND) + "\n";
}

std::string runMarkdown(const ReportRecord &r)
{
    std::string out = "## mandel-bench run\n\n| | |\n|---|---|\n";
    out += "| date | " + r.context.date + " |\n";
    for (const ContextAspect &a : contextAspects({r}))
        out += "| " + a.name + " | " + cell(a.values[0]) + " |\n";
    out += format("| chain floor | %.3f ns per loop pass in float, %.3f ns in double |\n", r.chain_float_ns,
                  r.chain_double_ns);
    if (!r.throughput_floor.vectors_of.empty())
        out += "| throughput floor | " + throughputFloorText(r.throughput_floor) + " |\n";

    const RunSetRecord &headline = r.run_sets[0];
    out += "\n### " + runSetName(headline) + ": " + repeatsText(headline) + "\n\n" + groupTable(headline);
    out += "\n" + cell(GROUP_LEGEND) + "\n";
    if (!r.kernels.empty())
        out += kernelsTable(r);
    if (!r.scalar.empty()) {
        out += "\n### " + scalarHeading(r) + " (" + scalarCheckText(r) + ")\n\n";
        out += "| group | frames | " + r.context.kernel + " s | scalar s | speed-up |\n|---|---:|---:|---:|---:|\n";
        for (const ScalarRecord &s : r.scalar)
            out += format("| %s | %d | %.3f | %.3f | %.2f× |\n", s.group.c_str(), s.frames, s.vector_seconds,
                          s.scalar_seconds, s.speed_up);
    }
    if (!r.scaling.empty()) {
        out += "\n### Scaling of the " + r.context.kernel + " kernels\n\n";
        out += "| threads | frames/s | speed-up | of ideal | of floor |\n|---:|---:|---:|---:|---:|\n";
        for (const ScalingRecord &s : r.scaling)
            out += format("| %d | %.2f | %.2f× | %.2f | %.2f |\n", s.threads, s.frames_per_second, s.speed_up,
                          s.share_of_ideal, s.chain_efficiency);
        out += "\n" + cell(SCALING_LEGEND) + "\n";
    }
    return out;
}

std::string comparisonMarkdown(const Comparison &c)
{
    std::string out = "## mandel-bench compare\n\n| | file | date | version |\n|---|---|---|---|\n";
    for (size_t k = 0; k < c.reports.size(); k++)
        out += "| " + c.names[k] + " | " + cell(c.paths[k]) + " | " + c.reports[k].context.date + " | " +
               cell(c.reports[k].context.version) + " |\n";

    out += "\n### Context\n\n|  |";
    for (const std::string &name : c.names)
        out += " " + name + " |";
    std::string rule = "\n|---|";
    for (size_t k = 0; k < c.names.size(); k++)
        rule += "---|";
    out += rule + "\n";
    for (const ContextAspect &a : c.aspects) {
        out += "| " + (a.differs ? "**" + a.name + "**" : a.name) + " |";
        for (const std::string &v : a.values)
            out += " " + cell(v) + " |";
        out += "\n";
    }
    out += "\nAspects in bold differ.\n";

    for (const Pairing &p : c.pairings) {
        const std::string &a = c.names[0], &b = c.names[p.other];
        out += "\n### " + b + " against " + a + "\n\nFrames: " + cell(p.frames) + ".\n\n";
        out += "| group | kernel | threads | " + a + " frames/s | " + b + " frames/s | " + b + " / " + a +
               " | range | verdict |\n|---|---|---:|---:|---:|---:|---|---|\n";
        for (const ComparedRow &r : p.rows) {
            out += format("| %s | %s | %s | %.2f | %.2f | %.3f | %.3f to %.3f | %s |\n", r.group.c_str(),
                          cell(r.kernel).c_str(), cell(rowThreadsText(r)).c_str(), r.framesPerSecondA,
                          r.framesPerSecondB, r.ratio, r.low, r.high, verdictName(r.verdict));
        }
        out += "\n**Summary:** " + summaryLine(c, p) + "\n";
    }
    out += "\n" + cell(VERDICT_RULE) + "\n";
    return out;
}

/*
 * Writes one run's record as a Markdown string: the context as a table first, then the figures,
 * with the optional tables left out when the record has no data for them.
 */
#include "report/report_markdown.h"

#include "record/record_text.h"
#include "report/wording.h"
#include "text.h"

std::string runMarkdown(const ReportRecord &r)
{
    // A Markdown table needs a heading row, so this one gets empty cells.
    std::string out = "## mandel-bench run\n\n| | |\n|---|---|\n";
    out += "| date | " + markdownCell(r.context.date) + " |\n";
    // Only one record goes in, so its value is the first.
    for (const ContextAspect &a : contextAspects({r}))
        out += "| " + a.name + " | " + markdownCell(a.values[0]) + " |\n";
    out += format("| chain floor | %.3f ns per loop pass in float, %.3f ns in double |\n", r.chain_float_ns,
                  r.chain_double_ns);
    if (!r.throughput_floor.vectors_of.empty())
        out += "| throughput floor | " + markdownCell(throughputFloorText(r.throughput_floor)) + " |\n";

    out += markdownTable(groupsTable(r.run_sets[0]));
    if (!r.kernels.empty())
        out += markdownTable(kernelsTable(r));
    if (!r.scalar.empty())
        out += "\n### " + markdownCell(scalarHeading(r) + " (" + scalarCheckText(r) + ")") + "\n\n" +
               markdownTable(scalarTable(r));
    if (!r.scaling.empty())
        out += markdownTable(scalingTable(r));
    return out;
}

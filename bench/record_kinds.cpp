#include "record_kinds.h"

#include "output/last_frame.h"
#include "report/report_html.h"
#include "report/report_markdown.h"
#include "report/report_text.h"

std::string RunKind::incomparable(const Record &a, const std::string &pathA, const Record &b,
                                  const std::string &pathB)
{
    if (sameWorkload(a.workload, b.workload))
        return "";
    return "'" + pathB + "' ran another workload (" + describeWorkload(b.workload) + ") than '" + pathA + "' (" +
           describeWorkload(a.workload) + "); only runs of one workload can be compared";
}

std::string RunKind::text(const Compared &comparison)
{
    return comparisonText(comparison);
}

std::string RunKind::markdown(const Compared &comparison)
{
    return comparisonMarkdown(comparison);
}

std::string RunKind::html(const Compared &comparison)
{
    return comparisonHtml(comparison, redrawLastFrame(comparison.records[0]));
}

std::string ScoreKind::incomparable(const Record &a, const std::string &pathA, const Record &b,
                                    const std::string &pathB)
{
    const std::string problem = scoresIncomparable(a, b);
    return problem.empty() ? "" : "'" + pathB + "' against '" + pathA + "': " + problem;
}

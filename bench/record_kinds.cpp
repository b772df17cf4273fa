/*
 * Supplies what the run and score kinds need beyond a forwarding call: the test whether two
 * records compare, and the run comparison's document. An empty string from the test means they do;
 * otherwise it is the message, with the second path first.
 */
#include "record_kinds.h"

#include "output/last_frame.h"
#include "report/comparison_document.h"

std::string RunKind::incomparable(const Record &a, const std::string &pathA, const Record &b,
                                  const std::string &pathB)
{
    if (sameWorkload(a.workload, b.workload))
        return "";
    return "'" + pathB + "' ran another workload (" + describeWorkload(b.workload) + ") than '" + pathA + "' (" +
           describeWorkload(a.workload) + "); only runs of one workload can be compared";
}

Document RunKind::document(const Compared &comparison, bool picture)
{
    // An empty vector stands for no picture, so the frame is redrawn only on request.
    return comparisonDocument(comparison, picture ? redrawLastFrame(comparison.records[0]) : std::vector<unsigned char>());
}

std::string ScoreKind::incomparable(const Record &a, const std::string &pathA, const Record &b,
                                    const std::string &pathB)
{
    const std::string problem = scoresIncomparable(a, b);
    return problem.empty() ? "" : "'" + pathB + "' against '" + pathA + "': " + problem;
}

#include "compare_command.h"

#include "options.h"
#include "output/outputs.h"
#include "record_kinds.h"
#include "report/escape.h"

#include <algorithm>
#include <string>
#include <vector>

// What is wrong may quote a record: escaped, as everything from a record
// that reaches the terminal is.
static int refuse(Outputs *outputs, const std::string &text, int status = EXIT_USAGE)
{
    abandonOutputs(outputs);
    std::fprintf(stderr, "%s: %s\n", programName, escapeTerminal(text).c_str());
    return status;
}

// The comparison every kind of record goes through: every file read as a
// record of `Kind` (one that is not is refused, saying which file is),
// each checked against the first, then put side by side and drawn.
template <class Kind>
static int compareFiles(const CompareOptions &options, Outputs *outputs, std::FILE *reportTo)
{
    const std::vector<std::string> &paths = options.paths;
    std::string anyOfKind;
    for (const std::string &path : paths)
        if (anyOfKind.empty() && Kind::key != nullptr && isFileOf<Kind>(path))
            anyOfKind = path;
    std::vector<typename Kind::Record> records;
    for (const std::string &path : paths) {
        if (Kind::key != nullptr && !isFileOf<Kind>(path)) {
            const std::string problem = reportFileProblem(path);
            if (!problem.empty())
                return refuse(outputs, problem);
            return refuse(outputs, "'" + path + "' is not " + Kind::fileOfOne + " and '" + anyOfKind + "' is: " +
                                       Kind::one + " compares only with " + Kind::many);
        }
        try {
            records.push_back(readRecordFile<Kind>(path));
        } catch (const ReportError &e) {
            return refuse(outputs, e.what(), e.status);
        }
    }
    for (size_t k = 1; k < records.size(); k++) {
        const std::string problem = Kind::incomparable(records[0], paths[0], records[k], paths[k]);
        if (!problem.empty())
            return refuse(outputs, problem);
    }
    const typename Kind::Compared comparison = Kind::compare(paths, records);
    const Document document = Kind::document(comparison, false);
    // The files first, as after a run; the HTML's picture only for HTML.
    const bool written =
        writeTextOutputs(outputs, "", outputs->markdown.file ? documentMarkdown(document) : "",
                         outputs->html.file ? documentHtml(Kind::document(comparison, true)) : "");
    std::fputs(documentText(document).c_str(), reportTo);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

// The kind of the files compare is given: the first kind, in this order,
// that any of them is (every other file must then be one too); a run's
// report otherwise, whose reader says what is wrong with a file.
int compareCommand(int argc, char **argv)
{
    CompareOptions options;
    const int status = parseCompareOptions(argc, argv, &options);
    if (status >= 0)
        return status;

    // Claimed before the records are read, so that a path that cannot be
    // written is reported at once, as a run does.
    Outputs outputs;
    if (!claimCompareOutputs(options, &outputs))
        return EXIT_USAGE;
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;
    auto any = [&](auto kind) {
        using Kind = decltype(kind);
        return std::any_of(options.paths.begin(), options.paths.end(), isFileOf<Kind>);
    };
    if (any(ScoreKind()))
        return compareFiles<ScoreKind>(options, &outputs, reportTo);
    if (any(DeepTourKind()))
        return compareFiles<DeepTourKind>(options, &outputs, reportTo);
    return compareFiles<RunKind>(options, &outputs, reportTo);
}


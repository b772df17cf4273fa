#include "score_command.h"

#include "options.h"
#include "output/outputs.h"
#include "report/escape.h"
#include "run/progress.h"
#include "score/score_compare.h"
#include "score/score_report.h"
#include "score/score_run.h"

#include <string>
#include <vector>

int scoreCommand(int argc, char **argv)
{
    ScoreOptions options;
    const int status = parseScoreOptions(argc, argv, &options);
    if (status >= 0)
        return status;
    Outputs outputs;
    if (!claimScoreOutputs(options, &outputs))
        return EXIT_USAGE;
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;

    ScoreRecord score;
    {
        Progress progress(progressWanted(options.quiet));
        score = runScore(options.quick, &progress);
    }
    // The files first, as after a run.
    const bool written = writeTextOutputs(&outputs, scoreToJson(score).dump(2) + "\n", scoreMarkdown(score),
                                          scoreHtml(score));
    std::fputs(scoreText(score).c_str(), reportTo);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

bool anyScoreFile(const CompareOptions &options)
{
    for (const std::string &path : options.paths)
        if (isScoreFile(path))
            return true;
    return false;
}

static int refuse(Outputs *outputs, const std::string &text, int status = EXIT_USAGE)
{
    abandonOutputs(outputs);
    std::fprintf(stderr, "mandel-bench compare: %s\n", escapeTerminal(text).c_str());
    return status;
}

int compareScoreFiles(const CompareOptions &options, Outputs *outputs, std::FILE *reportTo)
{
    std::vector<ScoreRecord> scores;
    std::string aScore;
    for (const std::string &path : options.paths)
        if (aScore.empty() && isScoreFile(path))
            aScore = path;
    for (const std::string &path : options.paths) {
        if (!isScoreFile(path)) {
            const std::string problem = reportFileProblem(path);
            if (!problem.empty())
                return refuse(outputs, problem);
            return refuse(outputs, "'" + path + "' is not a score and '" + aScore +
                                       "' is: a score compares only with scores");
        }
        try {
            scores.push_back(readScore(path));
        } catch (const ReportError &e) {
            return refuse(outputs, e.what(), e.status);
        }
    }
    for (size_t k = 1; k < scores.size(); k++) {
        const std::string problem = scoresIncomparable(scores[0], scores[k]);
        if (!problem.empty())
            return refuse(outputs, "'" + options.paths[k] + "' against '" + options.paths[0] + "': " + problem);
    }
    const ScoreComparison comparison = compareScores(options.paths, scores);
    const bool written = writeTextOutputs(outputs, "", scoreComparisonMarkdown(comparison),
                                          scoreComparisonHtml(comparison));
    std::fputs(scoreComparisonText(comparison).c_str(), reportTo);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

/*
 * Runs the scoring suite from parsed options to exit status. Outputs are claimed before the
 * workloads run, so one that cannot be claimed ends the command before runScore starts.
 */
#include "score_command.h"

#include "options.h"
#include "output/outputs.h"
#include "record_kinds.h"
#include "run/progress.h"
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
    // When a report itself goes to standard output, the plain text moves to standard error so that
    // the two do not mix.
    std::FILE *reportTo = writesStandardOutput(&outputs) ? stderr : stdout;

    ScoreRecord score;
    {
        Progress progress(progressWanted(options.quiet));
        score = runScore(options.quick, &progress);
    }
    // The files first, as after a run.
    const bool written = writeTextOutputs(&outputs, recordFileText<ScoreKind>(score), scoreMarkdown(score),
                                          scoreHtml(score));
    std::fputs(scoreText(score).c_str(), reportTo);
    std::fflush(reportTo);
    return written ? 0 : 1;
}

// Scores side by side: each against the first, the two scores and every
// workload on each team, B's frames/s as a ratio to A's with a range over
// the counted runs and a verdict, as compare gives them for runs.
#pragma once

#include "score/score_record.h"

#include "compare/comparison.h"
#include "report/document.h"

#include <string>
#include <vector>

struct ScorePairing {
    size_t other = 0; // index of the score
    struct TeamRow {
        std::string team;
        double scoreA = 0, scoreB = 0, ratio = 0;
        bool noisyA = false, noisyB = false;
    };
    std::vector<TeamRow> teams;
    std::vector<ComparedRow> workloads; // group: the workload; kernel: the team
    std::string frames; // whether the two drew the same pictures, in words
};

// Its aspects are the machine and the build.
struct ScoreComparison : SideBySide<ScoreRecord, ScorePairing> {};

// Why two scores cannot be compared ("" when they can): another suite or
// version, or a quick run against a full one.
std::string scoresIncomparable(const ScoreRecord &a, const ScoreRecord &b);

ScoreComparison compareScores(const std::vector<std::string> &paths, const std::vector<ScoreRecord> &scores);

// The comparison as a document (report/document.h): the files with their
// suites, the context, and for each pairing the scores, the workloads and
// the summary.
Document scoreComparisonDocument(const ScoreComparison &comparison);

// The report of a score run: the two scores first, NOISY where it applies,
// then every workload's frames/s against the reference machine's, then the
// machine and the build. On the terminal, as Markdown and as an HTML page,
// all three drawn from the record alone.
#pragma once

#include "score/score_record.h"

#include "report/table.h"

#include <string>

std::string scoreText(const ScoreRecord &score);
std::string scoreMarkdown(const ScoreRecord &score);
std::string scoreHtml(const ScoreRecord &score);

// "1012", or "1012 NOISY (tour-float, deep-960)".
std::string teamScoreText(const TeamScoreRecord &score);

// Why a workload is noisy: "", "did not settle", "other work 2.3 CPUs", or both.
std::string noiseText(const ScoreWorkloadRecord &workload);

// The rule in words, for below the tables.
extern const char *const NOISE_RULE;

// The suite as a run names it: "mandel score 1", "mandel score 1, quick".
std::string suiteText(const ScoreRecord &score);

// A table of `id` with these columns (left-aligned where `left` says) and
// rows, each column as wide as its widest cell in the terminal.
Table scoreTable(const std::string &id, const std::vector<std::string> &titles, const std::vector<bool> &left,
                 const std::vector<std::vector<std::string>> &rows);

// A page around the body, with the style the score's pages share.
std::string scorePage(const std::string &title, const std::string &body);

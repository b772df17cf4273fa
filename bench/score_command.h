// mandel-bench score: the fixed suite, its two scores and its reports; and
// compare of score files, which compare_command hands over.
#pragma once

#include <cstdio>

struct CompareOptions;
struct Outputs;

// argv[0] is "score". Returns the exit status: 0 done, 1 a file that could
// not be written, 2 bad arguments or an output that cannot be claimed.
int scoreCommand(int argc, char **argv);

// Whether any of compare's files is a score: then all must be, and
// compareScoreFiles compares them.
bool anyScoreFile(const CompareOptions &options);

// Compares the score files of `options` into the claimed outputs and
// `reportTo`; 2 with one line when one is not a score or two cannot be
// compared.
int compareScoreFiles(const CompareOptions &options, Outputs *outputs, std::FILE *reportTo);

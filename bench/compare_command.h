// mandel-bench compare A.json B.json [C.json ...]: reports written with
// --json side by side, on standard output (standard error when an output
// file is standard output) and optionally as Markdown and HTML.
#pragma once

#include "compare/comparison.h"

#include <cstdio>

// argv[0] is "compare". Returns the exit status: 0 when compared, 2 for bad
// arguments, a file that is not a report, or reports of different
// workloads (one line on standard error says which).
int compareCommand(int argc, char **argv);

void printComparison(std::FILE *out, const Comparison &comparison);

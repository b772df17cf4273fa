// mandel-bench --tour deep: the deep engine's tour (run/deep_tour_run.h)
// with its record and reports; and compare of deep tours' reports, which
// compare_command hands over.
#pragma once

#include <cstdio>

struct BenchOptions;
struct CompareOptions;
struct Outputs;

// Runs the deep tour and writes its report, and its JSON, Markdown and
// HTML when asked. Returns the exit status: 0, or 1 when --check finds a
// frame below its bound or a file cannot be written.
int runDeepTour(const BenchOptions &options, Outputs *outputs, std::FILE *reportTo);

// Whether any of compare's files is a deep tour's report: then all must
// be, and compareDeepTourFiles compares them.
bool anyDeepTourFile(const CompareOptions &options);

// Compares the deep tours of `options` into the claimed outputs and
// `reportTo`; 2 with one line when one is not a deep tour or cannot be
// read.
int compareDeepTourFiles(const CompareOptions &options, Outputs *outputs, std::FILE *reportTo);

// mandel-bench --tour deep: the deep engine's tour (run/deep_tour_run.h)
// with its record and reports.
#pragma once

#include <cstdio>

struct BenchOptions;
struct Outputs;

// Runs the deep tour and writes its report, and its JSON, Markdown and
// HTML when asked. Returns the exit status: 0, or 1 when --check finds a
// frame below its bound or a file cannot be written.
int runDeepTour(const BenchOptions &options, Outputs *outputs, std::FILE *reportTo);

// mandel-bench --at: explore mode's view as a workload, drawn with the
// viewer's own frame path (grid, engine choice, kernels, team), timed frame
// by frame; its last frame as PGM counts or as the PNG the viewer saves,
// and its report as JSON, Markdown and HTML.
#pragma once

#include <cstdio>

struct BenchOptions;
struct Outputs;

// Runs the view of options.at; the outputs are claimed. Returns the exit
// status: 0, or 1 when the kernels disagree or a file cannot be written.
int runAtView(const BenchOptions &options, Outputs *outputs, std::FILE *reportTo);

// The report of a run, on standard output (or standard error when an
// output file is standard output): the context before the run, the figures
// after it, headed by what the timed runs met, the other work and the team.
// The figures table fits 100 columns unless `wide` asks for all.
#pragma once

#include "record/figures.h"
#include "record/report_schema.h"

#include <cstdio>

void printContext(std::FILE *out, const Report &report, int threads);
void printFigures(std::FILE *out, const ReportRecord &report, bool wide);


// The report of a run, and a comparison, as Markdown for pasting into an
// issue or a wiki: the same tables as on the terminal, every column.
#pragma once

#include "compare/comparison.h"
#include "record/report_schema.h"

#include <string>

std::string runMarkdown(const ReportRecord &report);
std::string comparisonMarkdown(const Comparison &comparison);

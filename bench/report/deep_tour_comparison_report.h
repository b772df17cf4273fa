// Deep tours side by side (mandel-bench compare of deep tours' reports): on
// the terminal, as Markdown and as an HTML page, drawn from the comparison.
#pragma once

#include "compare/deep_tour_comparison.h"
#include "report/table.h"

#include <string>

// A pairing's stops and whole tour: width, budget, each side's frames/s,
// B / A with its verdict, each side's work ratio and B's over A's.
Table deepPairingTable(const DeepTourComparison &comparison, const DeepTourPairing &pairing);

std::string deepTourComparisonText(const DeepTourComparison &comparison);
std::string deepTourComparisonMarkdown(const DeepTourComparison &comparison);
std::string deepTourComparisonHtml(const DeepTourComparison &comparison);

// Deep tours side by side (mandel-bench compare of deep tours' reports),
// drawn from the comparison.
#pragma once

#include "compare/deep_tour_comparison.h"
#include "report/document.h"
#include "report/table.h"

#include <string>

// A pairing's stops and whole tour: width, budget, each side's frames/s,
// B / A with its verdict, each side's work ratio and B's over A's.
Table deepPairingTable(const DeepTourComparison &comparison, const DeepTourPairing &pairing);

// The comparison as a document (report/document.h): the files, the
// context, each pairing's table and summary.
Document deepTourComparisonDocument(const DeepTourComparison &comparison);

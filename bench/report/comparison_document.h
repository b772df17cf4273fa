// A comparison of runs as a document (report/document.h): the files with
// their runs, what differs in the context, each pairing's table of shared
// rows with its frames' verdict and summary, the notes on the load and the
// repeats, and, in HTML, the plots and the first report's last frame.
#pragma once

#include "compare/comparison.h"
#include "report/document.h"

#include <vector>

// `png` is the first report's last frame, drawn again (left out when empty).
Document comparisonDocument(const Comparison &comparison, const std::vector<unsigned char> &png);

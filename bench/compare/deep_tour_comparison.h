// Deep tours side by side: each against the first, stop by stop (matched
// by width and budget, never by position) and for the whole tour; B's
// frames/s as a ratio to A's with the verdict compare gives runs (a stop
// has one run a side, so its range is the ratio itself), and each side's
// work ratio (work per second over its own brute-force rate) with B's
// over A's.
#pragma once

#include "compare/comparison.h"
#include "record/deep_tour_record.h"

#include <string>
#include <vector>

struct DeepStopPair {
    std::string width; // "all" for the whole tour
    int budget = 0;    // 0 for the whole tour
    ComparedRow frames; // frames/s, B against A
    double workRatioA = 0, workRatioB = 0;
    double workRatioRatio = 0; // B's / A's
};

struct DeepTourPairing {
    size_t other = 0; // index of the tour
    std::vector<DeepStopPair> rows; // the stops both drew, in A's order, then the whole tour
};

struct DeepTourComparison : SideBySide<DeepTourRecord, DeepTourPairing> {};

// The machine, the build, the image, the team, the kernels, the frames a
// stop, the check and the load of each tour, aspect by aspect.
std::vector<ContextAspect> deepTourAspects(const std::vector<DeepTourRecord> &tours);

DeepTourComparison compareDeepTours(const std::vector<std::string> &paths, const std::vector<DeepTourRecord> &tours);

// The whole tour's line for a pairing: "B drew the deep tour 1.25 times as
// fast as A; work per second over its own brute-force rate: 1.10 times A's".
std::string deepTourSummary(const DeepTourComparison &comparison, const DeepTourPairing &pairing);

// The report of a deep tour, drawn from its record alone: the terminal's
// table of the stops with the whole tour's line and the check's, and the
// same as Markdown and as an HTML page with the context and a plot of the
// work ratio and the frames/s against the depth.
#pragma once

#include "record/deep_tour_record.h"
#include "report/table.h"

#include <string>

// The stops: width, budget, frames/s, reference orbits (the terminal shows
// them only with --wide) and their seconds, the share skipped, work per
// second and its ratio to the brute-force rate.
Table deepStopsTable(const DeepTourRecord &tour);

// What follows the table in the terminal: the whole tour's line, and the
// check's with --check.
std::string deepTourText(const DeepTourRecord &tour, bool wide = false);
std::string deepTourMarkdown(const DeepTourRecord &tour);
std::string deepTourHtml(const DeepTourRecord &tour);

// The whole tour in words: "37.58 frames/s; 3 reference orbits, 0.055 s;
// 98.8 % of the iterations skipped; work 1.572e+08 iterations/s, 1.5 x the
// avx2 double kernel's 1.033e+08 a second on a shallow view".
std::string wholeTourText(const DeepTourRecord &tour);

// The check in words: "13 deep frames, 9984 pixels against the direct
// render: 100.00 % exact (worst frame 100.00 %), largest difference 0".
std::string deepCheckText(const DeepCheckRecord &check);

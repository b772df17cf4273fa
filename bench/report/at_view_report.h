// The report of an --at view as Markdown and as an HTML page, drawn from
// its record: the view and the context, each kernel's frames/s over its
// runs, the last deep frame's reference orbit and skip steps, and the
// check with --check.
#pragma once

#include "record/at_view_record.h"
#include "report/table.h"

#include <string>
#include <vector>

// Each kernel's frames/s: the median run's, the slowest and the fastest.
Table atKernelsTable(const AtViewRecord &view);

// "reference orbit 0.012 s; 93.2 % of the iterations skipped, 41.20
// perturbed steps and 0.05 restarts a pixel", as the terminal's "deep:" line.
std::string atDeepText(const AtDeepRecord &deep);

std::string atViewMarkdown(const AtViewRecord &view);
// `png` is the last frame as the viewer saves it (left out when empty).
std::string atViewHtml(const AtViewRecord &view, const std::vector<unsigned char> &png);

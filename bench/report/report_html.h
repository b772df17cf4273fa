// The report of a run as one self-contained HTML page, and the parts of a
// comparison's page that only HTML draws:
// the context, the figures tables and plots drawn as inline SVG, the last
// frame as an inline PNG. No script, nothing fetched from anywhere.
#pragma once

#include "compare/comparison.h"
#include "record/report_schema.h"

#include <string>
#include <vector>

// `png` is the last frame in the viewer's palette (left out when empty).
std::string runHtml(const ReportRecord &report, const std::vector<unsigned char> &png);
// The HTML alone has of a comparison of runs: the plot of a pairing's
// ratios, the frame times of every report, and the first report's last
// frame, `png`, drawn again (left out when empty).
std::string comparisonRatioPlot(const Comparison &comparison, const Pairing &pairing);
std::string comparisonFrameTimes(const Comparison &comparison);
std::string comparisonImage(const Comparison &comparison, const std::vector<unsigned char> &png);

// A page of the reports' style around `body` (HTML, escaped as it was
// built), headed by `title` (text, escaped here).
std::string htmlPage(const std::string &title, const std::string &body);

// One report's context as its page shows it: the aspects, then the
// name and value pairs of `extra` (its texts escaped here).
std::string htmlContextTable(const std::vector<ContextAspect> &aspects, const std::vector<std::string> &extra);
// The context of records side by side, a column each, the rows that differ
// shaded.
std::string htmlContextTable(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects,
                             const std::vector<std::string> &extra);

// RFC 4648 base64, for the data URI of the image.
std::string base64(const std::vector<unsigned char> &bytes);

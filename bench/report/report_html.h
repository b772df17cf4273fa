// The report of a run, or a comparison, as one self-contained HTML page:
// the context, the figures tables and plots drawn as inline SVG, the last
// frame as an inline PNG. No script, nothing fetched from anywhere.
#pragma once

#include "compare/comparison.h"
#include "record/report_schema.h"

#include <string>
#include <vector>

// `png` is the last frame in the viewer's palette (left out when empty).
std::string runHtml(const ReportRecord &report, const std::vector<unsigned char> &png);
// `png` is the first report's last frame, drawn again (left out when empty).
std::string comparisonHtml(const Comparison &comparison, const std::vector<unsigned char> &png);

// A page of the reports' style around `body` (HTML, escaped as it was
// built), headed by `title` (text, escaped here).
std::string htmlPage(const std::string &title, const std::string &body);

// One report's context as its page shows it: the aspects, then the
// name and value pairs of `extra` (its texts escaped here).
std::string htmlContextTable(const std::vector<ContextAspect> &aspects, const std::vector<std::string> &extra);

// RFC 4648 base64, for the data URI of the image.
std::string base64(const std::vector<unsigned char> &bytes);

// A small SVG writer for the plots of the HTML report: a frame with
// labelled axes and ticks, data drawn as lines, points, bars, intervals and
// shaded bands. Every data series is one element with a data-points
// attribute giving how many values it draws, so that a test can read the
// page back and check the plots against the figures.
#pragma once

#include "report/escape.h" // escapeHtml(), for the text of a plot

#include <string>
#include <vector>

struct PlotAxis {
    double lo = 0, hi = 1;
    bool log = false;                 // base 10; lo and hi must be positive
    std::string label;                // what the axis shows, with its unit
    std::vector<std::string> categories; // when set, the axis has one slot per category, 0, 1, ...
};

struct SvgPlot {
    std::string id, title;
    int width = 760, height = 320;
    PlotAxis x, y, y2;
    bool rightAxis = false; // y2 is drawn on the right
    std::string body;       // the data, drawn before the axes are
    std::vector<std::pair<std::string, std::string>> legend; // name, css class
};

SvgPlot makePlot(const std::string &id, const std::string &title, const PlotAxis &x, const PlotAxis &y);

// A line through the points (xs[k], ys[k]), against y2 when `right`.
void plotLine(SvgPlot *plot, const std::vector<double> &xs, const std::vector<double> &ys, const std::string &cssClass,
              const std::string &name, bool right = false);

// Dots at the points (no legend entry when `name` is empty).
void plotPoints(SvgPlot *plot, const std::vector<double> &xs, const std::vector<double> &ys,
                const std::string &cssClass, const std::string &name);

// Bars from y = 0 (or the axis' lower end) to heights[k], each from lefts[k]
// to rights[k] on the x axis; counts[k] goes into the bar's data-count.
void plotBars(SvgPlot *plot, const std::vector<double> &lefts, const std::vector<double> &rights,
              const std::vector<double> &heights, const std::vector<long long> &counts, const std::string &cssClass,
              const std::string &name);

// A dot at (values[k], k) with a whisker from lows[k] to highs[k]: the y
// axis holds categories.
void plotIntervals(SvgPlot *plot, const std::vector<double> &values, const std::vector<double> &lows,
                   const std::vector<double> &highs, const std::string &cssClass, const std::string &name);

// A shaded stretch of the x axis, and a vertical line.
void plotBand(SvgPlot *plot, double x0, double x1, const std::string &cssClass, const std::string &label);
void plotVerticalLine(SvgPlot *plot, double x, const std::string &cssClass);

// The finished <svg> element.
std::string finishPlot(const SvgPlot &plot);

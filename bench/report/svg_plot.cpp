/*
 * Draws plots as SVG text. A plot starts as a description of its axes; each drawing call turns
 * data into pixel positions at once and appends elements to the body, and most also add a legend
 * entry; the last step puts the grid, axes, legend and caption around that body. Since positions
 * are fixed when something is added, the size, the axes and the right axis must be settled before
 * the first drawing call. A later change would move the axes but not the data.
 */
#include "report/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Margins in pixels. A right axis needs the wider one for its tick labels and its turned label,
// and the legend sits within the top one.
constexpr int RIGHT_PLAIN = 24, RIGHT_AXIS = 72, TOP = 34, BOTTOM = 52;

// Room on the left for the tick labels: category names can be long.
int leftMargin(const SvgPlot &p)
{
    size_t longest = 0;
    for (const std::string &c : p.y.categories)
        longest = std::max(longest, c.size());
    // The width of the text is estimated at 7 pixels a byte plus 20 for the rest: a category of 20
    // bytes gives 160. Up to 7 bytes the usual 72 is enough. Characters of several bytes only make
    // the margin wider than needed.
    return std::max(72, static_cast<int>(7 * longest) + 20);
}

int rightMargin(const SvgPlot &p)
{
    return p.rightAxis ? RIGHT_AXIS : RIGHT_PLAIN;
}

// Where a value lies along its axis, 0 at lo and 1 at hi. Nothing is clamped, so a value outside
// the range is drawn outside the plot.
double fraction(const PlotAxis &a, double v)
{
    // On a logarithmic axis from 0.1 to 10 the value 1 lies at 0.5. The value and both ends must
    // be above zero, and the ends must differ.
    if (a.log)
        return (std::log10(v) - std::log10(a.lo)) / (std::log10(a.hi) - std::log10(a.lo));
    return a.hi != a.lo ? (v - a.lo) / (a.hi - a.lo) : 0.5; // hi < lo runs the axis the other way
}

double px(const SvgPlot &p, double x)
{
    // In a plot 1000 wide with margins of 72 and 24, the middle of the axis lands at 72 + 0.5 *
    // 904 = 524.
    return leftMargin(p) + fraction(p.x, x) * (p.width - leftMargin(p) - rightMargin(p));
}

double py(const SvgPlot &p, const PlotAxis &axis, double y)
{
    const double h = p.height - TOP - BOTTOM;
    // SVG counts y downwards, so the fraction is taken off the bottom edge: lo is at the bottom
    // and hi at TOP. The axis is a parameter because a line may belong to the left or the right
    // one.
    return TOP + h - fraction(axis, y) * h;
}

std::string number(double v)
{
    char text[32];
    // A tenth of a pixel is fine enough for drawing and keeps long point lists short.
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string tickText(double v)
{
    char text[32];
    // Adding up steps can leave a tiny remainder where zero is meant, which %g would print as
    // something like 1e-17.
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

// Round values between lo and hi: 1, 2 or 5 times a power of ten apart,
// or the powers of ten (with 2 and 5 between when there are few).
std::vector<double> ticks(const PlotAxis &a)
{
    std::vector<double> out;
    if (!a.categories.empty()) {
        // The tick value of a category is also its index, and the axis functions use it to look up
        // the name.
        for (size_t k = 0; k < a.categories.size(); k++)
            out.push_back(static_cast<double>(k));
        return out;
    }
    if (a.log) {
        // Under two decades the powers of ten alone would be too few. From 0.4 to 3 this gives
        // 0.5, 1 and 2 instead of just 1.
        const bool fine = std::log10(a.hi / a.lo) < 2;
        // Starts at the power of ten at or below lo, so that its multiples by 2 and 5 are tried
        // too. The small tolerances keep a tick that rounding has pushed just past an end.
        for (double d = std::pow(10.0, std::floor(std::log10(a.lo))); d <= a.hi * 1.0001 && out.size() < 40; d *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if ((m == 1.0 || fine) && d * m >= a.lo * 0.9999 && d * m <= a.hi * 1.0001)
                    out.push_back(d * m);
        return out;
    }
    const double range = a.hi - a.lo;
    // An axis without length gets one tick; so does one that runs backwards without categories.
    if (!(range > 0))
        return {a.lo};
    // Aims at about five steps and rounds their size. A range of 105 gives raw 21 and power 10,
    // hence a ratio of 2.1 and a step of 20: from 0, the ticks are 0, 20, 40, 60, 80 and 100.
    const double raw = range / 5, power = std::pow(10.0, std::floor(std::log10(raw)));
    const double step = raw / power < 1.5 ? power : raw / power < 3.5 ? 2 * power : raw / power < 7.5 ? 5 * power : 10 * power;
    // At most a dozen: a step below the precision of lo would never get anywhere.
    for (double v = std::ceil(a.lo / step - 1e-9) * step; v <= a.hi + step * 1e-9 && out.size() < 12; v += step)
        out.push_back(v);
    return out;
}

std::string pointList(const SvgPlot &p, const PlotAxis &axis, const std::vector<double> &xs, const std::vector<double> &ys)
{
    std::string points;
    // Stops at the shorter list, which matches the point count that plotLine writes beside it.
    for (size_t k = 0; k < xs.size() && k < ys.size(); k++)
        points += (k ? " " : "") + number(px(p, xs[k])) + "," + number(py(p, axis, ys[k]));
    return points;
}

std::string horizontalAxis(const SvgPlot &p)
{
    const double y = p.height - BOTTOM;
    std::string out = "<g class=\"axis\"><line x1=\"" + number(leftMargin(p)) + "\" y1=\"" + number(y) + "\" x2=\"" +
                      number(p.width - rightMargin(p)) + "\" y2=\"" + number(y) + "\"/>";
    for (double t : ticks(p.x)) {
        const std::string x = number(px(p, t));
        // The cast loses nothing: with categories the ticks are whole indexes.
        const std::string text = p.x.categories.empty() ? tickText(t) : p.x.categories[static_cast<size_t>(t)];
        out += "<line x1=\"" + x + "\" y1=\"" + number(y) + "\" x2=\"" + x + "\" y2=\"" + number(y + 5) + "\"/>";
        out += "<text x=\"" + x + "\" y=\"" + number(y + 18) + "\" text-anchor=\"middle\">" + escapeHtml(text) + "</text>";
    }
    out += "<text class=\"label\" x=\"" + number((leftMargin(p) + p.width - rightMargin(p)) / 2.0) + "\" y=\"" +
           number(p.height - 10) + "\" text-anchor=\"middle\">" + escapeHtml(p.x.label) + "</text></g>";
    return out;
}

std::string verticalAxis(const SvgPlot &p, const PlotAxis &axis, bool right)
{
    const double x = right ? p.width - rightMargin(p) : leftMargin(p);
    // Turns the tick marks and their labels outwards, to the left of the left axis and to the
    // right of the right one.
    const double dir = right ? 1 : -1;
    std::string out = "<g class=\"axis\"><line x1=\"" + number(x) + "\" y1=\"" + number(TOP) + "\" x2=\"" +
                      number(x) + "\" y2=\"" + number(p.height - BOTTOM) + "\"/>";
    for (double t : ticks(axis)) {
        const std::string y = number(py(p, axis, t));
        const std::string text = axis.categories.empty() ? tickText(t) : axis.categories[static_cast<size_t>(t)];
        out += "<line x1=\"" + number(x) + "\" y1=\"" + y + "\" x2=\"" + number(x + 5 * dir) + "\" y2=\"" + y + "\"/>";
        // Text is placed by its baseline, so 4 pixels down centres the figures on their tick.
        out += "<text x=\"" + number(x + 8 * dir) + "\" y=\"" + number(py(p, axis, t) + 4) + "\" text-anchor=\"" +
               (right ? "start" : "end") + "\">" + escapeHtml(text) + "</text>";
    }
    // The label is turned about its own position, which is why lx and ly appear again inside the
    // rotation.
    const double lx = right ? p.width - 14 : 16, ly = (TOP + p.height - BOTTOM) / 2.0;
    out += "<text class=\"label\" x=\"" + number(lx) + "\" y=\"" + number(ly) + "\" text-anchor=\"middle\" transform=\"rotate(" +
           (right ? "90 " : "-90 ") + number(lx) + " " + number(ly) + ")\">" + escapeHtml(axis.label) + "</text></g>";
    return out;
}

// Lines across the plot at the ticks of the left axis, drawn beneath the data.
std::string grid(const SvgPlot &p)
{
    std::string out = "<g class=\"grid\">";
    // Categories get no lines. The right axis has none either, as its ticks would seldom fall on
    // those of the left.
    if (p.y.categories.empty())
        for (double t : ticks(p.y)) {
            const std::string y = number(py(p, p.y, t));
            out += "<line x1=\"" + number(leftMargin(p)) + "\" y1=\"" + y + "\" x2=\"" + number(p.width - rightMargin(p)) +
                   "\" y2=\"" + y + "\"/>";
        }
    return out + "</g>";
}

std::string legend(const SvgPlot &p)
{
    std::string out = "<g class=\"legend\">";
    double x = leftMargin(p) + 8;
    for (const auto &[name, cssClass] : p.legend) {
        out += "<rect class=\"" + cssClass + "\" x=\"" + number(x) + "\" y=\"" + number(TOP - 20) +
               "\" width=\"12\" height=\"10\"/>";
        out += "<text x=\"" + number(x + 16) + "\" y=\"" + number(TOP - 11) + "\">" + escapeHtml(name) + "</text>";
        // The next entry starts after the box, the gaps and an estimated 7 pixels a byte of name:
        // "double frames" takes 28 + 91 = 119. Entries do not wrap onto a second line.
        x += 28 + 7.0 * name.size();
    }
    return out + "</g>";
}

std::string seriesStart(const char *element, const std::string &cssClass, const std::string &name, size_t points)
{
    // The tag is left open, so that the caller can add attributes of its own before closing it.
    // The name is escaped here, the class is not.
    return std::string("<") + element + " class=\"series " + cssClass + "\" data-name=\"" + escapeHtml(name) +
           "\" data-points=\"" + std::to_string(points) + "\"";
}

} // namespace

SvgPlot makePlot(const std::string &id, const std::string &title, const PlotAxis &x, const PlotAxis &y)
{
    // Only what is passed in is set; the size and the right axis keep the defaults of SvgPlot
    // until the caller changes them.
    SvgPlot p;
    p.id = id;
    p.title = title;
    p.x = x;
    p.y = y;
    return p;
}

void plotLine(SvgPlot *p, const std::vector<double> &xs, const std::vector<double> &ys, const std::string &cssClass,
              const std::string &name, bool right)
{
    // `right` selects the axis the values are measured on, and that axis must already be filled
    // in.
    p->body += seriesStart("polyline", cssClass, name, std::min(xs.size(), ys.size())) + " points=\"" +
               pointList(*p, right ? p->y2 : p->y, xs, ys) + "\"/>";
    p->legend.emplace_back(name, cssClass);
}

void plotPoints(SvgPlot *p, const std::vector<double> &xs, const std::vector<double> &ys, const std::string &cssClass,
                const std::string &name)
{
    const size_t n = std::min(xs.size(), ys.size());
    p->body += seriesStart("g", cssClass, name, n) + ">";
    for (size_t k = 0; k < n; k++)
        p->body += "<circle cx=\"" + number(px(*p, xs[k])) + "\" cy=\"" + number(py(*p, p->y, ys[k])) + "\" r=\"4\"/>";
    p->body += "</g>";
    // Points that only mark an existing line pass an empty name and get no legend entry.
    if (!name.empty())
        p->legend.emplace_back(name, cssClass);
}

void plotBars(SvgPlot *p, const std::vector<double> &lefts, const std::vector<double> &rights,
              const std::vector<double> &heights, const std::vector<long long> &counts, const std::string &cssClass,
              const std::string &name)
{
    // The heights decide how many bars there are, so lefts and rights must be at least as long.
    // Counts may be shorter; a missing one is written as 0.
    const size_t n = heights.size();
    p->body += seriesStart("g", cssClass, name, n) + ">";
    // Bars stand on zero, or on the low end when the axis starts above zero. A logarithmic axis
    // has no zero, so there they stand on its low end.
    const double base = py(*p, p->y, p->y.log ? p->y.lo : std::max(p->y.lo, 0.0));
    for (size_t k = 0; k < n; k++) {
        const double x0 = px(*p, lefts[k]), x1 = px(*p, rights[k]), top = py(*p, p->y, heights[k]);
        // A rectangle cannot have a negative height, so it starts at the upper of the two edges
        // and a negative value hangs below the base. The least width keeps very narrow bars
        // visible.
        p->body += "<rect x=\"" + number(x0) + "\" y=\"" + number(std::min(top, base)) + "\" width=\"" +
                   number(std::max(0.5, x1 - x0)) + "\" height=\"" + number(std::fabs(base - top)) +
                   "\" data-count=\"" + std::to_string(k < counts.size() ? counts[k] : 0) + "\"/>";
    }
    p->body += "</g>";
    p->legend.emplace_back(name, cssClass);
}

void plotIntervals(SvgPlot *p, const std::vector<double> &values, const std::vector<double> &lows,
                   const std::vector<double> &highs, const std::string &cssClass, const std::string &name)
{
    p->body += seriesStart("g", cssClass, name, values.size()) + ">";
    for (size_t k = 0; k < values.size(); k++) {
        // Interval k is drawn at height k, so the y axis needs its rows at 0, 1, 2 and so on. Lows
        // and highs must be as long as values.
        const std::string y = number(py(*p, p->y, static_cast<double>(k)));
        p->body += "<line x1=\"" + number(px(*p, lows[k])) + "\" y1=\"" + y + "\" x2=\"" + number(px(*p, highs[k])) +
                   "\" y2=\"" + y + "\"/><circle cx=\"" + number(px(*p, values[k])) + "\" cy=\"" + y + "\" r=\"4\"/>";
    }
    p->body += "</g>";
    p->legend.emplace_back(name, cssClass);
}

void plotBand(SvgPlot *p, double x0, double x1, const std::string &cssClass, const std::string &label)
{
    const double left = px(*p, x0), right = px(*p, x1);
    // At least one pixel wide, so that a short stretch in a long workload still shows. The label
    // goes into a title element, which browsers show as a tooltip, and not into the legend.
    p->body += "<rect class=\"band " + cssClass + "\" x=\"" + number(left) + "\" y=\"" + number(TOP) + "\" width=\"" +
               number(std::max(1.0, right - left)) + "\" height=\"" + number(p->height - TOP - BOTTOM) + "\"><title>" +
               escapeHtml(label) + "</title></rect>";
}

void plotVerticalLine(SvgPlot *p, double x, const std::string &cssClass)
{
    // x is in units of the axis, not pixels, and is formatted once because both ends of the line
    // share it.
    const std::string at = number(px(*p, x));
    p->body += "<line class=\"" + cssClass + "\" x1=\"" + at + "\" y1=\"" + number(TOP) + "\" x2=\"" + at + "\" y2=\"" +
               number(p->height - BOTTOM) + "\"/>";
}

std::string finishPlot(const SvgPlot &p)
{
    std::string out = "<figure><svg class=\"plot\" id=\"" + escapeHtml(p.id) + "\" width=\"" +
                      std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\" viewBox=\"0 0 " +
                      std::to_string(p.width) + " " + std::to_string(p.height) + "\" role=\"img\" aria-label=\"" +
                      escapeHtml(p.title) + "\">";
    // SVG paints in document order: the grid lies beneath the data, the axes and the legend on
    // top. The body goes in unescaped, since its texts were escaped as they were added.
    out += grid(p) + p.body + horizontalAxis(p) + verticalAxis(p, p.y, false);
    if (p.rightAxis)
        out += verticalAxis(p, p.y2, true);
    out += legend(p) + "</svg><figcaption>" + escapeHtml(p.title) + "</figcaption></figure>\n";
    return out;
}

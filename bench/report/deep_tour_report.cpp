/*
 * Draws one deep tour's record as terminal text, Markdown and an HTML page. All three take their
 * rows from deepStopsTable, which walks STOP_COLUMNS, and their closing sentences from
 * wholeTourText and deepCheckText, so the figures agree between formats. Those two return raw
 * text; each drawer escapes what may quote the record for its own format. The HTML page alone adds
 * the plot, which places each stop by the logarithm of its width.
 */
#include "report/deep_tour_report.h"

#include "compare/deep_tour_comparison.h"
#include "report/escape.h"
#include "report/report_html.h"
#include "report/svg_plot.h"
#include "text.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

TableColumn column(const char *title, int width, Align align = ALIGN_RIGHT, bool wideOnly = false)
{
    TableColumn c;
    c.title = title;
    c.width = width;
    c.align = align;
    c.wideOnly = wideOnly;
    c.gap = align == ALIGN_LEFT ? 0 : 1;
    return c;
}

// The terminal's widths are those its table has always had: people and
// tests read it.
struct StopColumn {
    // Title and formatter sit in one entry, so a header cannot drift away from its cells.
    TableColumn column;
    std::string (*cell)(const DeepStopRecord &s);
};

// The order here is the order of the columns in every format. Shares are stored as fractions: a
// skipped_share of 0.988 is shown as 98.8%.
const StopColumn STOP_COLUMNS[] = {
    {column("width", 8, ALIGN_LEFT), [](const DeepStopRecord &s) { return s.width; }},
    {column("budget", 7), [](const DeepStopRecord &s) { return std::to_string(s.budget); }},
    {column("frames/s", 10),
     [](const DeepStopRecord &s) { return format("%.2f", s.frames_per_second); }},
    {column("reference orbits", 16, ALIGN_RIGHT, true),
     [](const DeepStopRecord &s) { return std::to_string(s.reference_orbits); }},
    {column("reference s", 12),
     [](const DeepStopRecord &s) { return format("%.3f", s.reference_seconds); }},
    {column("skipped", 9),
     [](const DeepStopRecord &s) { return format("%.1f%%", 100 * s.skipped_share); }},
    {column("work/s", 14),
     [](const DeepStopRecord &s) { return format("%.4g", s.work_per_second); }},
    {column("× brute", 8), [](const DeepStopRecord &s) { return format("%.1f", s.work_ratio); }},
};

const char STOPS_LEGEND[] =
    "frames/s: reference orbits included, in the frame that needed one. skipped: the share of the iterations the "
    "skip steps passed over. work/s: the iterations a direct render of the same frames needs (the counts summed, "
    "the budget for each pixel inside) divided by the time. × brute: work/s over the brute-force rate of the "
    "plain double kernel on a shallow view, measured in the same run.";

// Name and value beside the context's aspects: the date, the point and
// the brute-force rate.
std::vector<std::string> extraRows(const DeepTourRecord &t)
{
    // A flat list of names and values in turn, so its length must stay even. The date must stay
    // first: deepTourMarkdown takes its value from index 1 and starts the remaining pairs at index
    // 2.
    return {"date", t.context.date, "point", t.re + " + " + t.im + " i", "brute force",
            format("%.4g iterations a second, ", t.brute_force_iterations_per_second) + t.brute_force_kernel +
                " double kernel, seahorse valley 1e-9 wide"};
}

std::string pageTitle(const DeepTourRecord &t)
{
    return "mandel-bench: deep tour, " + t.context.cpu;
}

// In MPFR, whose exponents reach widths a double rounds to 0.
double depthOf(const DeepStopRecord &s)
{
    mpfr_t width;
    // 53 bits is a double's precision; what MPFR adds is the range of the exponent. A width of
    // 1e-400 would be 0 as a double and its logarithm infinite, while here the depth comes out as
    // 400, which a double holds easily.
    mpfr_init2(width, 53);
    mpfr_set_str(width, s.width.c_str(), 10, MPFR_RNDN);
    mpfr_log10(width, width, MPFR_RNDN);
    const double depth = -mpfr_get_d(width, MPFR_RNDN);
    mpfr_clear(width);
    return depth;
}

// The work ratio (left, log scale) and the frames/s (right) against the
// depth, with the ratio of 1 dashed: above it the skip steps beat brute
// force.
std::string depthPlot(const DeepTourRecord &t)
{
    std::vector<double> depth, ratio, fps;
    for (const DeepStopRecord &s : t.stops) {
        depth.push_back(depthOf(s));
        ratio.push_back(s.work_ratio);
        fps.push_back(s.frames_per_second);
    }
    // The iterators are dereferenced below, so the tour must have at least one stop.
    const auto [lowDepth, highDepth] = std::minmax_element(depth.begin(), depth.end());
    const auto [lowRatio, highRatio] = std::minmax_element(ratio.begin(), ratio.end());
    const auto [lowFps, highFps] = std::minmax_element(fps.begin(), fps.end());
    // A single stop, or stops all at one depth, would give an axis of no length, so it is
    // stretched by a decade: depth 13 alone runs from 13 to 14.
    const double left = *lowDepth, right = *highDepth > left ? *highDepth : left + 1;
    PlotAxis x{left, right, false, "depth, decades: −log10 of the width", {}};
    // 1 is always taken into the range, so that the dashed line stays in view, and the factor of
    // 1.5 leaves a margin on the log scale. Ratios from 2 to 40 give an axis from about 0.67 to
    // 60.
    PlotAxis y{std::min(*lowRatio, 1.0) / 1.5, std::max(*highRatio, 1.0) * 1.5, true,
               "work per second over brute force (log scale)", {}};
    SvgPlot plot = makePlot("depth", "Work per second over the brute-force rate, and frames/s, against the depth", x, y);
    plot.rightAxis = true;
    // Frames per second get a scale of their own, with the same margin but without forcing 1 into
    // it.
    plot.y2 = PlotAxis{*lowFps / 1.5, *highFps * 1.5, true, "frames per second (log scale)", {}};
    plotLine(&plot, {left, right}, {1, 1}, "unity", "the brute-force rate");
    plotLine(&plot, depth, ratio, "s0", "× brute");
    plotPoints(&plot, depth, ratio, "s0", "");
    plotLine(&plot, depth, fps, "s1", "frames/s", true);
    return finishPlot(plot);
}

} // namespace

Table deepStopsTable(const DeepTourRecord &t)
{
    Table table;
    table.title = "Stops";
    table.id = "stops";
    for (const StopColumn &c : STOP_COLUMNS)
        table.columns.push_back(c.column);
    for (const DeepStopRecord &s : t.stops) {
        TableRow row;
        for (const StopColumn &c : STOP_COLUMNS)
            row.cells.push_back(c.cell(s));
        table.rows.push_back(row);
    }
    table.legend = STOPS_LEGEND;
    return table;
}

std::string wholeTourText(const DeepTourRecord &t)
{
    // The kernel's name is joined on between two format() calls rather than passed through one. It
    // comes from the record unescaped, so callers must escape the whole sentence.
    return format("%.2f frames/s; %d reference orbits, %.3f s; %.1f %% of the iterations skipped; work %.4g "
                  "iterations/s, %.1f x the ",
                  t.frames_per_second, t.reference_orbits, t.reference_seconds, 100 * t.skipped_share,
                  t.work_per_second, t.work_ratio) +
           t.brute_force_kernel +
           format(" double kernel's %.4g a second on a shallow view", t.brute_force_iterations_per_second);
}

std::string deepCheckText(const DeepCheckRecord &c)
{
    // With no frames compared the shares would say nothing, so words replace the figures.
    if (c.frames == 0)
        return "no deep frames to check";
    return format("%d deep frames, %lld pixels against the direct render: %.2f %% exact (worst frame %.2f %%), "
                  "largest difference %lld",
                  c.frames, c.pixels, 100 * c.exact_share, 100 * c.worst_frame_share, c.largest_difference);
}

// The terminal shows no title or legend: the lines above and below say it.
std::string deepTourText(const DeepTourRecord &t, bool wide)
{
    Table table = deepStopsTable(t);
    table.title.clear();
    table.legend.clear();
    // The whole tour's line quotes the kernel's name from the record and is escaped; the check's
    // line holds only numbers and fixed words.
    std::string out = textTable(table, wide) + "all:        " + escapeTerminal(wholeTourText(t)) + "\n";
    if (t.checked)
        out += "check:      " + deepCheckText(t.check) + "\n";
    return out;
}

std::string deepTourMarkdown(const DeepTourRecord &t)
{
    std::string out = "## mandel-bench deep tour\n\n| | |\n|---|---|\n";
    // The extra rows are split around the context here: the date goes above the aspects, the point
    // and the brute-force rate below them.
    const std::vector<std::string> extra = extraRows(t);
    out += "| date | " + markdownCell(extra[1]) + " |\n";
    // The aspects are made for a list of one tour, so the only value of each is at index 0.
    for (const ContextAspect &a : deepTourAspects({t}))
        out += "| " + a.name + " | " + markdownCell(a.values[0]) + " |\n";
    // Steps by pairs; the test on k + 1 keeps a name from being read without its value.
    for (size_t k = 2; k + 1 < extra.size(); k += 2)
        out += "| " + extra[k] + " | " + markdownCell(extra[k + 1]) + " |\n";
    out += markdownTable(deepStopsTable(t));
    out += "\n**Whole tour:** " + markdownLine(wholeTourText(t)) + "\n";
    if (t.checked)
        out += "\n**Check:** " + markdownLine(deepCheckText(t.check)) + "\n";
    return out;
}

std::string deepTourHtml(const DeepTourRecord &t)
{
    std::string body = htmlContextTable(deepTourAspects({t}), extraRows(t)) + htmlTable(deepStopsTable(t));
    body += "<p id=\"whole-tour\"><strong>Whole tour:</strong> " + escapeHtml(wholeTourText(t)) + "</p>\n";
    if (t.checked)
        body += "<p id=\"check\"><strong>Check:</strong> " + escapeHtml(deepCheckText(t.check)) + "</p>\n";
    // The plot is markup already and goes in as it is; escaping it would show its source instead
    // of the drawing.
    body += "<h2>Plot</h2>\n" + depthPlot(t);
    return htmlPage(pageTitle(t), body);
}

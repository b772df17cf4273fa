/*
 * Turns a run's record into one HTML string, and draws the plots and the picture for a
 * comparison's page. The helpers in the unnamed namespace return fragments of markup, which
 * runHtml joins in reading order and page wraps with the style sheet and the headings. A plot
 * helper gathers values from the record, derives the axis ranges from them, opens a plot with
 * makePlot, adds the data and ends with finishPlot. Several fragments are empty when there is
 * nothing to draw, so callers append them untested. Text is escaped where it enters the markup,
 * and finished fragments are inserted as they stand.
 */
#include "report/report_html.h"

#include "record/record_text.h"
#include "report/svg_plot.h"
#include "report/wording.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

const char STYLE[] =
    "body{font:15px/1.45 sans-serif;color:#1d1d1f;background:#fff;margin:24px auto;max-width:1060px;padding:0 16px}"
    "h1{font-size:22px}h2{font-size:18px;margin-top:28px}"
    "table{border-collapse:collapse;margin:8px 0}td,th{padding:3px 8px;border-bottom:1px solid #ddd;text-align:right}"
    "td:first-child,th:first-child{text-align:left}table.context td,table.context th{text-align:left;white-space:normal;"
    "overflow-wrap:anywhere}"
    "tr.differs td{background:#fff3cd}.faster{color:#17692a}.slower{color:#a4161a}"
    "p.legend{color:#555;font-size:13px}figure{margin:12px 0}figcaption{font-size:13px;color:#555}"
    "svg text{font:12px sans-serif;fill:#333}svg .label{font-size:13px}"
    "td,th{white-space:nowrap}table.context td{max-width:420px}#figures{font-size:13px}#figures td,#figures th{padding:2px 5px}"
    "#figures th{white-space:normal;vertical-align:bottom}#kernels-table td:nth-child(2),#kernels-table th:nth-child(2){text-align:left}"
    ".axis line{stroke:#333}.grid line{stroke:#e4e4e4}polyline.series{fill:none;stroke-width:1.2}"
    ".band{fill:#e8e0f4}.ideal{stroke:#888;stroke-dasharray:5 4;fill:none}.unity{stroke:#888;stroke-dasharray:3 3}"
    ".s0{stroke:#1f5fa8;fill:#1f5fa8}.s1{stroke:#d9730d;fill:#d9730d}.s2{stroke:#2a8a3e;fill:#2a8a3e}"
    ".s3{stroke:#8e3cb0;fill:#8e3cb0}.s4{stroke:#b8312f;fill:#b8312f}.depth{stroke:#8a8a8a;fill:#8a8a8a}"
    "rect.s0,rect.s1,rect.s2,rect.s3,rect.s4{stroke:none}.frame img{image-rendering:pixelated;border:1px solid #ccc}";

// The style sheet has five series colours, so the index wraps: series 5 gets s0 again and shares
// its colour with series 0.
std::string seriesClass(size_t k)
{
    return "s" + std::to_string(k % 5);
}

std::string page(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title><style>" + STYLE + "</style></head><body>\n<h1>" + escapeHtml(title) + "</h1>\n" + body +
           "</body></html>\n";
}

// Escapes the cells but writes the tag name and the class as given, so those two must be plain
// names and not text from a record.
std::string row(const std::vector<std::string> &cells, const char *cell = "td", const std::string &cssClass = "")
{
    std::string out = cssClass.empty() ? "<tr>" : "<tr class=\"" + cssClass + "\">";
    for (const std::string &c : cells)
        out += std::string("<") + cell + ">" + escapeHtml(c) + "</" + cell + ">";
    return out + "</tr>\n";
}

// Serves one record or several side by side. Each aspect must hold one value per name, in the
// order of names, or the columns do not line up under their headings.
std::string contextTable(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects,
                         const std::vector<std::string> &extra)
{
    std::string out = "<table class=\"context\" id=\"context\">\n";
    if (names.size() > 1) {
        // The empty first cell stands over the aspect names; without it the record names would sit
        // one column too far left.
        std::vector<std::string> head = {""};
        head.insert(head.end(), names.begin(), names.end());
        out += row(head, "th");
    }
    for (const ContextAspect &a : aspects) {
        std::vector<std::string> cells = {a.name};
        cells.insert(cells.end(), a.values.begin(), a.values.end());
        out += row(cells, "td", a.differs && names.size() > 1 ? "differs" : "");
    }
    // The list alternates name and value, and an odd last entry is dropped. The test is written as
    // k + 1 < size because size - 1 would wrap around on an empty list.
    for (size_t k = 0; k + 1 < extra.size(); k += 2)
        out += row({extra[k], extra[k + 1]});
    return out + "</table>\n";
}

std::string scalarSection(const ReportRecord &r)
{
    std::string check = scalarCheckText(r);
    // The wording starts in lower case because the other reports put it in brackets; here it opens
    // a sentence. The cast to unsigned char is needed because toupper is undefined for negative
    // char values.
    check[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(check[0])));
    return "<h2>" + escapeHtml(scalarHeading(r)) + "</h2>\n<p>" + escapeHtml(check) + ".</p>\n" +
           htmlTable(scalarTable(r));
}

std::vector<double> frameIndices(size_t n)
{
    std::vector<double> xs(n);
    for (size_t k = 0; k < n; k++)
        xs[k] = static_cast<double>(k);
    return xs;
}

// An empty list counts as 1, so that an axis scaled by it still has a length above zero.
double largest(const std::vector<double> &v)
{
    return v.empty() ? 1 : *std::max_element(v.begin(), v.end());
}

// Frame time along the workload, for each report given, with the zoom
// depth of the first on the right and its double-precision frames shaded.
std::string frameTimePlot(const std::vector<const ReportRecord *> &reports, const std::vector<std::string> &names)
{
    // There must be at least one report, and a name for each, since both lists are read with the
    // same index below. The first report alone sets the x range, the zoom depth and the shading;
    // the others add their frame times and may raise the top of the y axis.
    const ReportRecord &first = *reports[0];
    const size_t n = first.frames.size();
    double top = 0;
    std::vector<std::vector<double>> times;
    for (const ReportRecord *r : reports) {
        std::vector<double> ms;
        for (const FrameRecord &f : r->frames)
            ms.push_back(f.ms);
        top = std::max(top, largest(ms));
        times.push_back(ms);
    }
    // 100 frames give an axis from 0 to 99, and a single frame gives 0 to 1 instead of an axis
    // without length. Subtracting 1.0 works in double, so a count of 0 does not wrap around.
    PlotAxis x{0, std::max(1.0, n - 1.0), false, "frame of the workload", {}};
    PlotAxis y{0, top > 0 ? top * 1.05 : 1, false, "frame time, ms", {}};
    SvgPlot plot = makePlot("frame-times", "Frame time along the workload (the headline run's median run) and the zoom depth, log10 of "
                                  "the first view's width over the frame's; shaded: double-precision frames", x, y);

    std::vector<double> depth;
    // Depth is in decades: a first view 3 wide and a frame 0.003 wide give log10(1000) = 3. A
    // width that is not positive counts as depth 0, which avoids dividing by zero.
    for (const FrameRecord &f : first.frames)
        depth.push_back(f.view_width > 0 ? std::log10(first.frames[0].view_width / f.view_width) : 0);
    // In a fixed view each depth is log10(1) = 0, and then both the right axis and its curve are
    // left out.
    const bool zooms = largest(depth) > 0;
    if (zooms) {
        plot.rightAxis = true;
        plot.y2 = PlotAxis{0, largest(depth) * 1.05, false, "zoom depth, decades", {}};
    }
    // Steps over whole stretches of double frames, so k advances in the body and not in the loop
    // header. For float, double, double, float it finds k = 1 and end = 2, shades 0.5 to 2.5 and
    // goes on at k = 3. The half frames put the edges between two frames and give a stretch of one
    // frame a width of 1.
    for (size_t k = 0; k < n;) {
        if (first.frames[k].precision != "double") {
            k++;
            continue;
        }
        size_t end = k;
        while (end + 1 < n && first.frames[end + 1].precision == "double")
            end++;
        plotBand(&plot, k - 0.5, end + 0.5, "double", "double precision, frames " + std::to_string(k) + " to " + std::to_string(end));
        // The edge lines mark a change of precision, so none is drawn where the stretch begins or
        // ends with the workload itself.
        if (k > 0)
            plotVerticalLine(&plot, k - 0.5, "unity");
        if (end + 1 < n)
            plotVerticalLine(&plot, end + 0.5, "unity");
        k = end + 1;
    }
    for (size_t k = 0; k < reports.size(); k++)
        plotLine(&plot, frameIndices(times[k].size()), times[k], seriesClass(k), names[k] + ": frame time");
    if (zooms)
        plotLine(&plot, frameIndices(n), depth, "depth", "zoom depth", true);
    return finishPlot(plot);
}

// How the frame times of one precision spread: a histogram.
std::string distributionPlot(const ReportRecord &r, const std::string &precision, size_t series)
{
    std::vector<double> ms;
    for (const FrameRecord &f : r.frames)
        if (f.precision == precision)
            ms.push_back(f.ms);
    // Without frames of this precision there is no plot, and the iterators dereferenced below
    // would not point at an element.
    if (ms.empty())
        return "";
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    // The number of bins is the square root of the count, rounded up: 50 frames give 8 bins, and
    // 10000 frames stop at 40.
    const int bins = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(ms.size())))), 1, 40);
    // If all times are equal the range is zero; a width of 1 avoids a division by zero and puts
    // them all into bin 0.
    const double width = *hi > *lo ? (*hi - *lo) / bins : 1;
    std::vector<long long> counts(bins, 0);
    // The longest time lands one past the last bin and is held back to it. With times from 2 to 10
    // ms and 4 bins the width is 2, so 5 ms goes to bin 1, while 10 ms works out as 4 and is
    // counted in bin 3.
    for (double t : ms)
        counts[std::min(bins - 1, static_cast<int>((t - *lo) / width))]++;
    std::vector<double> lefts, rights, heights;
    for (int b = 0; b < bins; b++) {
        lefts.push_back(*lo + b * width);
        rights.push_back(*lo + (b + 1) * width);
        heights.push_back(static_cast<double>(counts[b]));
    }
    const double most = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
    PlotAxis x{lefts.front(), rights.back(), false, "frame time, ms", {}};
    PlotAxis y{0, most * 1.1, false, "frames", {}};
    SvgPlot plot = makePlot("distribution-" + precision, "Frame times of the " + precision + "-precision frames (" +
                            plural(static_cast<long long>(ms.size()), "frame", "frames") + ")", x, y);
    plot.height = 260;
    plotBars(&plot, lefts, rights, heights, counts, seriesClass(series), precision + " frames");
    return finishPlot(plot);
}

// Frames/s at every thread count against the line of perfect scaling.
std::string scalingPlot(const ReportRecord &r)
{
    std::vector<double> threads, fps;
    for (const ScalingRecord &s : r.scaling) {
        threads.push_back(s.threads);
        fps.push_back(s.frames_per_second);
    }
    // The first record is taken as the one-thread rate and the last as the highest thread count,
    // so the list must be in that order and not empty; runHtml tests for empty before it calls.
    // With 10 frames/s on one thread and 8 threads, the ideal line ends at 80 and the axis at 84,
    // or higher if a measured rate beats the ideal.
    const double most = threads.back(), one = fps.front();
    PlotAxis x{0, most * 1.05, false, "threads", {}};
    PlotAxis y{0, std::max(largest(fps), one * most) * 1.05, false, "frames per second", {}};
    SvgPlot plot = makePlot("scaling", "Scaling: frames/s against the threads, and the ideal of one thread's rate times the threads", x, y);
    plotLine(&plot, {1, most}, {one, one * most}, "ideal", "ideal");
    plotLine(&plot, threads, fps, seriesClass(0), "measured");
    // The dots get an empty name because the line above already has the legend entry for these
    // values.
    plotPoints(&plot, threads, fps, seriesClass(0), "");
    return finishPlot(plot);
}

// The kernels that ran at the headline thread count, group by group.
std::string kernelsPlot(const ReportRecord &r)
{
    std::vector<const RunSetRecord *> sets;
    for (const RunSetRecord &s : r.run_sets)
        if (isHeadlineSet(r, s))
            sets.push_back(&s);
    if (sets.size() < 2)
        return "";
    // The groups of the first set fix the slots on the x axis; a group that only another set has
    // gets no bars.
    std::vector<std::string> groups;
    for (const GroupRecord &g : sets[0]->groups)
        groups.push_back(g.group);
    double top = 0;
    for (const RunSetRecord *s : sets)
        for (const GroupRecord &g : s->groups)
            top = std::max(top, g.frames_per_second);
    PlotAxis x{-0.5, groups.size() - 0.5, false, "group of frames", groups};
    PlotAxis y{0, top * 1.1, false, "frames per second", {}};
    SvgPlot plot = makePlot("kernels", "Kernels side by side, " + teamSizeText(r.context.threads, r.run_sets[0].team.adapts),
                            x, y);
    // The bars of one group share 0.8 of its slot, which leaves a gap of 0.2 before the next
    // group. With two kernels each bar is 0.4 wide, so at group 1 they run from 0.6 to 1.0 and
    // from 1.0 to 1.4.
    const double slot = 0.8 / sets.size();
    for (size_t k = 0; k < sets.size(); k++) {
        std::vector<double> lefts, rights, heights;
        std::vector<long long> counts;
        for (size_t g = 0; g < groups.size(); g++) {
            // A set that lacks this group still adds a bar of height 0 and count 0, which keeps
            // the four lists equally long.
            const GroupRecord *found = findGroup(*sets[k], groups[g]);
            lefts.push_back(g - 0.4 + k * slot);
            rights.push_back(g - 0.4 + (k + 1) * slot);
            heights.push_back(found ? found->frames_per_second : 0);
            counts.push_back(found ? found->frames : 0);
        }
        plotBars(&plot, lefts, rights, heights, counts, seriesClass(k), sets[k]->kernel);
    }
    return finishPlot(plot);
}

std::string imageSection(const std::vector<unsigned char> &png, int width, int height, const std::string &caption)
{
    if (png.empty())
        return "";
    // A wide picture is shown smaller with its proportions kept, 1920 x 1080 as 960 x 540, while
    // the PNG is embedded whole. The height is worked out in long long so that the product cannot
    // overflow int, and width must not be 0 when there is a PNG.
    const int shown = std::min(width, 960);
    return "<h2>The last frame</h2>\n<figure class=\"frame\"><img id=\"last-frame\" alt=\"the last frame of the workload\" width=\"" +
           std::to_string(shown) + "\" height=\"" + std::to_string(static_cast<long long>(height) * shown / width) +
           "\" src=\"data:image/png;base64," + base64(png) + "\"><figcaption>" + escapeHtml(caption) +
           "</figcaption></figure>\n";
}

std::string ratioPlot(const Comparison &c, const Pairing &p)
{
    std::vector<std::string> keys;
    std::vector<double> ratios, lows, highs;
    // Starting both at 1 keeps the line of equal speed inside the plot even when all the ratios
    // lie on one side of it.
    double lo = 1, hi = 1;
    for (const ComparedRow &r : p.rows) {
        keys.push_back(rowKeyText(r));
        ratios.push_back(r.ratio);
        lows.push_back(r.low);
        highs.push_back(r.high);
        lo = std::min(lo, r.low);
        hi = std::max(hi, r.high);
    }
    // The x axis is logarithmic and cannot reach zero, so a single low end of 0 or less drops the
    // whole plot.
    if (keys.empty() || !(lo > 0))
        return "";
    // The first report is the divisor: a ratio of 1.2 means the other one reached 1.2 times its
    // frames per second.
    const std::string &a = c.names[0], &b = c.names[p.other];
    PlotAxis x{lo / 1.15, hi * 1.15, true, "frames/s of " + b + " / frames/s of " + a + " (log scale)", {}};
    // The ends are given in reverse, 2.5 to -0.5 for three rows, so that the rows read downwards
    // in the order of the pairing.
    PlotAxis y{keys.size() - 0.5, -0.5, false, "", keys};
    SvgPlot plot = makePlot("ratios-" + b, b + " against " + a + ": ratio of the median runs, with the range over the repeats", x, y);
    plot.height = 80 + 24 * static_cast<int>(keys.size());
    plotVerticalLine(&plot, 1, "unity");
    plotIntervals(&plot, ratios, lows, highs, seriesClass(p.other), b + " / " + a);
    return finishPlot(plot);
}

} // namespace

std::string htmlPage(const std::string &title, const std::string &body)
{
    return page(title, body);
}

std::string htmlContextTable(const std::vector<ContextAspect> &aspects, const std::vector<std::string> &extra)
{
    return contextTable({"this run"}, aspects, extra);
}

std::string htmlContextTable(const std::vector<std::string> &names, const std::vector<ContextAspect> &aspects,
                             const std::vector<std::string> &extra)
{
    return contextTable(names, aspects, extra);
}

std::string base64(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t k = 0; k < bytes.size(); k += 3) {
        // Packs three bytes into 24 bits and cuts those into four digits of 6 bits, highest first.
        // Bytes missing at the end count as 0 and their digits become =, so the length is a
        // multiple of four: the bytes 4D 61 6E give TWFu, and 4D alone gives TQ==.
        const unsigned v = bytes[k] << 16 | (k + 1 < bytes.size() ? bytes[k + 1] << 8 : 0) |
                           (k + 2 < bytes.size() ? bytes[k + 2] : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += k + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += k + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

std::string runHtml(const ReportRecord &r, const std::vector<unsigned char> &png)
{
    // The first run set is taken as the headline, so the record must hold at least one.
    const RunSetRecord &headline = r.run_sets[0];
    std::vector<std::string> extra = {"date", r.context.date, "chain floor",
                                      format("%.3f ns per loop pass in float, %.3f ns in double", r.chain_float_ns,
                                             r.chain_double_ns)};
    if (!r.throughput_floor.vectors_of.empty()) {
        extra.push_back("throughput floor");
        extra.push_back(throughputFloorText(r.throughput_floor));
    }
    std::string body = contextTable({"this run"}, contextAspects({r}), extra);
    body += htmlTable(groupsTable(headline));
    if (!r.kernels.empty())
        body += htmlTable(kernelsTable(r));
    if (!r.scalar.empty())
        body += scalarSection(r);
    if (!r.scaling.empty())
        body += htmlTable(scalingTable(r));
    body += "<h2>Plots</h2>\n" + frameTimePlot({&r}, {"this run"});
    // The fixed series numbers give float and double different colours, and a precision that no
    // frame used adds nothing.
    body += distributionPlot(r, "float", 0) + distributionPlot(r, "double", 1);
    if (!r.scaling.empty())
        body += scalingPlot(r);
    body += kernelsPlot(r);
    body += imageSection(png, r.context.width, r.context.height,
                         format("%d x %d, in the viewer's palette", r.context.width, r.context.height));
    return page("mandel-bench: " + describeWorkload(r.workload) + ", " + r.context.cpu, body);
}

std::string comparisonRatioPlot(const Comparison &c, const Pairing &p)
{
    return ratioPlot(c, p);
}

std::string comparisonFrameTimes(const Comparison &c)
{
    // The plot reads the records through pointers, without copying them. Their order must match
    // the names, which label the lines by index.
    std::vector<const ReportRecord *> reports;
    for (const ReportRecord &r : c.records)
        reports.push_back(&r);
    return frameTimePlot(reports, c.names);
}

std::string comparisonImage(const Comparison &c, const std::vector<unsigned char> &png)
{
    // The caption states that the digests agree, but nothing here compares them, so the caller
    // must pass a PNG for which that holds.
    const ContextRecord &first = c.records[0].context;
    return imageSection(png, first.width, first.height,
                        format("%d x %d, in the viewer's palette: drawn again here from %s's workload; its digest is "
                               "the one %s recorded", first.width, first.height, c.names[0].c_str(), c.names[0].c_str()));
}

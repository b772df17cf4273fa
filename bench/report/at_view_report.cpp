/*
 * Turns the record of one --at view into a Markdown report or an HTML page. Both draw their
 * context rows, kernel table and deep and check sentences from the same functions, so they state
 * the same figures. They differ in markup and escaping, and in the last frame, which only the HTML
 * can hold. The deep and check lines appear only when the record's flags say it has them.
 */
#include "report/at_view_report.h"

#include "compare/comparison.h"
#include "record/record_text.h"
#include "report/deep_tour_report.h"
#include "report/escape.h"
#include "report/report_html.h"
#include "text.h"
#include "view/view.h"

#include <algorithm>

namespace {

TableColumn column(const char *title, Align align = ALIGN_RIGHT)
{
    TableColumn c;
    c.title = title;
    c.align = align;
    return c;
}

// The view and the context, name and value.
std::vector<std::pair<std::string, std::string>> contextRows(const AtViewRecord &v)
{
    // Both reports loop over this list, so a row added here shows up in each, in this order. The
    // values are plain text: escaping is left to the report that uses them.
    const ContextRecord &c = v.context;
    return {{"date", c.date},
            {"view", "--at " + v.re + " " + v.im + " " + widthText(v.view_width)},
            {"image", format("%d x %d, budget %d, %s lanes", c.width, c.height, v.budget, v.engine.c_str())},
            {"frames", format("%d a run after %d of warm-up, ", v.frames, v.warmup_frames) +
                           plural(v.repeat, "run", "runs")},
            {"CPU", c.cpu},
            {"cores", coresText(c)},
            {"compiler", c.compiler},
            {"build type", c.build_type},
            {"flags", c.flags},
            {"version", c.version},
            {"threads", std::to_string(c.threads)},
            {"kernels", kernelsText(c.kernels)},
            {"other work", otherWorkText(c)}};
}

std::string lastFrame(const AtViewRecord &v, const std::vector<unsigned char> &png)
{
    // Without a picture the whole section goes, heading included.
    if (png.empty())
        return "";
    // At most 960 pixels wide and never enlarged, with the height in proportion: 1920 x 1080 is
    // shown at 960 x 540. The product is taken in long long because height times width could
    // overflow an int, and the max() keeps a width of 0 from dividing by zero.
    const int shown = std::min(v.context.width, 960);
    return "<h2>The last frame</h2>\n<figure class=\"frame\"><img id=\"last-frame\" alt=\"the last frame of the view\" "
           "width=\"" + std::to_string(shown) + "\" height=\"" +
           std::to_string(static_cast<long long>(v.context.height) * shown / std::max(1, v.context.width)) +
           "\" src=\"data:image/png;base64," + base64(png) + "\"></figure>\n";
}

} // namespace

Table atKernelsTable(const AtViewRecord &v)
{
    Table t;
    t.title = "Kernels";
    t.id = "kernels-table";
    t.columns = {column("kernel", ALIGN_LEFT), column("frames/s"), column("slowest run"), column("fastest run")};
    for (const AtKernelRecord &k : v.kernels) {
        // These are rates, not times, so the smallest value is the slowest run.
        const auto [slowest, fastest] =
            std::minmax_element(k.frames_per_second_of_runs.begin(), k.frames_per_second_of_runs.end());
        TableRow row;
        row.cells = {k.kernel, format("%.3f", k.frames_per_second), format("%.3f", *slowest),
                     format("%.3f", *fastest)};
        t.rows.push_back(row);
    }
    t.legend = "frames/s: of the median run, each run " + plural(v.frames, "frame", "frames") + ".";
    return t;
}

std::string atDeepText(const AtDeepRecord &d)
{
    // Shares are stored as fractions and printed as percentages: 0.932 reads 93.2 %.
    const std::string text =
        format("reference orbit %.3f s; %.1f %% of the iterations skipped, %.2f perturbed steps and %.2f restarts "
               "a pixel",
               d.reference_seconds, 100 * d.skipped_share, d.perturbed_steps_per_pixel, d.restarts_per_pixel);
    // A share of 0 drops the clause, rather than reporting 0.0 % proved.
    return d.proved_share > 0 ? text + format("; %.1f %% of the pixels proved inside", 100 * d.proved_share) : text;
}

std::string atViewMarkdown(const AtViewRecord &v)
{
    // A Markdown table needs a header row, so a blank one stands above the names and values.
    std::string out = "## mandel-bench --at\n\n| | |\n|---|---|\n";
    for (const auto &[name, value] : contextRows(v))
        out += "| " + name + " | " + markdownCell(value) + " |\n";
    out += markdownTable(atKernelsTable(v));
    if (v.deep)
        out += "\n**Deep:** " + markdownLine(atDeepText(v.deep_frame)) + "\n";
    if (v.checked)
        out += "\n**Check:** " + markdownLine(deepCheckText(v.check)) + "\n";
    return out;
}

std::string atViewHtml(const AtViewRecord &v, const std::vector<unsigned char> &png)
{
    std::vector<std::string> context;
    // The table takes one flat list in which names and values alternate, so each pair must be
    // pushed together and in this order.
    for (const auto &[name, value] : contextRows(v)) {
        context.push_back(name);
        context.push_back(value);
    }
    std::string body = htmlContextTable({}, context) + htmlTable(atKernelsTable(v));
    if (v.deep)
        body += "<p id=\"deep\"><strong>Deep:</strong> " + escapeHtml(atDeepText(v.deep_frame)) + "</p>\n";
    if (v.checked)
        body += "<p id=\"check\"><strong>Check:</strong> " + escapeHtml(deepCheckText(v.check)) + "</p>\n";
    return htmlPage("mandel-bench --at: " + v.context.cpu, body + lastFrame(v, png));
}

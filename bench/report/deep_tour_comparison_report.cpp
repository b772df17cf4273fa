#include "report/deep_tour_comparison_report.h"

#include "report/context_differences.h"
#include "report/escape.h"
#include "report/report_html.h"
#include "text.h"

#include <algorithm>

namespace {

TableColumn column(const std::string &title, Align align = ALIGN_RIGHT)
{
    TableColumn c;
    c.title = title;
    c.width = displayWidth(title);
    c.align = align;
    c.gap = 2;
    return c;
}

const char WORK_LEGEND[] =
    "× brute: each tour's work per second over its own brute-force rate, measured in the same run, so that it "
    "says what the skip steps buy on either machine. A stop has one run a side: its verdict is on that one run.";

std::string headerLine(const DeepTourComparison &c, size_t k)
{
    const DeepTourRecord &t = c.records[k];
    return c.names[k] + ": " + c.paths[k] + " (" + t.context.date + ", " + t.context.version + ")";
}

// The terminal writes the times sign as x, as its cells do.
std::string timesAsX(std::string text)
{
    static const std::string times = "×";
    for (size_t at = text.find(times); at != std::string::npos; at = text.find(times, at + 1))
        text.replace(at, times.size(), "x");
    return text;
}

std::string pairingHeading(const DeepTourComparison &c, const DeepTourPairing &p)
{
    return c.names[p.other] + " against " + c.names[0];
}

} // namespace

Table deepPairingTable(const DeepTourComparison &c, const DeepTourPairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    Table t;
    t.id = "deep-compare-" + b;
    t.columns = {column("width", ALIGN_LEFT), column("budget"),        column(a + " frames/s"),
                 column(b + " frames/s"),     column(b + " / " + a),   column("verdict", ALIGN_LEFT),
                 column(a + " × brute"),      column(b + " × brute"),  column("work " + b + " / " + a)};
    t.columns[0].gap = 0;
    for (const DeepStopPair &r : p.rows) {
        TableRow row;
        row.cells = {r.width,
                     r.budget > 0 ? std::to_string(r.budget) : "",
                     format("%.2f", r.frames.framesPerSecondA),
                     format("%.2f", r.frames.framesPerSecondB),
                     format("%.3f", r.frames.ratio),
                     verdictName(r.frames.verdict),
                     format("%.1f", r.workRatioA),
                     format("%.1f", r.workRatioB),
                     format("%.3f", r.workRatioRatio)};
        row.mark = r.frames.verdict == VERDICT_FASTER ? "faster" : r.frames.verdict == VERDICT_SLOWER ? "slower" : "";
        t.rows.push_back(row);
    }
    for (size_t k = 0; k < t.columns.size(); k++)
        for (const TableRow &row : t.rows)
            t.columns[k].width = std::max(t.columns[k].width, displayWidth(textCell(row.cells[k])));
    t.legend = wrapText(WORK_LEGEND, 96, 0);
    return t;
}

std::string deepTourComparisonText(const DeepTourComparison &c)
{
    std::string out;
    for (size_t k = 0; k < c.records.size(); k++)
        out += escapeTerminal(headerLine(c, k)) + "\n";
    out += contextDifferencesText(c.names, c.aspects, "tour");
    for (const DeepTourPairing &p : c.pairings) {
        const std::string &a = c.names[0], &b = c.names[p.other];
        out += "\n" + b + " against " + a + ": frames/s stop by stop and over the whole tour, and " + b + " / " + a +
               "\n";
        Table table = deepPairingTable(c, p);
        table.legend = timesAsX(table.legend);
        out += textTable(table);
    }
    out += "\n" + std::string(VERDICT_RULE) + "\n\n";
    for (const DeepTourPairing &p : c.pairings)
        out += "Summary: " + escapeTerminal(deepTourSummary(c, p)) + "\n";
    return out;
}

std::string deepTourComparisonMarkdown(const DeepTourComparison &c)
{
    std::string out = "## mandel-bench compare: deep tours\n\n";
    for (size_t k = 0; k < c.records.size(); k++)
        out += "- " + markdownLine(headerLine(c, k)) + "\n";
    out += "\n### Context\n\n" + contextAspectsMarkdown(c.names, c.aspects);
    for (const DeepTourPairing &p : c.pairings) {
        out += "\n### " + pairingHeading(c, p) + "\n\n" + markdownTable(deepPairingTable(c, p));
        out += "\n**Summary:** " + markdownLine(deepTourSummary(c, p)) + "\n";
    }
    return out + "\n" + markdownLine(VERDICT_RULE) + "\n";
}

std::string deepTourComparisonHtml(const DeepTourComparison &c)
{
    std::string body = "<ul>\n";
    for (size_t k = 0; k < c.records.size(); k++)
        body += "<li>" + escapeHtml(headerLine(c, k)) + "</li>\n";
    body += "</ul>\n<h2>Context</h2>\n";
    Table context;
    context.id = "context";
    context.columns = {column("", ALIGN_LEFT)};
    for (const std::string &name : c.names)
        context.columns.push_back(column(name, ALIGN_LEFT));
    for (const ContextAspect &a : c.aspects) {
        TableRow row;
        row.cells = {a.name};
        row.cells.insert(row.cells.end(), a.values.begin(), a.values.end());
        row.mark = a.differs ? "differs" : "";
        context.rows.push_back(row);
    }
    body += htmlTable(context) + "<p class=\"legend\">Shaded rows differ.</p>\n";
    for (const DeepTourPairing &p : c.pairings)
        body += "<h2>" + escapeHtml(pairingHeading(c, p)) + "</h2>\n" + htmlTable(deepPairingTable(c, p)) +
                "<p><strong>Summary:</strong> " + escapeHtml(deepTourSummary(c, p)) + "</p>\n";
    body += "<p class=\"legend\">" + escapeHtml(VERDICT_RULE) + "</p>\n";
    return htmlPage("mandel-bench compare: deep tours", body);
}

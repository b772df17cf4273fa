/*
 * Turns a finished comparison of deep tours into one table per pairing and one format-neutral
 * Document. The record at index 0 is the side every pairing is measured against, and a pairing's
 * `other` is the index of the second side. Each pairing adds a heading, its table and a summary;
 * the table goes in twice, since the terminal's legend is spelled differently, and the terminal's
 * summaries wait until after the verdict rule.
 */
#include "report/deep_tour_comparison_report.h"

#include "text.h"

#include <algorithm>

namespace {

// The width starts at the title's own; deepPairingTable widens it once the rows are known.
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

// The terminal writes the times sign as x, as its cells do.
std::string timesAsX(std::string text)
{
    static const std::string times = "×";
    // The search resumes one byte on, just past the "x" put in, so an adjacent sign is still
    // found.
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
    // This runs after the rows are filled, and measures textCell()'s form of a cell because that
    // is what the terminal prints. Cells are indexed by column, so each row needs one for every
    // column.
    for (size_t k = 0; k < t.columns.size(); k++)
        for (const TableRow &row : t.rows)
            t.columns[k].width = std::max(t.columns[k].width, displayWidth(textCell(row.cells[k])));
    t.legend = wrapText(WORK_LEGEND, 96, 0);
    return t;
}

Document deepTourComparisonDocument(const DeepTourComparison &c)
{
    // Tours have no column of their own: the description is empty and extraColumn stays unset,
    // which makes the files table leave it out.
    Document d = documentOf("mandel-bench compare: deep tours", "tour", c,
                            [](const DeepTourRecord &) { return std::string(); });
    for (const DeepTourPairing &p : c.pairings) {
        const std::string &a = c.names[0], &b = c.names[p.other];
        d.heading(pairingHeading(c, p),
                  b + " against " + a + ": frames/s stop by stop and over the whole tour, and " + b + " / " + a);
        Table table = deepPairingTable(c, p);
        d.table(table, IN_FILES);
        // Document::table() has already stored a copy, so the files keep their × while the
        // terminal's copy gets x.
        table.legend = timesAsX(table.legend);
        d.table(table, IN_TEXT);
        d.summary(deepTourSummary(c, p), IN_FILES);
    }
    d.legend(VERDICT_RULE, IN_ALL, true);
    for (size_t k = 0; k < c.pairings.size(); k++) {
        d.summary(deepTourSummary(c, c.pairings[k]), IN_TEXT);
        // back() is the summary just added. Only the first gets a blank line before it, so the
        // summaries stand as one group.
        d.blocks.back().gapInText = k == 0;
    }
    return d;
}

/*
 * Lays out a comparison of run reports as one sequence of blocks, each marked with the outputs it
 * is for (IN_TEXT, IN_FILES, IN_HTML or IN_ALL). The first record is the base: every pairing sets
 * another one against it. Notes and closing summaries go to the text alone, the frame times'
 * heading to the HTML alone.
 */
#include "report/comparison_document.h"

#include "report/report_html.h"
#include "report/wording.h"
#include "run/system_info.h"
#include "text.h"

// What the terminal says under the tables of the load and the repeats.
static std::vector<std::string> notes(const Comparison &c)
{
    std::vector<std::string> out;
    for (size_t k = 0; k < c.records.size(); k++) {
        const double busy = otherWorkAround(c.records[k]);
        // Load of exactly BUSY_CPUS still passes without a note.
        if (busy <= BUSY_CPUS)
            continue;
        // The headline run set's team decides the wording: an adapting team gave way to the other
        // work, while a fixed one competed with it for CPUs.
        if (c.records[k].run_sets[0].team.adapts)
            out.push_back(format("Note: other work kept %.1f CPUs busy around %s, whose team left those CPUs to it.",
                                 busy, c.names[k].c_str()));
        else
            out.push_back(format("Note: other work kept %.1f CPUs busy around %s; its figures with many threads may "
                                 "suffer.", busy, c.names[k].c_str()));
    }
    for (size_t k = 0; k < c.records.size(); k++)
        if (c.records[k].workload.repeat < 3)
            out.push_back("Note: " + c.names[k] + " has " + plural(c.records[k].workload.repeat, "run", "runs") +
                          "; with fewer than 3 runs a side the ranges say little (--repeat).");
    return out;
}

Document comparisonDocument(const Comparison &c, const std::vector<unsigned char> &png)
{
    Document d = documentOf("mandel-bench compare", "report", c, [](const ReportRecord &r) {
        return plural(static_cast<long long>(r.workload.repeat), "run", "runs");
    });
    d.extraColumn = "runs";
    d.pageTitle = "mandel-bench compare: " + describeWorkload(c.records[0].workload);
    d.paragraph("Workload: " + describeWorkload(c.records[0].workload) + ".", IN_TEXT);
    for (const Pairing &p : c.pairings) {
        const std::string &a = c.names[0], &b = c.names[p.other];
        d.heading(b + " against " + a, b + " against " + a + ": frames/s of the median runs, and " + b + " / " + a);
        d.paragraph("Frames: " + p.frames + ".");
        if (p.rows.empty())
            d.paragraph(b + " and " + a + " share no row: no kernel ran at a thread count both have.", IN_TEXT);
        // With no shared row the text has the sentence above instead, and only the files keep the
        // table.
        d.table(pairingTable(c, p), p.rows.empty() ? IN_FILES : IN_ALL);
        d.summary(summaryLine(c, p), IN_FILES);
        d.html(comparisonRatioPlot(c, p));
    }
    d.legend(VERDICT_RULE, IN_ALL, true);
    for (const std::string &note : notes(c))
        d.paragraph(note, IN_TEXT);
    // The files have each summary beside its table; the text gathers them here, after the notes.
    for (size_t k = 0; k < c.pairings.size(); k++) {
        d.summary(summaryLine(c, c.pairings[k]), IN_TEXT);
        // Marks the block just added, so it must directly follow the summary() call. Only the
        // first summary gets the gap, which keeps the lines together.
        d.blocks.back().gapInText = k == 0;
    }
    d.heading("Frame times", "", IN_HTML);
    d.html(comparisonFrameTimes(c));
    d.html(comparisonImage(c, png));
    return d;
}

// The tables of the reports and the wording around them, shared by the
// terminal, Markdown and HTML reports so that they say the same.
#pragma once

#include "compare/comparison.h"
#include "record/report_schema.h"
#include "report/table.h"

#include <string>
#include <vector>

// The tables of a run's report and of a comparison, each built once for
// the terminal, Markdown and HTML (report/table.h draws them), so that a
// new column is added in one place, the table's builder below: one line of
// GROUP_COLUMNS or KERNEL_COLUMNS (title, unit, width and its cell), or
// the column and its cell in the builder of the other tables.
Table groupsTable(const RunSetRecord &set); // the headline run set's figures
Table kernelsTable(const ReportRecord &report);
// The scalar and pairing tables have no title: each format words their
// headings, with what the scalar run checked and what the frames were.
Table scalarTable(const ReportRecord &report);
Table scalingTable(const ReportRecord &report);
Table pairingTable(const Comparison &comparison, const Pairing &pairing);

// The heading of the scalar comparison, "sse kernels against the scalar
// baseline, 15 threads, median runs", and what it checked: "every frame
// identical", "... on every kernel" when several ran.
std::string scalarHeading(const ReportRecord &report);
std::string scalarCheckText(const ReportRecord &report);

// "kernels side by side, 15 threads, median of 3 runs each".
std::string kernelsHeading(const ReportRecord &report);

// The columns of the figures table and the wording around it, shared by
// the terminal, Markdown and HTML reports so that they say the same.
#pragma once

#include "record/report_schema.h"

#include <string>
#include <vector>

enum GroupColumn {
    COLUMN_FRAMES,
    COLUMN_SECONDS,
    COLUMN_FRAMES_PER_SECOND,
    COLUMN_MEDIAN,
    COLUMN_P95,
    COLUMN_MIN,
    COLUMN_MAX,
    COLUMN_MEAN,
    COLUMN_MEGAPIXELS,
    COLUMN_CULLED,
    COLUMN_ITERATIONS,
    COLUMN_OF_FLOOR,
    COLUMN_OF_PEAK,
    COLUMN_LANES,
    GROUP_COLUMN_COUNT
};

struct ColumnInfo {
    const char *title;
    const char *unit; // "" when the title says it
    int width;        // in the terminal, characters
    bool wideOnly;    // shown in the terminal only with --wide
};

const ColumnInfo &groupColumn(int column);

// The figure of one group in one column, formatted.
std::string groupCell(const GroupRecord &group, int column);

// The kernels table (with several kernels): kernel and group, then these.
enum KernelColumn {
    KERNEL_COLUMN_FRAMES,
    KERNEL_COLUMN_FRAMES_PER_SECOND,
    KERNEL_COLUMN_SPEED_UP,
    KERNEL_COLUMN_OF_FLOOR,
    KERNEL_COLUMN_OF_PEAK,
    KERNEL_COLUMN_COUNT
};

const ColumnInfo &kernelColumn(int column);
// The speed-up is followed by `times`: "x" in the terminal, "×" elsewhere.
std::string kernelCell(const KernelRecord &row, int column, const char *times = "x");

// What the columns mean, one sentence each, for below a table.
extern const char *const GROUP_LEGEND;
extern const char *const KERNELS_LEGEND;
extern const char *const SCALING_LEGEND;

// The heading of the scalar comparison, "sse kernels against the scalar
// baseline, 15 threads, median runs", and what it checked: "every frame
// identical", "... on every kernel" when several ran.
std::string scalarHeading(const ReportRecord &report);
std::string scalarCheckText(const ReportRecord &report);

// "kernels side by side, 15 threads, median of 3 runs each".
std::string kernelsHeading(const ReportRecord &report);

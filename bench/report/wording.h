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

// "sse", or "sse, sse-multi, avx2" for kernels side by side.
std::string kernelsText(const std::vector<std::string> &kernels);

// "0.485 ns per group pass in float (4 AVX2 vectors), 0.485 ns in double
// (4)"; "" for a report from before the throughput floor.
std::string throughputFloorText(const ThroughputFloorRecord &floor);

// The heading of the scalar comparison, "sse kernels against the scalar
// baseline, 15 threads, median runs", and what it checked: "every frame
// identical", "... on every kernel" when several ran.
std::string scalarHeading(const ReportRecord &report);
std::string scalarCheckText(const ReportRecord &report);

// "1 run" or "median of 3 runs".
std::string medianRunsText(int repeat);

// "kernels side by side, 15 threads, median of 3 runs each".
std::string kernelsHeading(const ReportRecord &report);

// "1 frame", "2 frames".
std::string plural(long long count, const char *one, const char *many);

// A team's size: "15 threads", or "up to 15 threads" when it followed the
// load.
std::string teamSizeText(int threads, bool adapts);

// "sse kernels, 15 threads", "scalar code, 1 thread", or "sse kernels, up
// to 15 threads" when the team followed the load.
std::string runSetName(const RunSetRecord &set);

// The threads of the --scalar comparison: "15 threads", or "up to 15
// threads" when both sides' teams followed the load.
std::string scalarThreadsText(const ReportRecord &report);

// The team per frame: "15 threads per frame (median; min 12, max 15),
// following the load", or "..., fixed".
std::string teamText(const TeamRecord &team);

// The median and spread of a run set's repeats in words:
// "median of 3 runs (slowest 650.12 frames/s, fastest 690.40)" or "1 run".
std::string repeatsText(const RunSetRecord &set);

// Characters in text (UTF-8 aware).
int displayWidth(const std::string &text);

// Text padded with spaces to `width` characters (UTF-8 aware), on the
// right or on the left.
std::string padRight(const std::string &text, int width);
std::string padLeft(const std::string &text, int width);

// Text broken into lines of at most `width` characters at spaces, the
// lines after the first indented by `indent` spaces.
std::string wrapText(const std::string &text, int width, int indent);

// printf into a std::string.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));

// The columns of the figures table and the wording around it, shared by
// the terminal, Markdown and HTML reports so that they say the same.
#pragma once

#include "report_schema.h"

#include <string>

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

// What the columns mean, one sentence each, for below a table.
extern const char *const GROUP_LEGEND;
extern const char *const SCALING_LEGEND;

// "1 frame", "2 frames".
std::string plural(long long count, const char *one, const char *many);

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

// Text padded with spaces to `width` characters (UTF-8 aware), on the
// right or on the left.
std::string padRight(const std::string &text, int width);
std::string padLeft(const std::string &text, int width);

// Text broken into lines of at most `width` characters at spaces, the
// lines after the first indented by `indent` spaces.
std::string wrapText(const std::string &text, int width, int indent);

// printf into a std::string.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));

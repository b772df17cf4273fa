#include "report/wording.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

static const ColumnInfo COLUMNS[GROUP_COLUMN_COUNT] = {
    {"frames", "", 6, false},   {"seconds", "", 8, false},  {"frames/s", "", 9, false},
    {"median", "ms", 7, false}, {"p95", "ms", 7, false},    {"min", "ms", 7, true},
    {"max", "ms", 7, true},     {"mean ± σ", "ms", 17, true}, {"Mpixel/s", "", 8, true},
    {"culled", "", 6, false},   {"Miter/s", "", 8, false},  {"of floor", "", 9, false},
    {"of peak", "", 8, false},  {"lanes", "", 5, false},
};

static const ColumnInfo KERNEL_COLUMNS[KERNEL_COLUMN_COUNT] = {
    {"frames", "", 6, false},   {"frames/s", "", 10, false}, {"speed-up", "", 9, false},
    {"of floor", "", 9, false}, {"of peak", "", 8, false},
};

const ColumnInfo &groupColumn(int column)
{
    return COLUMNS[column];
}

// Sized to the text: a fixed buffer would cut long file names and kernel
// lists short without a word.
std::string format(const char *pattern, ...)
{
    va_list args, again;
    va_start(args, pattern);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

std::string groupCell(const GroupRecord &g, int column)
{
    switch (column) {
    case COLUMN_FRAMES:
        return format("%d", g.frames);
    case COLUMN_SECONDS:
        return format("%.3f", g.seconds);
    case COLUMN_FRAMES_PER_SECOND:
        return format("%.2f", g.frames_per_second);
    case COLUMN_MEDIAN:
        return format("%.3f", g.median_ms);
    case COLUMN_P95:
        return format("%.3f", g.p95_ms);
    case COLUMN_MIN:
        return format("%.3f", g.min_ms);
    case COLUMN_MAX:
        return format("%.3f", g.max_ms);
    case COLUMN_MEAN:
        return format("%.3f ± %.3f", g.mean_ms, g.stddev_ms);
    case COLUMN_MEGAPIXELS:
        return format("%.1f", g.megapixels_per_second);
    case COLUMN_CULLED:
        return format("%.1f%%", 100 * g.culled_share);
    case COLUMN_ITERATIONS:
        return format("%.1f", g.loop_passes_per_second * 1e-6);
    case COLUMN_OF_FLOOR:
        return format("%.2f", g.chain_efficiency);
    case COLUMN_OF_PEAK:
        return format("%.2f", g.throughput_efficiency);
    default:
        return format("%.0f%%", 100 * g.lane_use);
    }
}

const ColumnInfo &kernelColumn(int column)
{
    return KERNEL_COLUMNS[column];
}

std::string kernelCell(const KernelRecord &k, int column, const char *times)
{
    switch (column) {
    case KERNEL_COLUMN_FRAMES:
        return format("%d", k.frames);
    case KERNEL_COLUMN_FRAMES_PER_SECOND:
        return format("%.2f", k.frames_per_second);
    case KERNEL_COLUMN_SPEED_UP:
        return format("%.2f%s", k.speed_up_over_sse, times);
    case KERNEL_COLUMN_OF_FLOOR:
        return format("%.2f", k.chain_efficiency);
    default:
        return format("%.2f", k.throughput_efficiency);
    }
}

const char *const GROUP_LEGEND =
    "Miter/s: kernel loop passes per second, preview included. of floor: loop passes per second\n"
    "per thread as a share of the chain floor's (1.00: one pass per latency of the chain). of peak:\n"
    "the same against the throughput floor, the core's limit with many groups in flight at once.\n"
    "lanes: the share of lane passes that come before the lane's own escape.";

const char *const KERNELS_LEGEND =
    "speed-up: frames/s over the sse kernel's, group by group. of floor, of peak: per thread,\n"
    "against the chain floor and against the throughput floor, as in the table above.";

const char *const SCALING_LEGEND =
    "of ideal: speed-up over one thread divided by the threads. of floor: as above, per thread\n"
    "against the chain floor, which does not move with the clock the processor runs at.";

std::string kernelsText(const std::vector<std::string> &kernels)
{
    std::string text;
    for (const std::string &k : kernels)
        text += (text.empty() ? "" : ", ") + k;
    return text;
}

std::string throughputFloorText(const ThroughputFloorRecord &t)
{
    if (t.vectors_of.empty())
        return "";
    return format("%.3f ns per group pass in float (%d %s vectors), %.3f ns in double (%d)", t.float_ns_per_group_pass,
                  t.float_vectors, t.vectors_of == "avx2" ? "AVX2" : "SSE2", t.double_ns_per_group_pass,
                  t.double_vectors);
}

std::string scalarHeading(const ReportRecord &r)
{
    return r.context.kernel + " kernels against the scalar baseline, " + scalarThreadsText(r) + ", median runs";
}

std::string scalarCheckText(const ReportRecord &r)
{
    return r.context.kernels.size() > 1 ? "every frame identical on every kernel" : "every frame identical";
}

std::string medianRunsText(int repeat)
{
    return repeat == 1 ? "1 run" : format("median of %d runs", repeat);
}

std::string kernelsHeading(const ReportRecord &r)
{
    return "kernels side by side, " + teamSizeText(r.context.threads, r.run_sets[0].team.adapts) + ", " +
           medianRunsText(r.workload.repeat) + " each";
}

std::string plural(long long count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string teamSizeText(int threads, bool adapts)
{
    return (adapts ? "up to " : "") + plural(threads, "thread", "threads");
}

std::string runSetName(const RunSetRecord &set)
{
    const std::string code = set.kernel == "scalar" ? "scalar code" : set.kernel + " kernels";
    return code + ", " + teamSizeText(set.threads, set.team.adapts);
}

std::string scalarThreadsText(const ReportRecord &r)
{
    bool adapts = false;
    for (const RunSetRecord &s : r.run_sets)
        if (s.kernel == "scalar")
            adapts = s.team.adapts;
    return teamSizeText(r.scalar_threads, adapts);
}

std::string teamText(const TeamRecord &t)
{
    return format("%s per frame (median; min %d, max %d), %s", plural(t.median, "thread", "threads").c_str(), t.min,
                  t.max, t.adapts ? "following the load" : "fixed");
}

std::string repeatsText(const RunSetRecord &set)
{
    const std::vector<double> &fps = set.groups.empty() ? std::vector<double>() : set.groups[0].frames_per_second_of_runs;
    if (fps.size() < 2)
        return plural(static_cast<long long>(set.runs.size()), "run", "runs");
    const auto [slowest, fastest] = std::minmax_element(fps.begin(), fps.end());
    return format("median of %zu runs (slowest %.2f frames/s, fastest %.2f)", fps.size(), *slowest, *fastest);
}

int displayWidth(const std::string &text)
{
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xc0) != 0x80; // count the first byte of each UTF-8 character
    return n;
}

std::string padRight(const std::string &text, int width)
{
    return text + std::string(std::max(0, width - displayWidth(text)), ' ');
}

std::string padLeft(const std::string &text, int width)
{
    return std::string(std::max(0, width - displayWidth(text)), ' ') + text;
}

std::string wrapText(const std::string &text, int width, int indent)
{
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
            out += line + "\n";
            line = std::string(indent, ' ') + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    return out + line;
}

#include "report/wording.h"

#include "record/record_text.h"
#include "text.h"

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

std::string scalarHeading(const ReportRecord &r)
{
    return r.context.kernel + " kernels against the scalar baseline, " + scalarThreadsText(r) + ", median runs";
}

std::string scalarCheckText(const ReportRecord &r)
{
    return r.context.kernels.size() > 1 ? "every frame identical on every kernel" : "every frame identical";
}

std::string kernelsHeading(const ReportRecord &r)
{
    return "kernels side by side, " + teamSizeText(r.context.threads, r.run_sets[0].team.adapts) + ", " +
           medianRunsText(r.workload.repeat) + " each";
}

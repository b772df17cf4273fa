/*
 * Turns a finished run into the flat records that are written as JSON, converting seconds to
 * milliseconds or nanoseconds and enum values to names. Context, workload, frames and run sets are
 * taken from the run itself. The tables of kernels, scaling and the scalar comparison are then
 * worked out from the finished records, so they must come last. The reader recomputes many of
 * these figures from the frame times, so a change in rounding, in the choice of a median or in the
 * order of the sets must be matched in its checks.
 */
#include "record/report_record.h"

#include "render/frame.h"
#include "render/kernel_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Frame times to the clock's nanosecond: the rest are rounding digits.
static double milliseconds(double seconds)
{
    // Rounds in nanoseconds and then divides, so 0.0123456789 s becomes 12345679 ns and is stored
    // as 12.345679 ms.
    return std::round(seconds * 1e9) / 1e6;
}

// Whatever is not PRECISION_DOUBLE comes out as "float", so a caller must deal with the negative
// value for automatic precision first, as workloadRecord does.
static const char *precisionName(int precision)
{
    return precision == PRECISION_DOUBLE ? "double" : "float";
}

std::string frameDigestText(uint64_t digest)
{
    // Sixteen digits and the terminator. The padding with zeros keeps every digest the same
    // length, so a digest of 255 ends in 00ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

ContextRecord machineContext(const SystemInfo &s)
{
    ContextRecord c;
    c.date = s.date;
    c.version = s.version;
    c.cpu = s.cpu;
    c.logical_cpus = s.logicalCpus;
    c.cores = s.physicalCores;
    c.machine_cpus = s.machineCpus;
    c.cpu_quota = s.cpuQuota;
    c.compiler = s.compiler;
    c.build_type = s.buildType;
    c.flags = s.flags;
    c.optimised = s.optimised;
    c.other_busy_cpus = s.busyCpus;
    return c;
}

static ContextRecord contextRecord(const Report &r)
{
    ContextRecord c = machineContext(r.system);
    c.other_busy_cpus_during_runs = r.otherCpusDuring;
    c.busy_threads = r.busyThreads;
    c.width = r.width;
    c.height = r.height;
    c.window = r.window;
    // The context's threads and kernel are those of the headline set. The reader finds that set
    // again by them, and refuses a file in which the kernel is not also the first one listed.
    c.threads = r.headline().threads;
    c.kernel = r.headline().kernel;
    for (int kernel : r.kernels)
        c.kernels.push_back(kernelName(kernel));
    return c;
}

static WorkloadRecord workloadRecord(const Report &r)
{
    const Workload &w = *r.workload;
    WorkloadRecord o;
    o.kind = w.tour ? "tour" : "fixed view";
    o.frames = static_cast<int>(w.frames.size());
    // A fixed view keeps the record's defaults for these fields, and the writer leaves them out of
    // the file.
    if (w.tour) {
        o.frames_per_phase = r.framesPerPhase;
        o.cursor_x = w.cursorX;
        o.cursor_y = w.cursorY;
    }
    // Needs at least one frame. For a tour this is merely the view it starts from.
    const FrameView &first = w.frames.front();
    o.xld = first.xld;
    o.yld = first.yld;
    o.xru = first.xru;
    o.yru = first.yru;
    o.precision = r.precision < 0 ? "auto" : precisionName(r.precision);
    o.warmup_frames = static_cast<int>(w.warmup.size());
    o.repeat = r.repeat;
    return o;
}

// Joins four lists by frame number: the views, the work, the headline median run's times and
// teams, and the digests. They must all follow the workload's order and be as long as it.
static std::vector<FrameRecord> frameRecords(const Report &r)
{
    const Workload &w = *r.workload;
    std::vector<FrameRecord> frames(w.frames.size());
    for (size_t k = 0; k < frames.size(); k++) {
        const FrameView &v = w.frames[k];
        const FrameWork &work = r.work[k];
        FrameRecord &f = frames[k];
        f.index = static_cast<int>(k);
        f.phase = phaseName(v.phase);
        f.precision = precisionName(v.precision);
        f.view_width = v.xru - v.xld;
        // Must be the same rounding as for frame_ms in runSetRecord, because checkRuns compares
        // the two for exact equality.
        f.ms = milliseconds(r.headline().median().frameSeconds[k]);
        f.threads = r.headline().median().frameTeams[k];
        f.loop_passes = work.passes;
        // A frame without blocks or lane passes gets a share of 0 instead of a division by zero,
        // whose NaN could not be stored as a JSON number. 25 culled blocks of 100 give 0.25.
        f.culled_share = work.blocks > 0 ? static_cast<double>(work.culledBlocks) / work.blocks : 0;
        f.lane_use = work.lanePasses > 0 ? static_cast<double>(work.usefulPasses) / work.lanePasses : 0;
        f.digest = frameDigestText(r.pixelDigests[k]);
    }
    return frames;
}

static GroupRecord groupRecord(const GroupFigures &g)
{
    const TimeStats &t = g.time;
    GroupRecord o;
    o.group = g.name;
    o.frames = t.count;
    // Left unrounded, unlike the frame times, which is why the reader compares it with their sum
    // within a tolerance.
    o.seconds = t.total;
    o.frames_per_second = g.framesPerSecond();
    // One rate for each run, in the order of the runs: 100 frames in 4 s give 25. The reader
    // matches them by position, so a run without time gets a 0 and is not left out.
    for (double s : g.runSeconds)
        o.frames_per_second_of_runs.push_back(s > 0 ? t.count / s : 0);
    o.median_ms = t.median * 1e3;
    o.p95_ms = t.p95 * 1e3;
    o.min_ms = t.min * 1e3;
    o.max_ms = t.max * 1e3;
    o.mean_ms = t.mean * 1e3;
    o.stddev_ms = t.stddev * 1e3;
    o.megapixels_per_second = g.megapixelsPerSecond();
    o.culled_share = g.culledShare();
    o.loop_passes = g.work.passes;
    o.loop_passes_per_second = g.iterationsPerSecond();
    o.lane_use = g.laneUse();
    o.chain_efficiency = g.chainEfficiency();
    o.throughput_efficiency = g.throughputEfficiency();
    return o;
}

static RunSetRecord runSetRecord(const Report &r, const RunSet &set)
{
    RunSetRecord o;
    o.kernel = set.kernel;
    o.threads = set.threads;
    // The team's figures describe the median run and not all the repeats together; checkRuns works
    // them out again from that same run.
    const TeamFigures team = teamFigures(set.median());
    o.team = TeamRecord{set.teamAdapts, team.median, team.min, team.max};
    o.median_run = set.medianRun;
    for (const RunTimes &t : set.runs) {
        RunRecord run;
        run.seconds = t.seconds;
        for (double s : t.frameSeconds)
            run.frame_ms.push_back(milliseconds(s));
        run.frame_threads = t.frameTeams;
        o.runs.push_back(run);
    }
    for (const GroupFigures &g : groupFigures(*r.workload, set, r.work, r.floor, r.throughput))
        o.groups.push_back(groupRecord(g));
    return o;
}

// The headline kernel at every thread count that ran with a fixed team,
// against one thread.
static std::vector<ScalingRecord> scalingRecords(const ReportRecord &o)
{
    // Pointers into the report's own list, which stays unchanged while they are in use, so sorting
    // moves no run sets.
    std::vector<const RunSetRecord *> sets;
    for (const RunSetRecord &s : o.run_sets)
        if (s.kernel == o.context.kernel && !s.team.adapts)
            sets.push_back(&s);
    std::sort(sets.begin(), sets.end(), [](auto a, auto b) { return a->threads < b->threads; });
    std::vector<ScalingRecord> rows;
    // After sorting, the first set has the fewest threads. If that is not one, there is no base
    // for a speed-up and the table stays empty.
    if (sets.empty() || sets[0]->threads != 1)
        return rows;
    // The first group is taken as the one of all frames, here and for every row, so groupFigures
    // has to put that one first.
    const double one = sets[0]->groups[0].frames_per_second;
    for (const RunSetRecord *s : sets) {
        const GroupRecord &all = s->groups[0];
        ScalingRecord row;
        row.threads = s->threads;
        row.frames_per_second = all.frames_per_second;
        // With 50 frames/s on one thread and 180 on four, the speed-up is 3.6 and the share of the
        // ideal 3.6 / 4 = 0.9.
        row.speed_up = one > 0 ? all.frames_per_second / one : 0;
        row.share_of_ideal = row.speed_up / s->threads;
        row.chain_efficiency = all.chain_efficiency;
        rows.push_back(row);
    }
    return rows;
}

// The scalar baseline against the vector kernels at the same thread count.
static std::vector<ScalarRecord> scalarRecords(const RunSetRecord &vector, const RunSetRecord &scalar)
{
    std::vector<ScalarRecord> rows;
    for (const char *name : {"all", "float", "double"}) {
        const GroupRecord *v = findGroup(vector, name), *s = findGroup(scalar, name);
        // A tour that never used one of the precisions has no such group, and so gets no row for
        // it.
        if (v == nullptr || s == nullptr)
            continue;
        // The times are divided the other way round from rates: 12 s scalar over 3 s vector is a
        // speed-up of 4.
        rows.push_back(ScalarRecord{name, v->frames, v->seconds, s->seconds, v->seconds > 0 ? s->seconds / v->seconds : 0});
    }
    return rows;
}

// Every kernel that ran side by side against the sse kernel, for all
// frames and each precision.
static std::vector<KernelRecord> kernelRecords(const ReportRecord &o)
{
    std::vector<KernelRecord> rows;
    const RunSetRecord *sse = headlineSetOf(o, kernelName(KERNEL_SSE));
    for (const std::string &kernel : o.context.kernels) {
        const RunSetRecord *set = headlineSetOf(o, kernel);
        for (const char *name : {"all", "float", "double"}) {
            // Without an sse set, or without this group in it, the base is null and the speed-up
            // is recorded as 0. The sse kernel's own rows come out as 1.
            const GroupRecord *g = findGroup(*set, name), *base = sse ? findGroup(*sse, name) : nullptr;
            if (g == nullptr)
                continue;
            const double baseFps = base ? base->frames_per_second : 0;
            rows.push_back(KernelRecord{kernel, name, g->frames, g->frames_per_second,
                                        baseFps > 0 ? g->frames_per_second / baseFps : 0, g->chain_efficiency,
                                        g->throughput_efficiency});
        }
    }
    return rows;
}

ThroughputFloorRecord throughputFloorRecord(const ThroughputFloor &t)
{
    return ThroughputFloorRecord{kernelName(t.kernel), t.floatSeconds * 1e9, t.floatVectors, t.doubleSeconds * 1e9,
                                 t.doubleVectors};
}

ReportRecord reportRecord(const Report &r)
{
    ReportRecord o;
    o.context = contextRecord(r);
    o.workload = workloadRecord(r);
    o.chain_float_ns = r.floor.floatSeconds * 1e9;
    o.chain_double_ns = r.floor.doubleSeconds * 1e9;
    o.throughput_floor = throughputFloorRecord(r.throughput);
    o.frames = frameRecords(r);
    // The tables below look sets up in this list, so it has to be complete first. The order is
    // kept, which leaves the headline set at index 0 for the reader.
    for (const RunSet &set : r.sets)
        o.run_sets.push_back(runSetRecord(r, set));
    if (r.kernels.size() > 1)
        o.kernels = kernelRecords(o);
    if (r.scaling)
        o.scaling = scalingRecords(o);
    if (r.scalar) {
        for (const RunSetRecord &s : o.run_sets) {
            // The scalar run is an ordinary run set known by its kernel name, and it is compared
            // with the first set.
            if (s.kernel == SCALAR_KERNEL_NAME) {
                o.scalar_threads = s.threads;
                o.scalar = scalarRecords(o.run_sets[0], s);
            }
        }
    }
    return o;
}

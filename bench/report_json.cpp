/*
 * Writes a whole Report as one JSON object and returns its text. A single writer is handed from
 * helper to helper, and each adds its part at the place the writer has reached, so the order of
 * calls is the order of the keys and every begin needs its matching end. Durations are held in
 * seconds and scaled where the key names another unit. The scalar and scaling parts are left out
 * when they have no rows, so a reader must allow for their absence.
 */
#include "report_json.h"

#include "json_writer.h"
#include "report_kernels.h"

// Opens no object of its own: the keys land in the one the caller has open. The total stays in
// seconds while the rest become milliseconds, so a median of 0.0125 is written as 12.5.
static void timeStats(JsonWriter *j, const TimeStats &t)
{
    j->value("frames", t.count);
    j->value("seconds", t.total);
    j->value("median_ms", t.median * 1e3);
    j->value("p95_ms", t.p95 * 1e3);
    j->value("min_ms", t.min * 1e3);
    j->value("max_ms", t.max * 1e3);
    j->value("mean_ms", t.mean * 1e3);
    j->value("stddev_ms", t.stddev * 1e3);
}

// Reads through r.workload, which must therefore be set.
static void context(JsonWriter *j, const Report &r)
{
    const SystemInfo &s = r.system;
    j->beginObject("context");
    j->value("date", s.date);
    j->value("version", s.version);
    j->value("cpu", s.cpu);
    j->value("logical_cpus", s.logicalCpus);
    j->value("cores", s.physicalCores);
    j->value("threads", r.vector.threads);
    j->value("compiler", s.compiler);
    j->value("build_type", s.buildType);
    j->value("flags", s.flags);
    j->value("optimised", s.optimised);
    j->value("other_busy_cpus", s.busyCpus);
    j->value("other_busy_cpus_during_runs", r.otherCpusDuring);
    j->value("busy_threads", r.busyThreads);
    j->beginObject("team");
    j->value("adapts", r.teamAdapts);
    j->value("median", r.team.median);
    j->value("min", r.team.min);
    j->value("max", r.team.max);
    j->endObject();
    j->value("width", r.width);
    j->value("height", r.height);
    j->value("window", r.window);
    j->value("workload", r.workload->tour ? "tour" : "fixed view");
    // Only a tour has these three keys; for a fixed view they are absent, not zero.
    if (r.workload->tour) {
        j->value("frames_per_phase", r.framesPerPhase);
        j->value("cursor_x", r.workload->cursorX);
        j->value("cursor_y", r.workload->cursorY);
    }
    j->value("frames", static_cast<long long>(r.workload->frames.size()));
    j->value("warmup_frames", static_cast<long long>(r.workload->warmup.size()));
    j->value("repeat", r.repeat);
    // Called while the context object is still open, so that what it writes belongs to the
    // context.
    kernelContextJson(j, r);
    j->endObject();
}

// The time figures sit directly beside the name in a group's object, not nested. An empty list
// still gives an empty array.
static void groups(JsonWriter *j, const std::vector<GroupFigures> &list)
{
    j->beginArray("groups");
    for (const GroupFigures &g : list) {
        j->beginObject();
        j->value("name", g.name);
        timeStats(j, g.time);
        j->value("frames_per_second", g.framesPerSecond());
        j->value("megapixels_per_second", g.megapixelsPerSecond());
        j->value("culled_share", g.culledShare());
        j->value("loop_passes", g.work.passes);
        j->value("loop_passes_per_second", g.iterationsPerSecond());
        j->value("lane_use", g.laneUse());
        j->value("efficiency", g.efficiency());
        j->value("throughput_efficiency", g.throughputEfficiency());
        j->endObject();
    }
    j->endArray();
}

std::string reportJson(const Report &r)
{
    JsonWriter j;
    j.beginObject();
    context(&j, r);

    // Seconds per pass become nanoseconds: 2e-9 is written as 2.
    j.beginObject("chain_floor");
    j.value("float_ns_per_pass", r.floor.floatSeconds * 1e9);
    j.value("double_ns_per_pass", r.floor.doubleSeconds * 1e9);
    j.endObject();

    j.beginObject("runs");
    j.value("count", r.repeat);
    j.value("median_run", r.vector.medianRun);
    j.beginArray("seconds");
    // Elements of an array have no key, hence the null name.
    for (const RunTimes &t : r.vector.runs)
        j.value(nullptr, t.seconds);
    j.endArray();
    // The frames of one run, not of all repeats together, as they are divided by the time of a
    // single run. The longest run gives the slowest rate: 600 frames with a median of 12 s, a
    // longest run of 15 s and a shortest of 10 s give 50, 40 and 60.
    const double frames = static_cast<double>(r.workload->frames.size());
    j.value("median_frames_per_second", frames / r.vector.median().seconds);
    j.value("slowest_frames_per_second", frames / r.vector.maxSeconds());
    j.value("fastest_frames_per_second", frames / r.vector.minSeconds());
    j.endObject();

    groups(&j, r.groups);
    kernelsJson(&j, r);

    if (!r.scalar.empty()) {
        j.beginObject("scalar");
        j.value("threads", r.scalarRuns.threads);
        j.value("frames_identical", true);
        j.beginArray("rows");
        for (const ScalarRow &s : r.scalar) {
            j.beginObject();
            j.value("name", s.name);
            j.value("frames", s.frames);
            j.value("vector_seconds", s.vectorSeconds);
            j.value("scalar_seconds", s.scalarSeconds);
            j.value("speed_up", s.speedUp);
            j.endObject();
        }
        j.endArray();
        j.endObject();
    }

    // Without rows the key is missing altogether, unlike "groups", which is written even when
    // empty.
    if (!r.scaling.empty()) {
        j.beginArray("scaling");
        for (const ScalingRow &s : r.scaling) {
            j.beginObject();
            j.value("threads", s.threads);
            j.value("seconds", s.seconds);
            j.value("frames_per_second", s.framesPerSecond);
            j.value("speed_up", s.speedUp);
            j.value("efficiency", s.efficiency);
            j.value("chain_efficiency", s.chainEfficiency);
            j.endObject();
        }
        j.endArray();
    }
    // Closes the outermost object; the text is taken only after that, when the JSON is complete.
    j.endObject();
    return j.text();
}

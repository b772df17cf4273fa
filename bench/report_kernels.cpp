/*
 * Flattens the figures of the kernel runs into rows of one kernel and one group, then writes those
 * same rows as a text table and as JSON, so the two outputs agree. The throughput floor is taken
 * straight from the report instead. kernelContextJson and kernelsJson both write a member named
 * "kernels", so they need different enclosing objects.
 */
#include "report_kernels.h"

#include "render/kernel_choice.h"

// The figures of one group of a kernel's median run, or null.
static const GroupFigures *findGroup(const KernelFigures &k, const std::string &name)
{
    for (const GroupFigures &g : k.groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

// Rows keep the order of r.kernels, so the rows of one kernel stand together; printKernels relies
// on this to print a name once per kernel.
std::vector<KernelRow> kernelRows(const Report &r)
{
    // Looked up before any row is built, because sse may stand after the kernels that are compared
    // with it.
    const KernelFigures *sse = nullptr;
    for (const KernelFigures &k : r.kernels)
        if (k.kernel == KERNEL_SSE)
            sse = &k;
    std::vector<KernelRow> rows;
    for (const KernelFigures &k : r.kernels) {
        // These names fix the order of the rows within a kernel. A group the run does not have
        // gives no row, so a kernel may have fewer than three.
        for (const char *name : {"all", "float", "double"}) {
            const GroupFigures *g = findGroup(k, name);
            if (!g)
                continue;
            const GroupFigures *base = sse ? findGroup(*sse, name) : nullptr;
            const double fps = g->framesPerSecond();
            // A base of 0 means there is nothing to compare with and avoids a division by zero:
            // 120 frames/s over a base of 40 gives 3, sse over itself gives 1, no base gives 0.
            const double baseFps = base ? base->framesPerSecond() : 0;
            rows.push_back(KernelRow{k.kernel, name, g->time.count, fps, baseFps > 0 ? fps / baseFps : 0,
                                     g->efficiency(), g->throughputEfficiency()});
        }
    }
    return rows;
}

void printThroughputFloor(std::FILE *out, const Report &r)
{
    const ThroughputFloor &t = r.throughput;
    std::fprintf(out,
                 "throughput floor: %.3f ns per group pass in float (%d vectors), %.3f ns in double (%d), "
                 "on %s vectors\n",
                 t.floatSeconds * 1e9, t.floatVectors, t.doubleSeconds * 1e9, t.doubleVectors,
                 t.kernel == KERNEL_AVX2 ? "AVX2" : "SSE2");
}

void printKernels(std::FILE *out, const Report &r)
{
    std::fprintf(out, "\nkernels side by side (median of %d run%s each, %d thread%s)\n", r.repeat,
                 r.repeat == 1 ? "" : "s", r.vector.threads, r.vector.threads == 1 ? "" : "s");
    std::fprintf(out, "%-10s %-7s %6s %10s %9s %6s %6s\n", "kernel", "group", "frames", "frames/s", "speed-up",
                 "chain", "thrpt");
    // Must not equal a real kernel number, or the first row would be printed without its name.
    int previous = -1;
    for (const KernelRow &k : kernelRows(r)) {
        // The dash stays when the row has no baseline, so the column never shows a misleading
        // 0.00x.
        char speedUp[16] = "-";
        if (k.speedUp > 0)
            std::snprintf(speedUp, sizeof speedUp, "%.2fx", k.speedUp);
        std::fprintf(out, "%-10s %-7s %6d %10.2f %9s %6.2f %6.2f\n", k.kernel == previous ? "" : kernelName(k.kernel),
                     k.group.c_str(), k.frames, k.framesPerSecond, speedUp, k.chainEfficiency,
                     k.throughputEfficiency);
        previous = k.kernel;
    }
    std::fprintf(out, "(speed-up: frames/s over sse's; chain, thrpt: efficiency per thread against the\n"
                      " chain floor and against the throughput floor)\n");
}

void kernelContextJson(JsonWriter *j, const Report &r)
{
    j->value("kernel", kernelName(r.kernels.empty() ? KERNEL_SSE : r.kernels[0].kernel));
    j->beginArray("kernels");
    for (const KernelFigures &k : r.kernels)
        j->value(nullptr, kernelName(k.kernel));
    j->endArray();
}

void kernelsJson(JsonWriter *j, const Report &r)
{
    const ThroughputFloor &t = r.throughput;
    j->beginObject("throughput_floor");
    j->value("vectors_of", kernelName(t.kernel));
    j->value("float_ns_per_group_pass", t.floatSeconds * 1e9);
    j->value("float_vectors", t.floatVectors);
    j->value("double_ns_per_group_pass", t.doubleSeconds * 1e9);
    j->value("double_vectors", t.doubleVectors);
    j->endObject();

    // Computed once for all kernels; the inner loop below picks out the rows whose kernel number
    // matches.
    const std::vector<KernelRow> rows = kernelRows(r);
    j->beginArray("kernels");
    for (const KernelFigures &k : r.kernels) {
        j->beginObject();
        j->value("kernel", kernelName(k.kernel));
        j->value("median_run", k.runs.medianRun);
        j->beginArray("seconds");
        for (const RunTimes &t : k.runs.runs)
            j->value(nullptr, t.seconds);
        j->endArray();
        j->beginArray("groups");
        for (const KernelRow &row : rows) {
            if (row.kernel != k.kernel)
                continue;
            j->beginObject();
            j->value("name", row.group);
            j->value("frames", row.frames);
            j->value("frames_per_second", row.framesPerSecond);
            // Left out rather than written as 0, so whoever reads the JSON must treat this member
            // as optional.
            if (row.speedUp > 0)
                j->value("speed_up_over_sse", row.speedUp);
            j->value("chain_efficiency", row.chainEfficiency);
            j->value("throughput_efficiency", row.throughputEfficiency);
            j->endObject();
        }
        j->endArray();
        j->endObject();
    }
    j->endArray();
}

/*
 * Prints a report in two parts: printContext describes the machine, the build and the workload,
 * and printReport gives the measured figures. Both only read the Report and format it; rates and
 * efficiencies come from its figures or from kernelRows by way of printKernels. Optional sections
 * appear only when their data is there. The first kernel and the first group stand for the whole
 * run wherever a single figure is wanted, so their order in the report matters.
 */
#include "report_text.h"

#include "report_kernels.h"

#include "render/kernel_choice.h"

void printContext(std::FILE *out, const Report &r)
{
    const SystemInfo &s = r.system;
    std::fprintf(out, "mandel-bench %s\n", s.version.c_str());
    std::fprintf(out, "CPU:        %s\n", s.cpu.c_str());
    // A core count of 0 or less counts as unknown, and only the logical CPUs are then given.
    if (s.physicalCores > 0)
        std::fprintf(out, "cores:      %d logical CPUs, %d cores\n", s.logicalCpus, s.physicalCores);
    else
        std::fprintf(out, "cores:      %d logical CPUs\n", s.logicalCpus);
    // With an adapting team the thread count is an upper limit, not the number each frame gets;
    // printRunContext later tells what the frames really had.
    if (r.teamAdapts)
        std::fprintf(out, "threads:    up to %d OpenMP thread%s, leaving the cores other work uses\n",
                     r.vector.threads, r.vector.threads == 1 ? "" : "s");
    else
        std::fprintf(out, "threads:    %d OpenMP thread%s\n", r.vector.threads, r.vector.threads == 1 ? "" : "s");
    std::fprintf(out, "compiler:   %s\n", s.compiler.c_str());
    std::fprintf(out, "build:      %s, flags: %s\n", s.buildType.c_str(), s.flags.c_str());
    if (!s.optimised)
        std::fprintf(out, "WARNING:    this build is not optimised; its figures say little about the machine\n");
    // A negative reading means the load is not known, so the line is dropped; 0 is a real reading
    // and is printed.
    if (s.busyCpus >= 0)
        std::fprintf(out, "other work: %.1f CPUs busy just before the run\n", s.busyCpus);
    // An adapting team gives way to other programs by itself, so the warning is kept for a fixed
    // team.
    if (s.busyCpus > BUSY_CPUS && !r.teamAdapts)
        std::fprintf(out, "WARNING:    other programs are running; figures with many threads will suffer\n");
    if (r.busyThreads > 0)
        std::fprintf(out, "busy:       %d busy thread%s of mandel-bench's own during the timed runs (--busy)\n",
                     r.busyThreads, r.busyThreads == 1 ? "" : "s");
    // The workload is held by pointer and must be set before this is called; there is no check for
    // null.
    const Workload &w = *r.workload;
    std::fprintf(out, "image:      %d x %d%s\n", r.width, r.height, r.window ? ", in a window" : "");
    if (w.tour)
        std::fprintf(out, "workload:   tour, %d frames zooming in and %d out at pixel (%d, %d)\n", r.framesPerPhase,
                     r.framesPerPhase, w.cursorX, w.cursorY);
    else
        std::fprintf(out, "workload:   %zu frames of a fixed view\n", w.frames.size());
    std::fprintf(out, "warm-up:    %zu frames; runs: %d\n", w.warmup.size(), r.repeat);
    // The padding makes up for the plural s: "kernel:" with five spaces and "kernels:" with four
    // both take 12 columns, like the labels above.
    std::fprintf(out, "kernel%s:%s", r.kernels.size() == 1 ? "" : "s", r.kernels.size() == 1 ? "     " : "    ");
    for (size_t n = 0; n < r.kernels.size(); n++)
        std::fprintf(out, "%s%s", n ? ", " : "", kernelName(r.kernels[n].kernel));
    if (r.kernels.size() > 1)
        std::fprintf(out, " (run side by side; all but the kernels table are for %s)",
                     kernelName(r.kernels[0].kernel));
    std::fprintf(out, "\n");
    std::fprintf(out, "chain floor: %.3f ns per loop pass in float, %.3f ns in double (one thread)\n",
                 r.floor.floatSeconds * 1e9, r.floor.doubleSeconds * 1e9);
    printThroughputFloor(out, r);
    // Pushes the context out of the stream's buffer now, so it can be seen before whatever is
    // printed next, however long that takes.
    std::fflush(out);
}

static void printGroups(std::FILE *out, const std::vector<GroupFigures> &groups)
{
    // printf pads by bytes, not by columns. In UTF-8 ± and σ take two bytes each, so 18 here, 16
    // in the units line and 17 in the rows (one ±) all come to 16 columns. Changing one of these
    // widths alone breaks the alignment.
    std::fprintf(out, "%-11s %6s %8s %9s %7s %7s %7s %7s %18s %8s %6s %9s %5s %5s\n", "", "frames", "seconds",
                 "frames/s", "median", "p95", "min", "max", "mean ± σ", "Mpixel/s", "culled", "Miter/s", "eff.",
                 "lanes");
    std::fprintf(out, "%-11s %6s %8s %9s %7s %7s %7s %7s %16s %8s %6s %9s %5s %5s\n", "", "", "", "", "ms", "ms",
                 "ms", "ms", "ms", "", "", "", "", "");
    for (const GroupFigures &g : groups) {
        const TimeStats &t = g.time;
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.3f ± %.3f", t.mean * 1e3, t.stddev * 1e3);
        // Times are kept in seconds and shown in ms except for the total; shares are fractions, so
        // a lane use of 0.87 prints as 87%.
        std::fprintf(out, "%-11s %6d %8.3f %9.2f %7.3f %7.3f %7.3f %7.3f %17s %8.1f %5.1f%% %9.1f %5.2f %4.0f%%\n",
                     g.name.c_str(), t.count, t.total, g.framesPerSecond(), t.median * 1e3, t.p95 * 1e3,
                     t.min * 1e3, t.max * 1e3, spread, g.megapixelsPerSecond(), 100 * g.culledShare(),
                     g.iterationsPerSecond() * 1e-6, g.efficiency(), 100 * g.laneUse());
    }
}

// What the timed runs met: the other work and the team it left.
static void printRunContext(std::FILE *out, const Report &r)
{
    if (r.otherCpusDuring >= 0)
        std::fprintf(out, "other work: %.1f CPUs busy during the timed runs\n", r.otherCpusDuring);
    const TeamFigures &t = r.team;
    std::fprintf(out, "team:       %d thread%s per frame (median; min %d, max %d)%s\n", t.median,
                 t.median == 1 ? "" : "s", t.min, t.max, r.teamAdapts ? ", following the load" : ", fixed");
}

void printReport(std::FILE *out, const Report &r)
{
    std::fprintf(out, "\n");
    printRunContext(out, r);
    printGroups(out, r.groups);
    std::fprintf(out,
                 "(Miter/s: kernel loop passes per second; eff.: per thread, against the chain floor;\n"
                 " lanes: share of lane passes before each lane's own escape)\n");

    // groups[0] is taken as the figures of the whole run. Without groups both values are 0, and
    // the closing lines still print.
    const double fps = r.groups.empty() ? 0 : r.groups[0].framesPerSecond();
    // The slowest rate comes from the longest run: 100 frames in runs of 2 s to 4 s give 25.00 for
    // the slowest and 50.00 for the fastest.
    const double frames = r.groups.empty() ? 0 : r.groups[0].time.count;
    if (r.repeat > 1)
        std::fprintf(out, "\nruns: %d; median %.2f frames/s (slowest %.2f, fastest %.2f)\n", r.repeat, fps,
                     frames / r.vector.maxSeconds(), frames / r.vector.minSeconds());

    printKernels(out, r);

    // The heading says that the frames are identical without testing it here, so rows belong in
    // r.scalar only once the frames have been compared.
    if (!r.scalar.empty()) {
        std::fprintf(out, "\nvector kernels against the scalar implementation (%d thread%s; every frame identical%s)\n",
                     r.scalarRuns.threads, r.scalarRuns.threads == 1 ? "" : "s",
                     r.kernels.size() > 1 ? " on every kernel" : "");
        std::fprintf(out, "%-8s %7s %14s %14s %9s\n", "", "frames", "vector s", "scalar s", "speed-up");
        for (const ScalarRow &s : r.scalar)
            std::fprintf(out, "%-8s %7d %14.3f %14.3f %8.2fx\n", s.name.c_str(), s.frames, s.vectorSeconds,
                         s.scalarSeconds, s.speedUp);
    }

    if (!r.scaling.empty()) {
        std::fprintf(out, "\nscaling (median of %d runs each)\n", r.repeat);
        // The two efficiencies differ: a speed-up of 3 on 4 threads gives 0.75 in the first
        // column, while the second measures against the chain floor.
        std::fprintf(out, "%7s %10s %9s %10s %5s\n", "threads", "frames/s", "speed-up", "efficiency", "eff.");
        for (const ScalingRow &s : r.scaling)
            std::fprintf(out, "%7d %10.2f %8.2fx %10.2f %5.2f\n", s.threads, s.framesPerSecond, s.speedUp,
                         s.efficiency, s.chainEfficiency);
        std::fprintf(out, "(efficiency: speed-up / threads; eff.: per thread, against the chain floor, which\n"
                          " does not depend on the clock the processor happens to run at)\n");
    }

    std::fprintf(out, "\nframes: %.0f\nseconds: %.3f\nframes/sec: %.2f\n", frames,
                 r.groups.empty() ? 0 : r.groups[0].time.total, fps);
}

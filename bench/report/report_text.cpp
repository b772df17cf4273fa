/*
 * Prints a run's report for the terminal in two halves, one on each side of the timed runs.
 * printContext works from the Report and writes the machine, the build, the workload and the
 * floors; printFigures works from the ReportRecord and writes its tables. Both write straight to
 * the stream they are given and keep nothing between calls. A negative count of busy CPUs or a
 * quota of zero means there is no figure, and its line is left out.
 */
#include "report/report_text.h"

#include "record/record_text.h"
#include "record/report_record.h"
#include "report/wording.h"
#include "text.h"

#include "render/kernel_choice.h"

#include <algorithm>
#include <string>

// The workload pointer must be set and at least one kernel listed, as both are read
// unconditionally. With a team that adapts, threads is an upper limit and not the size of the
// team.
void printContext(std::FILE *out, const Report &r, int threads)
{
    const SystemInfo &s = r.system;
    std::fprintf(out, "mandel-bench %s\n", s.version.c_str());
    std::fprintf(out, "CPU:        %s\n", s.cpu.c_str());
    // Under taskset the process has fewer CPUs than the machine.
    std::string cpus = plural(s.logicalCpus, "logical CPU", "logical CPUs");
    if (s.machineCpus > s.logicalCpus)
        cpus = std::to_string(s.logicalCpus) + " of the machine's " + std::to_string(s.machineCpus) + " CPUs";
    if (s.physicalCores > 0)
        cpus += ", " + plural(s.physicalCores, "core", "cores");
    std::fprintf(out, "cores:      %s\n", cpus.c_str());
    if (s.cpuQuota > 0)
        std::fprintf(out, "CPU quota:  %s\n", plural(s.cpuQuota, "CPU", "CPUs").c_str());
    if (r.teamAdapts)
        std::fprintf(out, "threads:    up to %s, leaving the cores other work uses\n",
                     plural(threads, "OpenMP thread", "OpenMP threads").c_str());
    else
        std::fprintf(out, "threads:    %s\n", plural(threads, "OpenMP thread", "OpenMP threads").c_str());
    std::fprintf(out, "compiler:   %s\n", s.compiler.c_str());
    // The label and its padding take 12 characters, the same number that is passed for the
    // wrapping.
    std::fprintf(out, "%s\n", wrapText("build:      " + s.buildType + ", flags: " + s.flags, 100, 12).c_str());
    if (!s.optimised)
        std::fprintf(out, "WARNING:    this build is not optimised; its figures say little about the machine\n");
    if (s.busyCpus >= 0)
        std::fprintf(out, "other work: %.1f CPUs busy just before the run\n", s.busyCpus);
    // Only a fixed team of several threads that shares cores with the
    // other work waits for it.
    const int usable = s.cpuQuota > 0 ? std::min(s.logicalCpus, s.cpuQuota) : s.logicalCpus;
    // With 16 usable CPUs and 12 threads, 4 are spare, and the warning comes once the other work
    // exceeds 4 plus BUSY_CPUS. The max keeps the spare count at 0 when there are more threads
    // than CPUs.
    if (!r.teamAdapts && threads > 1 && s.busyCpus > std::max(0, usable - threads) + BUSY_CPUS)
        std::fprintf(out, "WARNING:    other programs are running; figures with many threads will suffer\n");
    if (r.busyThreads > 0)
        std::fprintf(out, "busy:       %s of mandel-bench's own during the timed runs (--busy)\n",
                     plural(r.busyThreads, "busy thread", "busy threads").c_str());
    const Workload &w = *r.workload;
    std::fprintf(out, "image:      %d x %d%s\n", r.width, r.height, r.window ? ", in a window" : "");
    if (w.tour)
        std::fprintf(out, "workload:   tour, %s zooming in and %d out at pixel (%d, %d)\n",
                     plural(r.framesPerPhase, "frame", "frames").c_str(), r.framesPerPhase, w.cursorX, w.cursorY);
    else
        std::fprintf(out, "workload:   %s of a fixed view\n",
                     plural(static_cast<long long>(w.frames.size()), "frame", "frames").c_str());
    std::fprintf(out, "warm-up:    %s; %s\n", plural(static_cast<long long>(w.warmup.size()), "frame", "frames").c_str(),
                 plural(r.repeat, "run", "runs").c_str());
    std::vector<std::string> kernels;
    for (int k : r.kernels)
        kernels.push_back(kernelName(k));
    // With several kernels the first one listed is the headline kernel, which the tables other
    // than the kernels table describe.
    if (kernels.size() == 1)
        std::fprintf(out, "kernel:     %s\n", kernels[0].c_str());
    else
        std::fprintf(out, "kernels:    %s (run side by side; all but the kernels table are for %s)\n",
                     kernelsText(kernels).c_str(), kernels[0].c_str());
    // The floors are held in seconds and shown in nanoseconds: 5e-10 prints as 0.500.
    std::fprintf(out, "chain floor: %.3f ns per loop pass in float, %.3f ns in double (one thread)\n",
                 r.floor.floatSeconds * 1e9, r.floor.doubleSeconds * 1e9);
    std::fprintf(out, "throughput floor: %s\n", throughputFloorText(throughputFloorRecord(r.throughput)).c_str());
    // Without the flush a buffered stream could hold the context back until after the runs.
    std::fflush(out);
}

static void printScalar(std::FILE *out, const ReportRecord &r)
{
    // The check in brackets after the heading, or below it when both do
    // not fit in 100 columns.
    const std::string heading = scalarHeading(r), check = "(" + scalarCheckText(r) + ")";
    // The 1 is the space between them: a heading of 70 columns and a check of 29 just fit, while a
    // check of 30 goes on its own line.
    const bool oneLine = displayWidth(heading) + 1 + displayWidth(check) <= 100;
    std::fprintf(out, "\n%s%s%s\n", heading.c_str(), oneLine ? " " : "\n", check.c_str());
    std::fputs(textTable(scalarTable(r)).c_str(), out);
}

void printFigures(std::FILE *out, const ReportRecord &r, bool wide)
{
    const RunSetRecord &headline = r.run_sets[0];
    // What the timed runs met: the other work and the team it left.
    std::fprintf(out, "\n");
    if (r.context.other_busy_cpus_during_runs >= 0)
        std::fprintf(out, "other work: %.1f CPUs busy during the timed runs\n", r.context.other_busy_cpus_during_runs);
    std::fprintf(out, "team:       %s\n", teamText(headline.team).c_str());
    // Only this table follows the wide setting; the others are drawn with the default.
    std::fputs(textTable(groupsTable(headline), wide).c_str(), out);
    if (!r.kernels.empty())
        std::fprintf(out, "\n%s", textTable(kernelsTable(r)).c_str());
    if (!r.scalar.empty())
        printScalar(out, r);
    if (!r.scaling.empty())
        std::fprintf(out, "\n%s", textTable(scalingTable(r)).c_str());
}


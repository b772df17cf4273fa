// The context printed above a run, from a report filled in by hand: the
// CPUs the run may use against the machine's, the CPU quota, and the
// warning about other work only where it holds the team up.
#include "report/report_text.h"

#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string contextOf(const Report &report, int threads)
{
    char *text = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    printContext(out, report, threads);
    // Closing the stream brings `text` and `size` up to date, so they are read only after it. The
    // buffer belongs to the caller, hence the copy into a string and the free.
    std::fclose(out);
    const std::string context(text, size);
    std::free(text);
    return context;
}

// A quota of 0 stands for none and a negative `busy` for other work that could not be measured.
// Physical cores follow the machine's CPUs, not the run's, so a pinned run on 6 of 15 CPUs still
// says 15 cores.
Report reportOn(int cpus, int machineCpus, int quota, double busy, bool adapts)
{
    // Static because the report keeps only a pointer to it, which must hold after this function
    // returns.
    static const Workload workload;
    Report r;
    r.system.cpu = "test CPU";
    r.system.logicalCpus = cpus;
    r.system.machineCpus = machineCpus;
    r.system.physicalCores = machineCpus;
    r.system.cpuQuota = quota;
    r.system.busyCpus = busy;
    r.system.optimised = true;
    r.workload = &workload;
    r.teamAdapts = adapts;
    r.repeat = 1;
    r.kernels = {KERNEL_SSE};
    return r;
}

TEST(BenchContext, TheCpusOfTheRunAndOfTheMachine)
{
    EXPECT_NE(contextOf(reportOn(15, 15, 0, 0, true), 15).find("\ncores:      15 logical CPUs, 15 cores\n"),
              std::string::npos);
    const std::string pinned = contextOf(reportOn(6, 15, 0, 0, true), 6);
    EXPECT_NE(pinned.find("\ncores:      6 of the machine's 15 CPUs, 15 cores\n"), std::string::npos) << pinned;
    EXPECT_EQ(pinned.find("CPU quota"), std::string::npos) << pinned;
    const std::string quota = contextOf(reportOn(6, 15, 4, 0, true), 4);
    EXPECT_NE(quota.find("\nCPU quota:  4 CPUs\n"), std::string::npos) << quota;
}

TEST(BenchContext, OtherWorkIsAWarningOnlyForAFixedTeamItHoldsUp)
{
    // A fixed team warns when it and the other work do not fit the CPUs: 4 threads and 2.6 busy
    // make 6.6 on 6 CPUs, which warns, while 4 and 2.0 fit in 15. Under a quota of 4, a busy 0.4
    // is let pass and 1.0 is not.
    const struct {
        const char *what;
        int cpus, quota;
        double busy;
        bool adapts;
        int threads;
        bool warns;
    } cases[] = {
        {"every core taken by a fixed team", 15, 0, 1.0, false, 15, true},
        {"one thread is not held up", 15, 0, 3.0, false, 1, false},
        {"a small team leaves the busy cores free", 15, 0, 2.0, false, 4, false},
        {"a small team on few CPUs", 6, 0, 2.6, false, 4, true},
        {"within the CPUs of a quota", 15, 4, 0.4, false, 4, false},
        {"beyond the CPUs of a quota", 15, 4, 1.0, false, 4, true},
        {"a team larger than the CPUs, nothing else running", 4, 0, 0.1, false, 8, false},
        {"an adapting team leaves the cores", 15, 0, 5.0, true, 15, false},
        {"other work unknown", 15, 0, -1, false, 15, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string context = contextOf(reportOn(c.cpus, 15, c.quota, c.busy, c.adapts), c.threads);
        // Comparing the search's outcome with `warns` checks both ways: a missing warning fails,
        // and so does a needless one.
        EXPECT_EQ(context.find("WARNING:    other programs are running") != std::string::npos, c.warns) << context;
    }
}

} // namespace

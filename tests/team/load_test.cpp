// Reading the load: /proc/stat text from a fixture, readings worked out
// from two snapshots, and the render threads' own processor time followed
// across teams of different sizes.
#include "shared/load.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <ctime>

namespace {

// The mask starts as uninitialised stack memory, so it must be cleared before single CPUs are set
// in it.
cpu_set_t maskOf(std::initializer_list<int> cpus)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu : cpus)
        CPU_SET(cpu, &mask);
    return mask;
}

// user nice system idle iowait irq softirq steal guest guest_nice
const char STAT[] = "cpu  100 1 50 1000 10 1 5 7 0 0\n"
                    "cpu0 10 1 5 100 1 0 2 3 0 0\n"
                    "cpu1 20 0 10 200 2 1 1 0 0 0\n"
                    "cpu2 30 0 15 300 3 0 0 4 0 0\n"
                    "cpu3 40 0 20 400 4 0 2 0 0 0\n"
                    "intr 12345 0 0 7\n"
                    "ctxt 999\n"
                    "procs_running 3\n";

// The first line of STAT, the total of the whole machine, must not be counted. For CPUs 1 and 3
// busy is 32 + 62 = 94 and idle is 202 + 404 = 606.
TEST(LoadParsing, SumsTheCpusOfTheMaskOnly)
{
    CpuTimes t;
    ASSERT_TRUE(parseCpuTimes(STAT, maskOf({1, 3}), &t));
    EXPECT_EQ(t.cpus, 2);
    EXPECT_EQ(t.busy, (20 + 10 + 1 + 1) + (40 + 20 + 2)); // user nice system irq softirq
    EXPECT_EQ(t.idle, (200 + 2) + (400 + 4));              // idle iowait

    // The same t is used again, so a parse must replace the old sums: busy is 18 here, not 94 +
    // 18.
    ASSERT_TRUE(parseCpuTimes(STAT, maskOf({0}), &t));
    EXPECT_EQ(t.busy, 10 + 1 + 5 + 2) << "steal is neither busy nor idle";
    EXPECT_EQ(t.idle, 100 + 1);
}

// A CPU line needs at least four numbers, and later fields that are absent count as zero: "5 0 3
// 90" gives busy 5 + 0 + 3 = 8 and idle 90. A line that can't be used doesn't stop the lines after
// it from being read.
TEST(LoadParsing, OddLinesAreSkipped)
{
    struct Case {
        const char *what, *text;
        bool found;
        double busy, idle;
    };
    const Case cases[] = {
        {"an old kernel's four fields", "cpu0 5 0 3 90\n", true, 8, 90},
        {"no newline at the end", "cpu0 5 0 3 90 1 0 0 0", true, 8, 91},
        {"too few fields", "cpu0 5 0 3\ncpu1 1 1 1 1\n", true, 3, 1},
        {"a name without a number", "cpux 1 2 3 4\ncpu 1 2 3 4\n", false, 0, 0},
        {"text for a field", "cpu0 a b c d\n", false, 0, 0},
        {"a CPU beyond any mask", "cpu99999 1 2 3 4\ncpu1 1 0 0 9\n", true, 1, 9},
        {"no CPU of the mask", "cpu5 1 2 3 4\n", false, 0, 0},
        {"nothing", "", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CpuTimes t;
        // The sums are checked even where nothing is found, so a failed parse must leave a fresh
        // CpuTimes at zero.
        EXPECT_EQ(parseCpuTimes(c.text, maskOf({0, 1}), &t), c.found);
        EXPECT_EQ(t.busy, c.busy);
        EXPECT_EQ(t.idle, c.idle);
    }
}

// This uses the real /proc/stat: the CPUs summed there must be as many as the process is allowed
// to run on.
TEST(LoadParsing, TheMachineItselfCanBeRead)
{
    cpu_set_t mask;
    const int cpus = allowedCpus(&mask);
    EXPECT_GE(cpus, 1);
    const LoadSnapshot s = takeLoadSnapshot();
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.times.cpus, cpus);
    EXPECT_GT(s.times.busy + s.times.idle, 0);
}

// Builds a snapshot from seconds. The busy and idle times are held in clock ticks, as /proc/stat
// gives them, so they are scaled here: at 100 ticks a second, 101.5 s becomes 10150.
LoadSnapshot snapshot(double wall, double busySeconds, double idleSeconds, double render, int cpus = 4)
{
    const double ticks = sysconf(_SC_CLK_TCK);
    LoadSnapshot s;
    s.valid = true;
    s.wallSeconds = wall;
    s.times.cpus = cpus;
    s.times.busy = busySeconds * ticks;
    s.times.idle = idleSeconds * ticks;
    s.renderSeconds = render;
    return s;
}

// Over 0.5 s the busy time grows by 1.5 s, which is 3 CPUs. The render threads used 0.5 s of it,
// which is 1 CPU, and that leaves 2 for other work. Idle time grows by 0.5 s, the fourth CPU.
TEST(LoadReadings, OtherWorkIsBusyTimeLessTheRenderThreads)
{
    const LoadReading r = loadBetween(snapshot(10.0, 100, 50, 20), snapshot(10.5, 101.5, 50.5, 20.5));
    EXPECT_DOUBLE_EQ(r.seconds, 0.5);
    EXPECT_DOUBLE_EQ(r.otherCpus, 2.0);
    EXPECT_DOUBLE_EQ(r.ownCpus, 1.0);
    EXPECT_DOUBLE_EQ(r.idleCpus, 1.0);

    // Clock ticks are coarse: render threads may seem to have used more
    // than the CPUs did.
    const LoadReading coarse = loadBetween(snapshot(0, 0, 0, 0), snapshot(0.2, 0.79, 0, 0.8));
    // Busy is 0.79 / 0.2 = 3.95 CPUs against 4 for the render threads. The difference of -0.05
    // must come out as zero, not as negative load.
    EXPECT_EQ(coarse.otherCpus, 0);
    EXPECT_DOUBLE_EQ(coarse.ownCpus, 4.0);
}

TEST(LoadReadings, NothingToCompareGivesAnEmptyReading)
{
    LoadSnapshot unreadable = snapshot(1, 2, 3, 4);
    unreadable.valid = false;
    const LoadSnapshot base = snapshot(0, 0, 0, 0);
    // The four pairs are an invalid snapshot on either side, no wall time between the two, and a
    // CPU count that went from 4 to 5, which makes the sums incomparable.
    for (const LoadReading &r : {loadBetween(base, unreadable), loadBetween(unreadable, base),
                                 loadBetween(base, base), loadBetween(base, snapshot(1, 2, 1, 0, 5))}) {
        EXPECT_EQ(r.seconds, 0);
        EXPECT_EQ(r.otherCpus, 0);
        EXPECT_EQ(r.ownCpus, 0);
        EXPECT_EQ(r.idleCpus, 0);
    }
}

// This clock advances only while the calling thread runs, so time spent waiting for a core is not
// counted.
double threadClock()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Every thread of a team of `threads` works until its own clock has moved
// on by `seconds`, however busy the machine.
void burn(int threads, double seconds)
{
    omp_set_num_threads(threads);
#pragma omp parallel
    {
        // Declared inside the parallel region, so each thread has its own deadline on its own
        // clock.
        const double until = threadClock() + seconds;
        // volatile keeps the compiler from dropping the multiplications.
        volatile double x = 1;
        while (threadClock() < until)
            x = x * 1.0000001;
    }
}

TEST(LoadReadings, RenderThreadsAreFollowedAcrossTeamChanges)
{
    const int saved = omp_get_max_threads();
    // Earlier tests may already have used render time, so growth is measured from here rather than
    // from zero.
    double total = renderThreadSeconds();
    for (int team : {3, 1, 4, 2}) {
        SCOPED_TRACE(testing::Message() << "team of " << team);
        burn(team, 0.02);
        const double now = renderThreadSeconds();
        // A team of 3 burning 0.02 s each must add at least 0.06 s, less a microsecond for
        // rounding. As the team shrinks and grows, the total must neither lose the time of threads
        // that left nor count it twice.
        EXPECT_GE(now - total, team * 0.02 - 1e-6);
        EXPECT_LT(now - total, team * 0.02 + 1.0) << "only the team's own time";
        total = now;
    }
    // burn leaves its own team size set, so the earlier one is restored for later tests.
    omp_set_num_threads(saved);
}

} // namespace

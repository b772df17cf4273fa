#include "shared/load.h"

#include <omp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

// Reads one "cpuN f1 f2 ..." line; false for the all-CPU line "cpu ..." or
// anything else.
static bool parseCpuLine(const char *line, int *cpu, unsigned long long fields[8], int *count)
{
    if (line[0] != 'c' || line[1] != 'p' || line[2] != 'u' || line[3] < '0' || line[3] > '9')
        return false;
    char *end = nullptr;
    const long index = std::strtol(line + 3, &end, 10);
    if (*end != ' ' || index < 0)
        return false;
    *cpu = static_cast<int>(index);
    *count = 0;
    const char *p = end;
    while (*count < 8) {
        while (*p == ' ')
            p++;
        if (*p < '0' || *p > '9')
            break;
        fields[(*count)++] = std::strtoull(p, &end, 10);
        p = end;
    }
    return *count >= 4; // user nice system idle, on every kernel
}

bool parseCpuTimes(const std::string &text, const cpu_set_t &mask, CpuTimes *times)
{
    *times = CpuTimes();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        int cpu, count;
        unsigned long long f[8] = {};
        if (!parseCpuLine(line.c_str(), &cpu, f, &count) || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &mask))
            continue;
        // f: user nice system idle iowait irq softirq steal
        times->busy += static_cast<double>(f[0] + f[1] + f[2] + f[5] + f[6]);
        times->idle += static_cast<double>(f[3] + f[4]);
        times->cpus++;
    }
    return times->cpus > 0;
}

static void threadMask(cpu_set_t *mask)
{
    CPU_ZERO(mask);
    if (sched_getaffinity(0, sizeof *mask, mask) != 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (long cpu = 0; cpu < online && cpu < CPU_SETSIZE; cpu++)
            CPU_SET(cpu, mask);
    }
}

// The OpenMP runtime binds the first thread to one place in its own
// initialiser, before main, when OMP_PROC_BIND, OMP_PLACES or
// GOMP_CPU_AFFINITY ask it to; that thread's mask then says nothing of the
// process's CPUs. An entry of the executable's pre-initialisation array
// runs before any shared library's initialiser (the runtime's among them):
// there the mask is still the one the process was started with.
static cpu_set_t processCpus;
static bool processCpusKnown = false;

static void takeStartingCpus(int, char **, char **)
{
    threadMask(&processCpus);
    processCpusKnown = true;
}

__attribute__((section(".preinit_array"), used)) static void (*const takeStartingCpusEarly)(int, char **, char **) =
    takeStartingCpus;

// The calling thread's mask as last seen. While it stays as the runtime
// left it, the process's CPUs are those it started with; a change (taskset
// -p on the running program) is the user's, and is followed.
static cpu_set_t lastThreadCpus;
static bool lastThreadCpusKnown = false;

int allowedCpus(cpu_set_t *mask)
{
    cpu_set_t now;
    threadMask(&now);
    if (!lastThreadCpusKnown) {
        // Without binding the thread's own mask is the process's.
        if (!processCpusKnown || omp_get_proc_bind() == omp_proc_bind_false)
            processCpus = now;
        processCpusKnown = true;
        lastThreadCpus = now;
        lastThreadCpusKnown = true;
    } else if (!CPU_EQUAL(&now, &lastThreadCpus)) {
        processCpus = now;
        lastThreadCpus = now;
    }
    *mask = processCpus;
    return CPU_COUNT(mask);
}

// The CPU lines come first in /proc/stat; the rest (interrupt counts among
// them, long on a large machine) is not needed.
static bool readCpuTimes(CpuTimes *times)
{
    std::ifstream in("/proc/stat");
    std::string text, line;
    while (std::getline(in, line) && line.rfind("cpu", 0) == 0)
        text += line + '\n';
    cpu_set_t mask;
    allowedCpus(&mask);
    return parseCpuTimes(text, mask, times);
}

// Processor time seen so far of every render thread, by thread id, and
// the sum of what they used since first seen.
static std::map<long, double> renderThreadClocks;
static double renderThreadTotal = 0;

double renderThreadSeconds()
{
    std::vector<long> ids(omp_get_max_threads(), 0);
    std::vector<double> clocks(ids.size(), 0.0);
#pragma omp parallel
    {
        const size_t k = omp_get_thread_num();
        if (k < ids.size()) {
            timespec t;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            ids[k] = static_cast<long>(syscall(SYS_gettid));
            clocks[k] = t.tv_sec + t.tv_nsec * 1e-9;
        }
    }
    for (size_t k = 0; k < ids.size(); k++) {
        if (ids[k] == 0)
            continue;
        auto seen = renderThreadClocks.find(ids[k]);
        // A thread not seen before (or a new thread under a reused id) has
        // spent its whole life in this program's team.
        if (seen == renderThreadClocks.end() || clocks[k] < seen->second)
            renderThreadTotal += clocks[k];
        else
            renderThreadTotal += clocks[k] - seen->second;
        renderThreadClocks[ids[k]] = clocks[k];
    }
    return renderThreadTotal;
}

LoadSnapshot takeLoadSnapshot()
{
    LoadSnapshot s;
    s.renderSeconds = renderThreadSeconds();
    s.valid = readCpuTimes(&s.times);
    const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
    s.wallSeconds = now.count();
    return s;
}

LoadReading loadBetween(const LoadSnapshot &before, const LoadSnapshot &after)
{
    LoadReading r;
    const double seconds = after.wallSeconds - before.wallSeconds;
    // A mask changed in between sums other CPUs: nothing to compare.
    if (!before.valid || !after.valid || seconds <= 0 || before.times.cpus != after.times.cpus)
        return r;
    static const double tick = 1.0 / sysconf(_SC_CLK_TCK);
    const double busy = (after.times.busy - before.times.busy) * tick;
    const double idle = (after.times.idle - before.times.idle) * tick;
    const double own = after.renderSeconds - before.renderSeconds;
    r.seconds = seconds;
    r.ownCpus = own / seconds;
    r.otherCpus = busy > own ? (busy - own) / seconds : 0;
    r.idleCpus = idle > 0 ? idle / seconds : 0;
    return r;
}

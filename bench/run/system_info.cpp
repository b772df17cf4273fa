/*
 * Gathers the machine, compiler and build facts into one SystemInfo, each from its own source:
 * /proc/cpuinfo, the OpenMP runtime, sysconf, build macros and the clock. The call blocks for a
 * quarter of a second, because it ends by sampling the load twice with a sleep between.
 */
#include "run/system_info.h"

#include "run/build_info.h"

#include "shared/cpu_quota.h"
#include "shared/load.h"
#include "shared/version.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <omp.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

static std::string valueOf(const std::string &line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return "";
    size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
}

static void readCpuInfo(SystemInfo *info)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // Hyperthreads repeat a pair and sockets reuse core ids, so the set of pairs counts real
    // cores: two sockets of 4 cores with 2 threads each list 16 processors but leave 8 pairs.
    std::set<std::pair<std::string, std::string>> cores;
    std::string physical;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0 && info->cpu.empty())
            info->cpu = valueOf(line);
        else if (line.rfind("physical id", 0) == 0)
            physical = valueOf(line);
        else if (line.rfind("core id", 0) == 0)
            cores.insert({physical, valueOf(line)});
    }
    // An unreadable file skips the loop, giving "unknown" and 0 cores.
    if (info->cpu.empty())
        info->cpu = "unknown";
    info->physicalCores = static_cast<int>(cores.size());
}

static std::string compilerName()
{
#if defined(__clang__)
    // Tested first because clang defines __GNUC__ too.
    return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("GCC ") + __VERSION__;
#else
    return "unknown";
#endif
}

// How many of the CPUs this process may use other programs keep busy, over
// a quarter of a second while this one does nothing.
static double otherWork()
{
    const LoadSnapshot before = takeLoadSnapshot();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const LoadReading reading = loadBetween(before, takeLoadSnapshot());
    return reading.seconds > 0 ? reading.otherCpus : -1;
}

SystemInfo gatherSystemInfo()
{
    SystemInfo info;
    readCpuInfo(&info);
    info.logicalCpus = omp_get_num_procs();
    info.machineCpus = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    info.cpuQuota = cpuQuota();
    info.compiler = compilerName();
    info.buildType = MANDEL_BUILD_TYPE[0] ? MANDEL_BUILD_TYPE : "(none)";
    info.flags = MANDEL_BUILD_FLAGS;
    info.version = mandelVersion();
#ifdef __OPTIMIZE__
    info.optimised = true;
#endif
    const std::time_t now = std::time(nullptr);
    char date[32];
    // The text takes 20 characters and a terminator, so it fits in date.
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    info.date = date;
    info.busyCpus = otherWork();
    return info;
}

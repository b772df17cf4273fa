// The context printed above the figures: the machine, the compiler and
// how this program was built.
#pragma once

#include <string>

struct SystemInfo {
    std::string cpu;        // model name from /proc/cpuinfo
    int logicalCpus = 0;    // processors the OpenMP runtime sees
    int machineCpus = 0;    // processors the machine has online (more under taskset)
    int cpuQuota = 0;       // CPUs the cgroup's CPU quota allows, 0 for none
    int physicalCores = 0;  // distinct cores in /proc/cpuinfo (0 if unknown)
    std::string compiler;   // name and version
    std::string buildType;  // CMake build type
    std::string flags;      // compile flags of the render code
    std::string version;    // mandelVersion(): the version and git describe
    bool optimised = false; // built with optimisation
    std::string date;       // of the run, UTC, ISO 8601
    double busyCpus = -1;   // CPUs of ours other work kept busy just before the run, -1 if unknown
};

// More than this much other work beyond the cores a fixed team leaves free
// shares the team's cores: threads that wait for each other at every frame
// make the figures with many threads unreliable.
constexpr double BUSY_CPUS = 0.5;

SystemInfo gatherSystemInfo();

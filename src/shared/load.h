// How busy the processors this program may run on are, and how much of
// that is its own rendering.
//
// A snapshot holds running totals: the busy and idle time of the CPUs in
// the process's affinity mask (from /proc/stat) and the processor time of
// the render threads (every thread of the OpenMP team, each reading its own
// clock). The difference of two snapshots is a reading: over that stretch
// of time, how many CPUs other work kept busy, how many the render threads
// used, and how many stood idle. "Other work" is everything that is not a
// render thread, including threads of this process that do not render.
#pragma once

#include <sched.h>
#include <string>

struct CpuTimes {
    int cpus = 0;     // CPUs of the mask found in the text
    double busy = 0;  // clock ticks spent working, summed over them
    double idle = 0;  // clock ticks idle or waiting for I/O
};

struct LoadSnapshot {
    bool valid = false;       // false when /proc/stat could not be read
    double wallSeconds = 0;   // steady clock
    CpuTimes times;           // of the CPUs in the mask
    double renderSeconds = 0; // processor time of the render threads so far
};

struct LoadReading {
    double seconds = 0;   // length of the stretch
    double otherCpus = 0; // CPUs kept busy by other work
    double ownCpus = 0;   // CPUs the render threads used
    double idleCpus = 0;  // CPUs left idle
};

// Sums the per-CPU lines ("cpuN user nice system idle iowait irq softirq
// steal ...") of /proc/stat text for the CPUs in `mask`. Steal time (the
// host running something else on a virtual CPU) counts as neither busy
// nor idle. False when no CPU of the mask has a well-formed line.
bool parseCpuTimes(const std::string &text, const cpu_set_t &mask, CpuTimes *times);

// The CPUs this process may run on now, and how many they are: those it
// was started with, before the OpenMP runtime bound any thread to a place,
// until the mask of the calling thread is changed from outside, and from
// then on that mask. Always called from the same thread (the one that
// draws the frames).
int allowedCpus(cpu_set_t *mask);

// Processor seconds used so far by the threads of the current OpenMP team,
// threads met in earlier teams included. Runs a parallel region of its own.
double renderThreadSeconds();

// The totals as of now.
LoadSnapshot takeLoadSnapshot();

// What happened between two snapshots; all zero when either is invalid or
// no time passed.
LoadReading loadBetween(const LoadSnapshot &before, const LoadSnapshot &after);

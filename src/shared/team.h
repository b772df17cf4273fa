// The size of the OpenMP team that draws the frames.
//
// A frame ends only when every thread of each of its parallel regions has
// finished, so a render thread that has to share its core with another
// program holds the whole frame up for a scheduler time slice while the
// others wait. The team therefore leaves the cores that other work is
// using now: every READING_SECONDS, between two frames, the load of the
// CPUs this process may use is read (see load.h) and the default team of
// the following frames set with omp_set_num_threads, never above the CPUs
// the process may use, OMP_THREAD_LIMIT or its CPU quota. Every parallel region
// uses that default team, so the row loops need no change, and the frames
// are the same whatever the team.
//
// The user's own choice wins: with OMP_NUM_THREADS or OMP_DYNAMIC in the
// environment the team is left to the OpenMP runtime as they set it.
// MANDEL_TEAM_TRACE=1 prints every reading and the team it leads to on
// standard error.
#pragma once

#include "shared/load.h"

#include <omp.h>

// Seconds between two readings of the load.
constexpr double READING_SECONDS = 0.2;

// Whether the team follows the load; false until startTeam.
extern bool teamAdapts;

// Readings taken since startTeam (those that found nothing to read
// included), and the number of the last one that changed the team (0 if
// none did).
extern int teamReadings;
extern int teamLastChange;

// Whether the environment fixes the team: OMP_NUM_THREADS (the count) or
// OMP_DYNAMIC (the runtime's own adjustment, or none) given and not empty.
bool environmentFixesTeam();

// The team for the frames to come, from a reading of the last stretch of
// time with `team` threads drawing, on a process that may use `most` CPUs.
// Always 1 to `most`. See team.cpp for the rule.
int decideTeam(const LoadReading &reading, int team, int most);

// The most threads a team that follows the load may have: one per CPU the
// process may use (see allowedCpus), within OMP_THREAD_LIMIT and a CPU
// quota (see cpu_quota.h). Read again at every reading of the load.
int mostTeam();

// The team follows the load from now on, starting from the runtime's
// default size held within mostTeam.
void startTeam();

// Before each frame: when a reading is due, reads the load and, if the team
// adapts, sets the OpenMP default team for the frames to come.
void prepareTeam();

// Whether an adapting team has met the load: read twice at least, and the
// last reading kept it.
bool teamSettled();

// The threads that drew the last frame's full pass, counted inside its
// parallel region: the team that ran, which OMP_THREAD_LIMIT or
// OMP_DYNAMIC can make smaller than the team asked for.
extern int frameTeam;

// Called by every thread at the start of a full pass's parallel region.
inline void countFrameTeam()
{
    if (omp_get_thread_num() == 0)
        frameTeam = omp_get_num_threads();
}

// The team every workload draws its frames with, chosen by one rule: the
// tour, a fixed view, an explore view (--at) and the deep tour alike.
#pragma once

#include <cstdio>

// The team of the timed runs for --threads N (0 when not given): N (the
// options refuse more than OMP_THREAD_LIMIT), or, where the environment
// fixes the team, the runtime's default held to OMP_THREAD_LIMIT as the
// runtime holds it, or else the runtime's default held to the CPUs the
// process may use and its CPU quota, for a team that follows the load.
int runTeam(int requested);

// Whether the team follows the load: no --threads, and nothing in the
// environment that fixes it.
bool runTeamAdapts(int requested);

// "CPU quota:  N CPUs" on its own line when the process has a quota.
void printCpuQuota(std::FILE *to);

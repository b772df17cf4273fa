/*
 * Settles the team size and whether it may change from the same environmentFixesTeam() test, so
 * the two answers agree.
 */
#include "run/team_size.h"

#include "shared/cpu_quota.h"
#include "shared/team.h"

#include <algorithm>
#include <omp.h>

int runTeam(int requested)
{
    if (requested > 0)
        return requested;
    // With a default of 8 threads and mostTeam() at 4, this gives 4.
    if (!environmentFixesTeam())
        return std::min(omp_get_max_threads(), mostTeam());
    return std::min(omp_get_max_threads(), omp_get_thread_limit());
}

bool runTeamAdapts(int requested)
{
    return requested == 0 && !environmentFixesTeam();
}

void printCpuQuota(std::FILE *to)
{
    const int quota = cpuQuota();
    if (quota > 0)
        std::fprintf(to, "CPU quota:  %d %s\n", quota, quota == 1 ? "CPU" : "CPUs");
}

#include "shared/team.h"

#include "shared/cpu_quota.h"

#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool teamAdapts = false;
int teamReadings = 0;
int teamLastChange = 0;
int frameTeam = 0;

static LoadSnapshot lastSnapshot;

bool environmentFixesTeam()
{
    for (const char *name : {"OMP_NUM_THREADS", "OMP_DYNAMIC"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

// Fewer idle CPUs than this: every core is taken, and a render thread that
// got less than a whole core was waiting for one.
static const double SATURATED_IDLE_CPUS = 0.5;
// With every core taken, render threads short of whole cores by more than
// CONTENDED_CPUS in all, or by CONTENDED_SHARE of a core each if that is
// less (a small team sharing with much other work), share their cores.
static const double CONTENDED_CPUS = 0.3;
static const double CONTENDED_SHARE = 0.05;
// Other work of more than SHRINK_ABOVE CPUs beyond the cores left to it
// takes one more core from the team; the team grows back once that work
// has fallen GROW_BELOW CPUs under the cores left. The gap between the two
// keeps the team from flapping on work that hovers about a boundary.
static const double SHRINK_ABOVE = 0.4;
static const double GROW_BELOW = 0.8;

// The rule: leave other work the cores it uses. While the team shares
// cores with it, other work got less than it wanted: if every runnable
// thread gets the same share, it wanted `other` * team / own CPUs; if it
// got whole cores first (a scheduling group of its own, or render threads
// that sleep while they wait for each other), it wanted just `other`. The
// rule takes the middle of the two and shrinks by one core at least. A
// team that shrank too far sees idle cores at the next reading and grows
// back; one that did not shrink far enough is still short of cores and
// shrinks again.
int decideTeam(const LoadReading &r, int team, int most)
{
    most = std::max(1, most);
    team = std::max(1, std::min(most, team));
    if (r.seconds <= 0)
        return team;
    const int left = most - team;
    const double shortfall = team - r.ownCpus;
    const bool contended = r.idleCpus < SATURATED_IDLE_CPUS &&
                           shortfall > std::min(CONTENDED_CPUS, CONTENDED_SHARE * team);
    double other = r.otherCpus;
    if (contended && r.ownCpus > 0)
        other = (other + other * team / r.ownCpus) / 2;
    int wanted = left;
    if (contended || other > left + SHRINK_ABOVE)
        wanted = std::max(left + 1, static_cast<int>(std::ceil(other - SHRINK_ABOVE)));
    else if (other < left - GROW_BELOW)
        wanted = static_cast<int>(std::floor(other + GROW_BELOW));
    return std::max(1, std::min(most, most - wanted));
}

// MANDEL_TEAM_TRACE set: one line per reading on standard error, to watch
// the team follow the load.
static bool traceTeam = false;
static double teamStart = 0;

static void traceReading(const LoadReading &r, int team, int most, int next)
{
    std::fprintf(stderr,
                 "%s: %7.3f s: team %d of at most %d, other work %.2f CPUs, render threads %.2f, idle %.2f; "
                 "team %d next\n",
                 program_invocation_short_name, lastSnapshot.wallSeconds - teamStart, team, most, r.otherCpus,
                 r.ownCpus, r.idleCpus, next);
}

// The most threads on `cpus` CPUs: OMP_THREAD_LIMIT and a CPU quota of
// fewer CPUs hold the team lower.
static int mostTeamOn(int cpus)
{
    int most = std::min(cpus, omp_get_thread_limit());
    const int quota = cpuQuota();
    if (quota > 0)
        most = std::min(most, quota);
    return std::max(1, most);
}

int mostTeam()
{
    cpu_set_t mask;
    return mostTeamOn(allowedCpus(&mask));
}

void startTeam()
{
    teamAdapts = true;
    teamReadings = 0;
    teamLastChange = 0;
    const char *trace = std::getenv("MANDEL_TEAM_TRACE");
    traceTeam = trace != nullptr && trace[0] != '\0';
    if (omp_get_max_threads() > mostTeam())
        omp_set_num_threads(mostTeam());
    lastSnapshot = takeLoadSnapshot();
    teamStart = lastSnapshot.wallSeconds;
}

void prepareTeam()
{
    if (!teamAdapts)
        return;
    const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
    if (now.count() - lastSnapshot.wallSeconds < READING_SECONDS)
        return;
    const LoadSnapshot snapshot = takeLoadSnapshot();
    const LoadReading reading = loadBetween(lastSnapshot, snapshot);
    lastSnapshot = snapshot;
    teamReadings++;
    if (reading.seconds == 0)
        return; // /proc/stat unreadable, or the mask changed: keep the team
    const int team = omp_get_max_threads();
    const int most = mostTeamOn(snapshot.times.cpus);
    const int next = decideTeam(reading, team, most);
    if (traceTeam)
        traceReading(reading, team, most, next);
    if (next != team) {
        omp_set_num_threads(next);
        teamLastChange = teamReadings;
    }
}

bool teamSettled()
{
    return teamReadings >= 2 && teamLastChange < teamReadings;
}

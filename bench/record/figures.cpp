/*
 * Sorts the frames of a run set into overlapping groups and sums times, work and floor times for
 * each. The rates and efficiencies are worked out from those sums when asked for, so a group's
 * figure is weighted by its frames and not a mean of their rates.
 */
#include "record/figures.h"

#include "mandel/globals.h"
#include "render/frame.h"

#include <algorithm>
#include <numeric>

// A group without time or work yields 0 instead of a division by zero.
static double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

double GroupFigures::framesPerSecond() const
{
    return ratio(time.count, time.total);
}

double GroupFigures::megapixelsPerSecond() const
{
    return ratio(pixels * 1e-6, time.total);
}

double GroupFigures::iterationsPerSecond() const
{
    return ratio(static_cast<double>(work.passes), time.total);
}

double GroupFigures::culledShare() const
{
    return ratio(static_cast<double>(work.culledBlocks), static_cast<double>(work.blocks));
}

double GroupFigures::laneUse() const
{
    return ratio(static_cast<double>(work.usefulPasses), static_cast<double>(work.lanePasses));
}

double GroupFigures::chainEfficiency() const
{
    // Floor time over thread time: 0.3 s of floor against 0.6 thread-seconds is 0.5.
    return ratio(chainSeconds, threadSeconds);
}

double GroupFigures::throughputEfficiency() const
{
    return ratio(throughputSeconds, threadSeconds);
}

std::vector<GroupFigures> groupFigures(const Workload &workload, const RunSet &set,
                                       const std::vector<FrameWork> &work, const ChainFloor &floor,
                                       const ThroughputFloor &throughput)
{
    // Group 0 is every frame, then one per phase, then one per precision.
    const int groupCount = 1 + PHASE_COUNT + 2;
    std::vector<std::vector<double>> seconds(groupCount);
    std::vector<GroupFigures> groups(groupCount);
    groups[0].name = "all";
    for (int p = 0; p < PHASE_COUNT; p++)
        groups[1 + p].name = phaseName(p);
    groups[1 + PHASE_COUNT + PRECISION_FLOAT].name = "float";
    groups[1 + PHASE_COUNT + PRECISION_DOUBLE].name = "double";
    for (GroupFigures &g : groups)
        g.runSeconds.assign(set.runs.size(), 0.0);

    const long long pixels = static_cast<long long>(MAXX) * MAXY;
    const std::vector<int> &teams = set.median().frameTeams;
    for (size_t k = 0; k < workload.frames.size(); k++) {
        const FrameView &v = workload.frames[k];
        // Frames with no recorded team, or a team of 0, count with the set's thread count.
        const int team = k < teams.size() && teams[k] > 0 ? teams[k] : set.threads;
        // Each frame enters three groups, so adding all groups up would count it three times.
        const int member[3] = {0, 1 + v.phase, 1 + PHASE_COUNT + v.precision};
        for (int g : member) {
            seconds[g].push_back(set.median().frameSeconds[k]);
            // Only this sum covers every run; the other times come from the median run.
            for (size_t r = 0; r < set.runs.size(); r++)
                groups[g].runSeconds[r] += set.runs[r].frameSeconds[k];
            groups[g].work.add(work[k]);
            groups[g].pixels += pixels;
            groups[g].chainSeconds += work[k].passes * floor.secondsFor(v.precision);
            groups[g].throughputSeconds += work[k].passes * throughput.secondsFor(v.precision);
            // A frame of 0.02 s drawn by 4 threads adds 0.08 thread-seconds.
            groups[g].threadSeconds += set.median().frameSeconds[k] * team;
        }
    }
    std::vector<GroupFigures> present;
    for (int g = 0; g < groupCount; g++) {
        // Phases and precisions without frames are dropped, and the order of the rest is kept.
        if (seconds[g].empty())
            continue;
        groups[g].time = summarize(seconds[g]);
        present.push_back(groups[g]);
    }
    return present;
}

TeamFigures teamFigures(const RunTimes &times)
{
    TeamFigures t;
    if (times.frameTeams.empty())
        return t;
    std::vector<int> teams = times.frameTeams;
    std::sort(teams.begin(), teams.end());
    // Takes the lower middle of an even count, so the median is a team that occurred: 2, 4, 6, 8
    // gives 4.
    t.median = teams[(teams.size() - 1) / 2];
    t.min = teams.front();
    t.max = teams.back();
    return t;
}

/*
 * Turns the frame times and kernel work of finished runs into the rates, shares and rows that
 * reports show. chooseMedianRun has to be called before RunSet::median() can name the right run.
 * groupFigures and scalarRows walk the workload's frames and the recorded times by the same index,
 * add each frame to the groups it belongs to, and leave out groups without frames. Rates and
 * shares go through ratio, which gives 0 for a denominator that is not positive.
 */
#include "figures.h"

#include "mandel/frame.h"
#include "mandel/globals.h"

#include <algorithm>
#include <numeric>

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
    // 2,000,000 pixels in 0.5 seconds give 4 megapixels/s.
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

double GroupFigures::efficiency() const
{
    // Time the floor allows over thread time spent: 6 seconds of chain time in 8 thread seconds is
    // 0.75.
    return ratio(chainSeconds, threadSeconds);
}

double GroupFigures::throughputEfficiency() const
{
    return ratio(throughputSeconds, threadSeconds);
}

double RunSet::minSeconds() const
{
    // Starts from the first run, so the set must not be empty; the same holds for maxSeconds.
    double best = runs[0].seconds;
    for (const RunTimes &r : runs)
        best = std::min(best, r.seconds);
    return best;
}

double RunSet::maxSeconds() const
{
    double worst = runs[0].seconds;
    for (const RunTimes &r : runs)
        worst = std::max(worst, r.seconds);
    return worst;
}

void chooseMedianRun(RunSet *set)
{
    std::vector<int> order(set->runs.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices and leaves the runs in place; runs of equal time keep their order, so the
    // choice is repeatable. Of 5 runs position 2 is taken, of 4 position 1.
    std::stable_sort(order.begin(), order.end(),
                     [set](int a, int b) { return set->runs[a].seconds < set->runs[b].seconds; });
    set->medianRun = order.empty() ? 0 : order[(order.size() - 1) / 2];
}

std::vector<GroupFigures> groupFigures(const Workload &workload, const RunTimes &times,
                                       const std::vector<FrameWork> &work, const ChainFloor &floor,
                                       const ThroughputFloor &throughput, int threads)
{
    // Group 0 is every frame, then one per phase, then one per precision.
    const int groupCount = 1 + PHASE_COUNT + 2;
    std::vector<std::vector<double>> seconds(groupCount);
    std::vector<GroupFigures> groups(groupCount);
    groups[0].name = "all";
    for (int p = 0; p < PHASE_COUNT; p++)
        groups[1 + p].name = phaseName(p);
    // Two slots follow the phases, so the precision values have to be 0 and 1.
    groups[1 + PHASE_COUNT + PRECISION_FLOAT].name = "float";
    groups[1 + PHASE_COUNT + PRECISION_DOUBLE].name = "double";

    const long long pixels = static_cast<long long>(MAXX) * MAXY;
    for (size_t k = 0; k < workload.frames.size(); k++) {
        const FrameView &v = workload.frames[k];
        // The recorded team counts when there is one above zero; otherwise the thread count of the
        // run stands in.
        const int team = k < times.frameTeams.size() && times.frameTeams[k] > 0 ? times.frameTeams[k] : threads;
        // Each frame enters three groups, so the groups overlap and their totals must not be added
        // together.
        const int member[3] = {0, 1 + v.phase, 1 + PHASE_COUNT + v.precision};
        for (int g : member) {
            seconds[g].push_back(times.frameSeconds[k]);
            groups[g].work.add(work[k]);
            groups[g].pixels += pixels;
            groups[g].chainSeconds += work[k].passes * floor.secondsFor(v.precision);
            groups[g].throughputSeconds += work[k].passes * throughput.secondsFor(v.precision);
            // A frame of 0.01 seconds drawn by 8 threads adds 0.08 thread seconds.
            groups[g].threadSeconds += times.frameSeconds[k] * team;
        }
    }
    std::vector<GroupFigures> present;
    for (int g = 0; g < groupCount; g++) {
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
    // The lower middle for an even count, so the median is a team that occurred: 12, 14, 15, 15
    // gives 14.
    t.median = teams[(teams.size() - 1) / 2];
    t.min = teams.front();
    t.max = teams.back();
    return t;
}

std::vector<ScalarRow> scalarRows(const Workload &workload, const RunTimes &vector, const RunTimes &scalar)
{
    ScalarRow rows[3] = {{"all", 0, 0, 0, 0}, {"float", 0, 0, 0, 0}, {"double", 0, 0, 0, 0}};
    for (size_t k = 0; k < workload.frames.size(); k++) {
        // Goes through pointers so that the rows themselves are updated: the total first, then the
        // row of the frame's precision.
        for (ScalarRow *r : {&rows[0], &rows[1 + workload.frames[k].precision]}) {
            r->frames++;
            r->vectorSeconds += vector.frameSeconds[k];
            r->scalarSeconds += scalar.frameSeconds[k];
        }
    }
    std::vector<ScalarRow> out;
    for (ScalarRow &r : rows) {
        if (r.frames == 0)
            continue;
        // Above 1 when the vector code is faster: 12 scalar seconds against 3 give 4.
        r.speedUp = ratio(r.scalarSeconds, r.vectorSeconds);
        out.push_back(r);
    }
    return out;
}

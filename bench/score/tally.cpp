/*
 * Decides how often a workload is run and turns its frames/s into a record and then into team
 * scores. The figures grow run by run while wantsAnotherRun says so; tallyWorkload then picks the
 * counted window with countedWindow, and tallyScores combines the finished records. Stopping,
 * choosing and judging all go through windowAt and spreadOf, so they agree on what settled means.
 * The functions share no state.
 */
#include "score/tally.h"

#include "record/stats.h"
#include "run/system_info.h"

#include <algorithm>
#include <cmath>

// Figures of 98, 100 and 101 give (101 - 98) / 100 = 0.03, which is still within SPREAD_BOUND.
double spreadOf(const std::vector<double> &figures)
{
    // minmax_element returns end iterators for an empty vector, and they must not be dereferenced.
    if (figures.empty())
        return 0;
    const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
    const double median = medianOf(figures);
    return median > 0 ? (*high - *low) / median : 0;
}

// `first` must lie between 0 and the number of figures; near the end the window is cut short.
static std::vector<double> windowAt(const std::vector<double> &figures, int first)
{
    const int end = std::min(static_cast<int>(figures.size()), first + WINDOW_RUNS);
    return std::vector<double>(figures.begin() + first, figures.begin() + end);
}

bool lastRunsSettled(const std::vector<double> &fps)
{
    const int n = static_cast<int>(fps.size());
    // The count is tested first because a negative start would reach before the vector.
    return n >= WINDOW_RUNS && spreadOf(windowAt(fps, n - WINDOW_RUNS)) <= SPREAD_BOUND;
}

bool wantsAnotherRun(const std::vector<double> &fps, bool quick)
{
    const int n = static_cast<int>(fps.size());
    if (quick)
        return n < QUICK_RUNS;
    // After 100, 110, 111 the spread is 11 / 110 = 0.1, so a fourth run follows; if it gives 112,
    // the last three spread 2 / 111 = 0.018 and the runs stop.
    return n < WINDOW_RUNS || (n < MOST_RUNS && !lastRunsSettled(fps));
}

int countedWindow(const std::vector<double> &fps)
{
    const int last = static_cast<int>(fps.size()) - WINDOW_RUNS;
    if (last <= 0)
        return 0;
    if (lastRunsSettled(fps))
        return last;
    int best = 0;
    for (int first = 1; first <= last; first++)
        if (spreadOf(windowAt(fps, first)) < spreadOf(windowAt(fps, best)))
            best = first;
    return best;
}

double geometricMean(const std::vector<double> &figures)
{
    if (figures.empty())
        return 0;
    double logs = 0;
    for (double f : figures) {
        // Written as a negation so that NaN is caught too.
        if (!(f > 0))
            return 0;
        logs += std::log(f);
    }
    return std::exp(logs / figures.size());
}

ScoreWorkloadRecord tallyWorkload(const MeasuredWorkload &m, double reference)
{
    ScoreWorkloadRecord r;
    r.workload = m.workload;
    r.team = scoreTeamName(m.team);
    r.threads = m.threads;
    r.team_adapts = m.teamAdapts;
    r.median_team = m.medianTeam;
    r.frames = m.frames;
    r.frames_per_second_of_runs = m.framesPerSecond;
    r.laps_of_runs = m.lapsOfRuns;
    r.first_counted_run = countedWindow(m.framesPerSecond);
    const std::vector<double> counted = windowAt(m.framesPerSecond, r.first_counted_run);
    r.frames_per_second = counted.empty() ? 0 : medianOf(counted);
    r.spread = spreadOf(counted);
    // A quick run does not wait for its runs to settle, but says whether they did.
    r.settled = static_cast<int>(counted.size()) == WINDOW_RUNS && r.spread <= SPREAD_BOUND;
    r.other_busy_cpus = m.otherBusyCpus;
    r.reference_frames_per_second = reference;
    // Without a reference the ratio is 0, and geometricMean then makes the whole team's score 0.
    r.ratio = reference > 0 ? r.frames_per_second / reference : 0;
    r.noisy = !r.settled || m.otherBusyCpus > BUSY_CPUS;
    r.digest = m.digest;
    return r;
}

std::vector<TeamScoreRecord> tallyScores(const std::vector<ScoreWorkloadRecord> &workloads)
{
    std::vector<TeamScoreRecord> scores;
    for (int team = 0; team < SCORE_TEAM_COUNT; team++) {
        TeamScoreRecord s;
        s.team = scoreTeamName(team);
        std::vector<double> ratios;
        for (const ScoreWorkloadRecord &w : workloads) {
            if (w.team != s.team)
                continue;
            ratios.push_back(w.ratio);
            if (w.noisy) {
                s.noisy = true;
                s.noisy_workloads.push_back(w.workload);
            }
        }
        // A team without records gets no entry, so a position in the result is not a team number.
        if (ratios.empty())
            continue;
        s.score = 1000 * geometricMean(ratios);
        scores.push_back(s);
    }
    return scores;
}

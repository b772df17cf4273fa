/*
 * Measures the suite's workloads on one thread and then on the whole team, and tallies them into a
 * score record. runScore sets the team through teamAdapts and the OpenMP thread count, state that
 * outlives each call, so it must be set before measure draws anything. For each workload measure
 * warms up, repeats runs until wantsAnotherRun declines, and returns raw figures for
 * tallyWorkload. The team scores are tallied last, from all the workloads.
 */
#include "score/score_run.h"

#include "score/tally.h"

#include "record/report_record.h"
#include "record/stats.h"
#include "run/progress.h"
#include "run/runner.h"
#include "run/system_info.h"

#include "render/kernel_choice.h"
#include "shared/headless_image.h"
#include "shared/load.h"
#include "shared/team.h"

#include <chrono>
#include <omp.h>
#include <vector>

namespace {

// Untimed frames before a workload's first run, its own frames in order
// for this long: the caches of its image size and the core's clock.
constexpr std::chrono::milliseconds WARMUP_TIME(300);
// An adapting team draws on until it has met the load, at most this long.
constexpr std::chrono::milliseconds SETTLE_TIME(2000);
// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

void warmUp(const Workload &w, int kernel, bool settleTeam)
{
    const auto warm = std::chrono::steady_clock::now() + WARMUP_TIME;
    // Bounded by time, not by laps: it may stop partway through the frames or go round several
    // times. The workload must have at least one frame, or the remainder would divide by zero.
    for (size_t k = 0; std::chrono::steady_clock::now() < warm; k = (k + 1) % w.frames.size())
        renderFrame(RENDER_VECTOR, kernel, w.frames[k]);
    if (!settleTeam)
        return;
    // A team still unsettled at the deadline is measured as it is.
    const auto end = std::chrono::steady_clock::now() + SETTLE_TIME;
    while (!teamSettled() && std::chrono::steady_clock::now() < end)
        renderFrame(RENDER_VECTOR, kernel, w.frames[0]);
}

// FNV-1a over the frames' pixel digests, each taken as one word.
std::string digestOfFrames(const std::vector<uint64_t> &digests)
{
    // Each digest is mixed in before the multiplication, so the order of the frames matters. The
    // product wraps at 64 bits, as unsigned arithmetic defines.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint64_t d : digests)
        h = (h ^ d) * 0x100000001b3ull;
    return frameDigestText(h);
}

double otherWork(const LoadSnapshot &before)
{
    // At 0.1 s a stretch spans ten ticks, so one tick is already a tenth of it. Anything shorter
    // gives -1, the record's "unknown".
    const LoadReading load = loadBetween(before, takeLoadSnapshot());
    return load.seconds >= LEAST_LOAD_SECONDS ? load.otherCpus : -1;
}

// One workload on the team of the moment, run until it settles.
MeasuredWorkload measure(const SuiteWorkload &sw, int team, int threads, int kernel, bool quick, bool settleTeam,
                         HeadlessImage *image, Progress *progress)
{
    image->attach(sw.width, sw.height);
    const Workload w = suiteFrames(sw, quick);
    warmUp(w, kernel, settleTeam);

    MeasuredWorkload m;
    m.workload = sw.name;
    m.team = team;
    m.threads = threads;
    m.teamAdapts = teamAdapts;
    m.frames = static_cast<int>(w.frames.size());
    std::vector<uint64_t> digests;
    std::vector<double> teams; // of every frame of every run
    // Taken after the warm-up, so that the other work covers the runs alone.
    const LoadSnapshot before = takeLoadSnapshot();
    while (wantsAnotherRun(m.framesPerSecond, quick)) {
        const int run = static_cast<int>(m.framesPerSecond.size()) + 1;
        progress->startStage(std::string(scoreTeamName(team)) + ", " + sw.name + ", run " + std::to_string(run));
        FrameSinks records;
        // Digests are collected in the first lap of the first run only, as the sinks are emptied
        // after each lap. The digest therefore covers each frame once, however many laps and runs
        // follow.
        if (run == 1)
            records.pixelDigests = &digests;
        double seconds = 0;
        int laps = 0;
        // One thread and quick runs draw a single lap; the whole team goes on until the run is
        // long enough or MOST_LAPS is reached. At 588.61 frames/s the 60 frames of deep-960 take
        // about 0.1 s, so a second needs ten laps.
        do {
            RunTimes times;
            runWorkload(w, RENDER_VECTOR, kernel, threads, progress, records, &times);
            records = FrameSinks();
            seconds += times.seconds;
            laps++;
            teams.insert(teams.end(), times.frameTeams.begin(), times.frameTeams.end());
        } while (team == SCORE_ALL_THREADS && !quick && seconds < WHOLE_TEAM_RUN_SECONDS && laps < MOST_LAPS);
        // Frames of all laps over their summed time; a run without measurable time counts as 0
        // instead of dividing by zero.
        m.framesPerSecond.push_back(seconds > 0 ? laps * m.frames / seconds : 0);
        m.lapsOfRuns.push_back(laps);
    }
    m.medianTeam = static_cast<int>(medianOf(teams));
    m.otherBusyCpus = otherWork(before);
    m.digest = digestOfFrames(digests);
    return m;
}

ContextRecord scoreContext(const SystemInfo &s, int threads, int kernel)
{
    ContextRecord c = machineContext(s);
    c.threads = threads;
    c.kernel = kernelName(kernel);
    c.kernels = {c.kernel};
    return c;
}

} // namespace

ScoreRecord runScore(bool quick, Progress *progress)
{
    const int kernel = widestKernel(availableKernels());
    // Read before the loop changes it, since OpenMP returns the number last set; it is put back
    // after the loop.
    const int most = omp_get_max_threads();
    const bool adapts = !environmentFixesTeam();
    ScoreRecord score;
    score.context = scoreContext(gatherSystemInfo(), most, kernel);
    score.quick = quick;
    score.kernel = kernelName(kernel);
    score.reference = REFERENCE_MACHINE;

    HeadlessImage image;
    const LoadSnapshot start = takeLoadSnapshot();
    for (int team = 0; team < SCORE_TEAM_COUNT; team++) {
        const int threads = team == SCORE_ONE_THREAD ? 1 : most;
        // Cleared for each team, so one thread never adapts. startTeam comes after the thread
        // count is set, and teamAdapts is read again after it.
        teamAdapts = false;
        omp_set_num_threads(threads);
        if (team == SCORE_ALL_THREADS && adapts)
            startTeam();
        // Only the first workload of an adapting team waits for it to settle; the later ones carry
        // on with the same team.
        bool settle = teamAdapts;
        for (const SuiteWorkload &sw : suiteWorkloads()) {
            const MeasuredWorkload m = measure(sw, team, threads, kernel, quick, settle, &image, progress);
            settle = false;
            score.workloads.push_back(tallyWorkload(m, referenceFramesPerSecond(sw.name, team)));
        }
    }
    teamAdapts = false;
    omp_set_num_threads(most);
    progress->clear();
    // Spans the whole run, warm-ups included, unlike each workload's own figure. If too short, the
    // context keeps the value it had.
    const LoadReading load = loadBetween(start, takeLoadSnapshot());
    if (load.seconds >= LEAST_LOAD_SECONDS)
        score.context.other_busy_cpus_during_runs = load.otherCpus;
    score.scores = tallyScores(score.workloads);
    return score;
}

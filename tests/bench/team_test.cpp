// The real mandel-bench and its team: the settings that fix the team win
// even with busy threads about, and the team that drew the frames is
// reported, fixed or adapting, above the table and in the JSON.
#include "run_bench.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using nlohmann::json;

namespace {

// One way to start the benchmark and the team it must report. A negative team stands for no fixed
// size, and the test then checks only the range.
struct TeamCase {
    const char *what;
    std::vector<std::string> args;
    int threads;                       // OMP_NUM_THREADS, 0 for none
    std::vector<std::string> settings; // more of the environment
    bool adapts;
    int team; // the team of every frame; 0: the CPUs the run may use
};

// Only the last case adapts. It has no --busy and a team of -1, while the others expect one exact
// size.
const TeamCase TEAM_CASES[] = {
    {"OMP_NUM_THREADS fixes the team", {"--busy", "1"}, 3, {"OMP_DYNAMIC"}, false, 3},
    {"--threads fixes the team", {"--threads", "2", "--busy", "1"}, 0, {"OMP_NUM_THREADS", "OMP_DYNAMIC"}, false, 2},
    {"--threads wins over OMP_NUM_THREADS", {"--threads", "2"}, 3, {"OMP_DYNAMIC"}, false, 2},
    {"OMP_DYNAMIC leaves the team to the runtime", {"--busy", "1"}, 0, {"OMP_NUM_THREADS", "OMP_DYNAMIC=false"},
     false, 0},
    {"wait settings do not fix the team", {}, 0,
     {"OMP_NUM_THREADS", "OMP_DYNAMIC", "OMP_WAIT_POLICY=passive", "GOMP_SPINCOUNT=1000"}, true, -1},
};

TEST(BenchTeam, SettingsThatFixTheTeamWin)
{
    for (const TeamCase &c : TEAM_CASES) {
        SCOPED_TRACE(c.what);
        const std::string folder = makeScratchFolder();
        // A single repeat leaves one run in the set, so the reported thread count of a frame can
        // be compared directly with that run's own.
        std::vector<std::string> args = {"--size", "160", "120", "--frames", "10", "--repeat", "1",
                                         "--warmup", "1", "--quiet", "--json", "r.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BenchRun run = runBench(folder, args, c.threads, c.settings);
        // A failed run has no report worth parsing. The assertion ends the whole test, so later
        // cases are not tried.
        ASSERT_EQ(run.status, 0) << run.err;
        const json report = json::parse(readFile(folder + "/r.json"));
        const json &set = report["run_sets"][0];
        const json &team = set["team"];
        EXPECT_EQ(team["adapts"], c.adapts);
        const int cpus = report["context"]["logical_cpus"];
        const int median = team["median"], least = team["min"], most = team["max"];
        const json &frameTeams = set["runs"][0]["frame_threads"];
        // The loop below indexes both arrays by frame, so their lengths must agree first.
        ASSERT_EQ(frameTeams.size(), report["frames"].size());
        for (size_t k = 0; k < frameTeams.size(); k++) {
            EXPECT_EQ(report["frames"][k]["threads"], frameTeams[k]) << "frame " << k << ": the one run is the median";
            EXPECT_GE(frameTeams[k], least);
            EXPECT_LE(frameTeams[k], most);
        }
        if (c.team >= 0) {
            // A team of 0 becomes the CPU count from the report: with 8 logical CPUs, fixed is 8.
            // A case with 3 expects 3 on any machine.
            const int fixed = c.team > 0 ? c.team : cpus;
            // With median, least and most all equal to fixed, the bounds checked in the loop above
            // pin every single frame to that size too.
            EXPECT_EQ(median, fixed);
            EXPECT_EQ(least, fixed);
            EXPECT_EQ(most, fixed);
            // The text stops at "thread", so it matches both "1 thread" and "3 threads".
            EXPECT_NE(run.out.find("team:       " + std::to_string(fixed) + " thread"), std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find(", fixed\n"), std::string::npos) << run.out;
        } else {
            // An adapting team may have any size from one thread to the CPU count, so only the
            // order 1 <= least <= median <= most <= cpus is certain.
            EXPECT_GE(least, 1);
            EXPECT_LE(least, median);
            EXPECT_LE(median, most);
            EXPECT_LE(most, cpus);
            EXPECT_NE(run.out.find("following the load"), std::string::npos) << run.out;
        }
        // The flag is looked for in the last but one argument, so a case must put --busy and its
        // number at the end: with four arguments, index 2 is read. The size check keeps the
        // subtraction from wrapping for the case without arguments.
        const bool busy = c.args.size() >= 2 && c.args[c.args.size() - 2] == "--busy";
        EXPECT_EQ(report["context"]["busy_threads"], busy ? 1 : 0);
        // Compared with busy both ways: the line must appear with the flag and be absent without
        // it.
        EXPECT_EQ(run.out.find("busy:       1 busy thread") != std::string::npos, busy) << run.out;
    }
}

TEST(BenchTeam, BusyThreadsAreReportedAboveTheTableAndCountAsOtherWork)
{
    const std::string folder = makeScratchFolder();
    const BenchRun run = runBench(folder,
                                  {"--view", "-2.2", "-1.1", "1.0", "1.1", "--size", "320", "240", "--frames", "1000",
                                   "--repeat", "1", "--quiet", "--busy", "2", "--json", "r.json"},
                                  0, {"OMP_NUM_THREADS", "OMP_DYNAMIC"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t busy = run.out.find("busy:       2 busy threads of mandel-bench's own during the timed runs");
    EXPECT_NE(busy, std::string::npos) << run.out;
    // npos is the largest size_t, so a missing busy line fails here as well.
    EXPECT_LT(busy, run.out.find("frames/s")) << "above the table";
    const json report = json::parse(readFile(folder + "/r.json"));
    EXPECT_EQ(report["context"]["busy_threads"], 2);
    // The busy threads spin throughout; on a machine shared with other work
    // they may not get whole cores, but they are seen.
    if (report["context"].contains("other_busy_cpus_during_runs")) {
        // Two spinning threads could fill about two CPUs; half of one is enough to show that they
        // were counted.
        EXPECT_GT(report["context"]["other_busy_cpus_during_runs"], 0.5) << run.out;
    }
    // Expected in the output even when the JSON has no such measurement, hence outside the
    // condition.
    EXPECT_NE(run.out.find("other work: "), std::string::npos);
}

} // namespace

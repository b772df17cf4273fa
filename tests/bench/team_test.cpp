// The real mandel-bench and its team: the settings that fix the team win
// even with busy threads about, and the team that drew the frames is
// reported, fixed or adapting, above the table and in the JSON.
#include "json_check.h"
#include "run_bench.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The number after "key": in the JSON object named `object` (-1 if absent).
double jsonNumber(const std::string &json, const std::string &object, const std::string &key)
{
    size_t at = json.find("\"" + object + "\"");
    const size_t end = at == std::string::npos ? at : json.find('}', at);
    at = at == std::string::npos ? at : json.find("\"" + key + "\"", at);
    if (at == std::string::npos || at > end)
        return -1;
    at = json.find(':', at);
    return std::strtod(json.c_str() + at + 1, nullptr);
}

bool jsonTrue(const std::string &json, const std::string &key)
{
    const size_t at = json.find("\"" + key + "\"");
    return at != std::string::npos && json.compare(json.find(':', at), 6, ": true") == 0;
}

struct TeamCase {
    const char *what;
    std::vector<std::string> args;
    int threads;                       // OMP_NUM_THREADS, 0 for none
    std::vector<std::string> settings; // more of the environment
    bool adapts;
    int team; // the team of every frame; 0: the CPUs the run may use
};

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
        std::vector<std::string> args = {"--size", "160", "120", "--frames", "10", "--repeat", "1",
                                         "--warmup", "1", "--quiet", "--json", "r.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BenchRun run = runBench(folder, args, c.threads, c.settings);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string json = readFile(folder + "/r.json");
        ASSERT_EQ(jsonProblem(json), "") << json;

        EXPECT_EQ(jsonTrue(json, "adapts"), c.adapts);
        const int cpus = static_cast<int>(jsonNumber(json, "context", "logical_cpus"));
        const double median = jsonNumber(json, "team", "median"), least = jsonNumber(json, "team", "min"),
                     most = jsonNumber(json, "team", "max");
        if (c.team >= 0) {
            const int team = c.team > 0 ? c.team : cpus;
            EXPECT_EQ(median, team);
            EXPECT_EQ(least, team);
            EXPECT_EQ(most, team);
            EXPECT_NE(run.out.find("team:       " + std::to_string(team) + " thread"), std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find(", fixed\n"), std::string::npos) << run.out;
        } else {
            EXPECT_GE(least, 1);
            EXPECT_LE(least, median);
            EXPECT_LE(median, most);
            EXPECT_LE(most, cpus);
            EXPECT_NE(run.out.find("following the load"), std::string::npos) << run.out;
        }
        const bool busy = c.args.size() >= 2 && c.args[c.args.size() - 2] == "--busy";
        EXPECT_EQ(jsonNumber(json, "context", "busy_threads"), busy ? 1 : 0);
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
    EXPECT_LT(busy, run.out.find("frames/s")) << "above the table";
    const std::string json = readFile(folder + "/r.json");
    EXPECT_EQ(jsonNumber(json, "context", "busy_threads"), 2);
    // The busy threads spin throughout; on a machine shared with other work
    // they may not get whole cores, but they are seen.
    const double during = jsonNumber(json, "context", "other_busy_cpus_during_runs");
    if (during >= 0) {
        EXPECT_GT(during, 0.5) << run.out;
    }
    EXPECT_NE(run.out.find("other work: "), std::string::npos);
}

} // namespace

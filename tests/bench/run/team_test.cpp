// The real mandel-bench and its team: the settings that fix the team win
// even with busy threads about, and the team that drew the frames is
// reported, fixed or adapting, above the table and in the JSON; the team
// keeps to the CPUs the process was given whatever the runtime binds, to
// OMP_THREAD_LIMIT and to a CPU quota.
#include "launcher.h"
#include "run_bench.h"

#include "shared/cpu_quota.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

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
        const json report = json::parse(readFile(folder + "/r.json"));
        const json &set = report["run_sets"][0];
        const json &team = set["team"];
        EXPECT_EQ(team["adapts"], c.adapts);
        const int cpus = report["context"]["logical_cpus"];
        const int median = team["median"], least = team["min"], most = team["max"];
        const json &frameTeams = set["runs"][0]["frame_threads"];
        ASSERT_EQ(frameTeams.size(), report["frames"].size());
        for (size_t k = 0; k < frameTeams.size(); k++) {
            EXPECT_EQ(report["frames"][k]["threads"], frameTeams[k]) << "frame " << k << ": the one run is the median";
            EXPECT_GE(frameTeams[k], least);
            EXPECT_LE(frameTeams[k], most);
        }
        if (c.team >= 0) {
            const int fixed = c.team > 0 ? c.team : cpus;
            EXPECT_EQ(median, fixed);
            EXPECT_EQ(least, fixed);
            EXPECT_EQ(most, fixed);
            EXPECT_NE(run.out.find("team:       " + std::to_string(fixed) + " thread"), std::string::npos)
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
        EXPECT_EQ(report["context"]["busy_threads"], busy ? 1 : 0);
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
    const json report = json::parse(readFile(folder + "/r.json"));
    EXPECT_EQ(report["context"]["busy_threads"], 2);
    // The busy threads spin throughout; on a machine shared with other work
    // they may not get whole cores, but they are seen.
    if (report["context"].contains("other_busy_cpus_during_runs")) {
        EXPECT_GT(report["context"]["other_busy_cpus_during_runs"], 0.5) << run.out;
    }
    EXPECT_NE(run.out.find("other work: "), std::string::npos);
}

// The first `count` CPUs this test may run on, as taskset's list; empty
// when it has fewer.
std::string firstCpus(int count)
{
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return "";
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; cpu++) {
        if (CPU_ISSET(cpu, &mask)) {
            list += (list.empty() ? "" : ",") + std::to_string(cpu);
            count--;
        }
    }
    return count == 0 ? list : "";
}

const char TASKSET[] = "/usr/bin/taskset";

// A run of mandel-bench on the CPUs `cpus` with a team that follows the
// load and prints its readings.
Launch pinnedRun(const std::string &cpus, const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    Launch launch;
    launch.program = TASKSET;
    launch.args = {"-c", cpus, MANDEL_BENCH_PATH, "--view", "-2.2", "-1.1", "1.0", "1.1", "--size", "160", "120",
                   "--quiet"};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.env = {"OMP_NUM_THREADS", "OMP_DYNAMIC", "OMP_THREAD_LIMIT", "OMP_PROC_BIND", "OMP_PLACES",
                  "GOMP_CPU_AFFINITY", "MANDEL_TEAM_TRACE=1"};
    launch.env.insert(launch.env.end(), env.begin(), env.end());
    return launch;
}

// The limits of the team that the trace's readings name ("of at most N").
std::vector<int> tracedLimits(const std::string &err)
{
    std::vector<int> limits;
    const std::regex reading("team [0-9]+ of at most ([0-9]+),");
    for (auto m = std::sregex_iterator(err.begin(), err.end(), reading); m != std::sregex_iterator(); ++m)
        limits.push_back(std::stoi((*m)[1]));
    return limits;
}

// Why three CPUs cannot be given to a run here, or "".
std::string whyNotThreeCpus()
{
    if (firstCpus(3).empty() || access(TASKSET, X_OK) != 0)
        return std::string("needs three CPUs and ") + TASKSET;
    const int quota = cpuQuota();
    if (quota > 0 && quota < 3)
        return "a CPU quota of " + std::to_string(quota) + " CPUs holds the team below three";
    return "";
}

// The runtime binds the first thread to one CPU under these settings; the
// team's limit stays the CPUs the process was given.
TEST(BenchTeam, BindingLeavesTheTeamTheCpusOfTheProcess)
{
    const std::string cpus = firstCpus(3), why = whyNotThreeCpus();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::vector<std::string> settings = {"OMP_PROC_BIND=true", "OMP_PROC_BIND=close", "OMP_PROC_BIND=spread",
                                               "OMP_PLACES=cores", "GOMP_CPU_AFFINITY=" + cpus};
    for (const std::string &setting : settings) {
        SCOPED_TRACE(setting);
        const Finished f = runToEnd(pinnedRun(cpus, {"--frames", "200", "--repeat", "1"}, {setting}), 600.0);
        ASSERT_TRUE(!f.timedOut && !f.signaled && f.status == 0) << f.err;
        const std::vector<int> limits = tracedLimits(f.err);
        ASSERT_FALSE(limits.empty()) << f.err;
        for (int most : limits)
            EXPECT_EQ(most, 3) << f.err;
        EXPECT_NE(f.out.find("threads:    up to 3 OpenMP threads"), std::string::npos) << f.out;
        const long machine = sysconf(_SC_NPROCESSORS_ONLN);
        if (machine > 3) {
            EXPECT_NE(f.out.find("cores:      3 of the machine's " + std::to_string(machine) + " CPUs"),
                      std::string::npos)
                << f.out;
        }
    }
}

// taskset -p on the running program narrows the CPUs of its first thread:
// the team follows, binding or not.
TEST(BenchTeam, TheTeamFollowsTheCpusWhenTheyChange)
{
    const std::string cpus = firstCpus(3), fewer = firstCpus(2), why = whyNotThreeCpus();
    if (!why.empty())
        GTEST_SKIP() << why;
    for (const char *setting : {"OMP_PROC_BIND=true", "OMP_PROC_BIND=false"}) {
        SCOPED_TRACE(setting);
        Child bench(pinnedRun(cpus, {"--frames", "1000000", "--repeat", "1"}, {setting}));
        ASSERT_TRUE(bench.started());
        ASSERT_TRUE(pollUntil(60.0, [&] { return !tracedLimits(bench.err()).empty() || !bench.running(); }))
            << bench.err();
        ASSERT_EQ(tracedLimits(bench.err()).back(), 3) << bench.err();
        Launch narrow;
        narrow.program = TASKSET;
        narrow.args = {"-p", "-c", fewer, std::to_string(bench.pid)};
        const Finished narrowed = runToEnd(narrow, 30.0);
        ASSERT_EQ(narrowed.status, 0) << narrowed.err;
        EXPECT_TRUE(pollUntil(60.0, [&] { return tracedLimits(bench.err()).back() == 2 || !bench.running(); }))
            << bench.err();
        EXPECT_TRUE(bench.running()) << bench.err();
        bench.kill();
    }
}

// Two threads at most, whatever OMP_NUM_THREADS and --scaling ask for: the
// report names the team that ran, counted inside the frames.
TEST(BenchTeam, OmpThreadLimitHoldsTheTeamAndTheReportSaysSo)
{
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "OMP_NUM_THREADS=4" : "a team that follows the load");
        const std::string folder = makeScratchFolder();
        const BenchRun run = runBench(folder,
                                      {"--size", "160", "120", "--frames", "10", "--repeat", "1", "--warmup", "1",
                                       "--quiet", "--scaling", "--json", "r.json"},
                                      fixed ? 4 : 0, {"OMP_THREAD_LIMIT=2", "OMP_DYNAMIC"});
        ASSERT_EQ(run.status, 0) << run.err;
        const json report = json::parse(readFile(folder + "/r.json"));
        const int cpus = report["context"]["logical_cpus"];
        const int most = std::min(2, cpus);
        EXPECT_LE(report["context"]["threads"], most);
        for (const json &set : report["run_sets"])
            for (const json &frameTeam : set["runs"][0]["frame_threads"])
                EXPECT_LE(frameTeam, most) << set["threads"];
        for (const json &row : report["scaling"])
            EXPECT_LE(row["threads"], most);
        if (fixed) {
            EXPECT_EQ(report["run_sets"][0]["team"]["max"], 2);
            EXPECT_NE(run.out.find("threads:    2 OpenMP threads\n"), std::string::npos) << run.out;
        }
    }
}

// The explore view and the deep tour size their team by the rule of a run.
const std::vector<std::string> OTHER_WORKLOADS[] = {
    {"--at", "-0.7", "0.1", "1e-3", "--size", "40", "30", "--frames", "1", "--quiet"},
    {"--tour", "deep", "--size", "48", "36", "--frames", "1", "--quiet"},
};

TEST(BenchTeam, OmpThreadLimitHoldsTheTeamOfEveryWorkload)
{
    for (const std::vector<std::string> &args : OTHER_WORKLOADS) {
        SCOPED_TRACE(args[0]);
        const BenchRun run = runBench(makeScratchFolder(), args, 0, {"OMP_THREAD_LIMIT=2", "OMP_DYNAMIC"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.out, m, std::regex("up to (\\d+)( threads)?\\n"))) << run.out;
        EXPECT_LE(std::stoi(m[1]), 2) << run.out;
    }
}

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

// A cgroup of its own with a quota of two CPUs, where the machine lets the
// test make one (root, and a cgroup hierarchy it may write).
TEST(BenchTeam, ACpuQuotaHoldsTheTeamAndIsReported)
{
    bool v2 = false;
    const std::string parent = cpuCgroupFolder(&v2);
    if (parent.empty())
        GTEST_SKIP() << "no cgroup hierarchy with the cpu controller is mounted";
    const std::string group = parent + "/mandel-quota-test-" + std::to_string(getpid());
    if (mkdir(group.c_str(), 0755) != 0)
        GTEST_SKIP() << "cannot make a cgroup in " << parent << ": " << std::strerror(errno);
    const bool limited = v2 ? writeText(group + "/cpu.max", "200000 100000")
                            : writeText(group + "/cpu.cfs_quota_us", "200000") &&
                                  writeText(group + "/cpu.cfs_period_us", "100000");
    if (!limited) {
        rmdir(group.c_str());
        GTEST_SKIP() << "cannot set a CPU quota in " << group << " (no cpu controller there)";
    }
    const std::string folder = makeScratchFolder();
    Launch launch;
    launch.program = "/bin/sh";
    // Status 77 from the shell: it could not join the cgroup.
    launch.args = {"-c", "echo $$ > \"$0\"/cgroup.procs || exit 77; exec \"$@\"", group, MANDEL_BENCH_PATH,
                   "--size", "160", "120", "--frames", "20", "--repeat", "1", "--quiet", "--json", "r.json"};
    launch.folder = folder;
    launch.env = {"OMP_NUM_THREADS", "OMP_DYNAMIC", "MANDEL_TEAM_TRACE=1"};
    // The group goes when the test ends, however it ends.
    struct Removed {
        const std::string &path;
        ~Removed() { rmdir(path.c_str()); }
    } removed{group};
    const Finished f = runToEnd(launch, 600.0);
    if (f.status == 77)
        GTEST_SKIP() << "cannot move a process into " << group << ": " << f.err;
    ASSERT_TRUE(!f.timedOut && !f.signaled && f.status == 0) << f.err;
    EXPECT_NE(f.out.find("\nCPU quota:  2 CPUs\n"), std::string::npos) << f.out;
    const json report = json::parse(readFile(folder + "/r.json"));
    EXPECT_EQ(report["context"]["cpu_quota"], 2);
    EXPECT_LE(report["context"]["threads"], 2);
    EXPECT_LE(report["run_sets"][0]["team"]["max"], 2);
    for (int most : tracedLimits(f.err))
        EXPECT_LE(most, 2) << f.err;
    for (const std::vector<std::string> &args : OTHER_WORKLOADS) {
        SCOPED_TRACE(args[0]);
        launch.args = {"-c", "echo $$ > \"$0\"/cgroup.procs || exit 77; exec \"$@\"", group, MANDEL_BENCH_PATH};
        launch.args.insert(launch.args.end(), args.begin(), args.end());
        const Finished other = runToEnd(launch, 600.0);
        ASSERT_TRUE(!other.timedOut && !other.signaled && other.status == 0) << other.err;
        EXPECT_NE(other.out.find("CPU quota:  2 CPUs\n"), std::string::npos) << other.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(other.out, m, std::regex("up to (\\d+)( threads)?\\n"))) << other.out;
        EXPECT_LE(std::stoi(m[1]), 2) << other.out;
    }
}

} // namespace

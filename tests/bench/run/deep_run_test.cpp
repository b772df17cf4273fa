// mandel-bench past double precision: --at views drawn by the deep engine,
// whose 16-bit PGM counts are the direct MPFR render's; --check; the deep
// tour's report and JSON; and the bad input the deep engine refuses.
#include "kernel_names.h"
#include "run_bench.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Near the Misiurewicz point i, 1e-60 wide: counts of 150 to 180, beyond a
// byte, so the PGM has two bytes a count.
const char *const RE = "3.7e-61";
const char *const IM = "1.000000000000000000000000000000000000000000000000000000000000021";
const char *const WIDTH = "1e-60";
constexpr int W = 24, H = 16;
constexpr uint32_t BUDGET = 1000;

std::vector<uint32_t> directCounts()
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(RE, IM, WIDTH, &view, &problem)) << problem;
    EXPECT_EQ(engineFor(view, W, H, BUDGET), ENGINE_DEEP);
    const DeepView deep = deepViewOf(view, W, H, BUDGET);
    std::vector<uint32_t> counts(W * H);
    for (int k = 0; k < W * H; k++)
        counts[k] = deepDirectCount(deep, k % W, k / W);
    return counts;
}

// The counts of a 16-bit binary PGM of W x H.
std::vector<uint32_t> pgm16(const std::string &pgm)
{
    int w = 0, h = 0, maxval = 0, used = 0;
    if (std::sscanf(pgm.c_str(), "P5\n%d %d\n%d\n%n", &w, &h, &maxval, &used) != 3 || w != W || h != H ||
        maxval != 65535 || pgm.size() != used + 2u * W * H)
        return {};
    std::vector<uint32_t> counts(W * H);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pgm.data()) + used;
    for (size_t k = 0; k < counts.size(); k++)
        counts[k] = p[2 * k] << 8 | p[2 * k + 1];
    return counts;
}

TEST(BenchDeep, AtViewPgmHoldsTheDirectRendersCountsOnEveryKernelAndTeam)
{
    const std::vector<uint32_t> expected = directCounts();
    for (const char *kernel : {BASE_KERNEL, MULTI_KERNEL, "auto"}) {
        for (int threads : {1, 6}) {
            SCOPED_TRACE(testing::Message() << kernel << ", " << threads << " threads");
            const std::string folder = makeScratchFolder();
            const BenchRun run = runBench(folder,
                                          {"--at", RE, IM, WIDTH, "--iterations", std::to_string(BUDGET), "--size",
                                           std::to_string(W), std::to_string(H), "--frames", "2", "--kernel", kernel,
                                           "--check", "--pgm", "f.pgm"},
                                          threads);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(pgm16(readFile(folder + "/f.pgm")) == expected) << "the PGM's counts are not the direct render's";
            EXPECT_NE(run.out.find("deep lanes"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("2 deep frames, 768 pixels against the direct render: 100.00 % exact"),
                      std::string::npos)
                << run.out;
        }
    }
}

TEST(BenchDeep, TourReportsEveryStopAndWritesItsJson)
{
    const std::string folder = makeScratchFolder();
    const BenchRun run =
        runBench(folder, {"--tour", "deep", "--size", "32", "24", "--frames", "1", "--json", "t.json"}, 2);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("15 stops from 1e-13 to 1e-1000"), std::string::npos) << run.out;
    const nlohmann::json j = nlohmann::json::parse(readFile(folder + "/t.json"), nullptr, false);
    ASSERT_TRUE(j.is_object()) << readFile(folder + "/t.json");
    const nlohmann::json &tour = j["deep_tour"];
    ASSERT_EQ(tour["stops"].size(), 15u);
    EXPECT_EQ(tour["stops"][0]["width"], "1e-13");
    EXPECT_EQ(tour["stops"][12]["width"], "1e-300");
    EXPECT_EQ(tour["stops"][12]["budget"], 30000);
    EXPECT_EQ(tour["stops"][14]["width"], "1e-1000");
    EXPECT_EQ(tour["stops"][14]["budget"], 10000);
    for (const char *field : {"frames_per_second", "reference_seconds", "skipped_share", "work_per_second",
                              "work_ratio"})
        EXPECT_TRUE(tour[field].is_number()) << field;
    EXPECT_GT(tour["skipped_share"].get<double>(), 0.5);
    EXPECT_GT(tour["brute_force"]["iterations_per_second"].get<double>(), 0.0);
}

TEST(BenchDeep, RefusesWhatTheDeepEngineCannotDraw)
{
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--at", "0", "1", "1e-100", "--iterations", "20000000"}, "more than the deep engine holds"},
        {{"--at", "0", "1", "1e-10100"}, "deeper than this program draws"},
        {{"--check"}, "--check goes with --at or --tour deep"},
        {{"--tour", "deep", "--at", "0", "1", "1e-100"}, "--tour deep and --at cannot be used together"},
        {{"--tour", "deep", "--png", "x.png"}, "--tour deep and --png cannot be used together"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const std::string folder = makeScratchFolder();
        const BenchRun run = runBench(folder, c.args, 1);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(folderEntries(folder).empty());
    }
}

// At the largest budget the deep engine holds, a view (near i, where the
// orbit neither escapes nor closes, so that it runs the whole budget)
// keeps to the bound the documentation gives: 48 bytes an iteration and
// at most 160 MiB of skip steps, with room for the program itself.
TEST(BenchDeep, TheLargestBudgetKeepsToTheMemoryBound)
{
#ifdef MANDEL_SANITIZE
    GTEST_SKIP() << "the sanitizers' shadow memory is counted as the program's";
#endif
    const BenchRun run = runBench(makeScratchFolder(),
                                  {"--at", "0", "1", "1e-30", "--iterations", std::to_string(DEEP_MAX_BUDGET), "--size",
                                   "40", "30", "--frames", "1", "--quiet"},
                                  2);
    ASSERT_EQ(run.status, 0) << run.err;
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const double mib = usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB
    const double bound = (48.0 * DEEP_MAX_BUDGET) / (1 << 20) + 160 + 96;
    EXPECT_LE(mib, bound) << "MiB at most: the program's own, the orbit and its table";
}

// A check that fails ends the run with status 1 and keeps its evidence:
// every file asked for holds the run that failed, in place of what the
// file held before. One rule for --at and for the deep tour.
TEST(BenchDeep, AFailedCheckWritesItsFilesAndEndsWithStatusOne)
{
    const struct {
        const char *what;
        std::vector<std::string> args;
        const char *checkIn; // the JSON key that holds the check
    } cases[] = {
        {"--at", {"--at", RE, IM, WIDTH, "--iterations", "1000", "--size", "24", "16", "--frames", "1"}, "at_view"},
        {"--tour deep", {"--tour", "deep", "--size", "16", "4", "--frames", "1"}, "deep_tour"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = makeScratchFolder();
        for (const char *name : {"r.json", "r.md", "r.html"})
            ASSERT_TRUE(writeFile(folder + "/" + name, "before\n"));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--check", "--json", "r.json", "--markdown", "r.md", "--html", "r.html"});
        const BenchRun run = runBench(folder, args, 2, {"MANDEL_CHECK_BOUND=1.5"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("match the direct render below 150.0 %"), std::string::npos) << run.err;
        const json report = json::parse(readFile(folder + "/r.json"), nullptr, false);
        const json &check = report[c.checkIn]["check"];
        ASSERT_TRUE(check.is_object()) << readFile(folder + "/r.json");
        EXPECT_GT(check["frames"].get<int>(), 0);
        for (const char *name : {"r.md", "r.html"})
            EXPECT_NE(readFile(folder + "/" + name).find("direct render"), std::string::npos) << name;
        EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"r.html", "r.json", "r.md"}));
    }
}

} // namespace

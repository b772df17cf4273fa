// The score's arithmetic on figures fed in by hand: which runs count, the
// ratios to the reference, the geometric mean, the NOISY rule; its JSON
// read back; and the suite's frames pinned, since a change to them is a
// new version of the suite.
#include "context_aspects.h"
#include "image_fixture.h"
#include "score/score_compare.h"
#include "score/score_record.h"
#include "score/suite.h"
#include "score/tally.h"

#include "render/frame.h"
#include "render/kernel_choice.h"
#include "run/runner.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(ScoreTally, RunsCountOnceThreeInARowAgreeWithinTheBound)
{
    struct Case {
        const char *name;
        std::vector<double> runs;
        bool another;  // whether it runs again (not quick)
        int window;    // the first counted run
        bool settled;
        double median; // of the counted runs
    } cases[] = {
        {"two runs are too few", {100, 100}, true, 0, false, 100},
        {"three that agree", {100, 102, 101}, false, 0, true, 101},
        {"3 % apart exactly still agree", {100, 103, 101}, false, 0, true, 101},
        {"a slow first run, then three that agree", {80, 100, 101, 100.5}, false, 1, true, 100.5},
        {"one slow run in the middle", {100, 70, 100, 101}, true, 0, false, 100},
        {"eight runs that never agree: the steadiest three", {100, 80, 120, 90, 91, 110, 70, 130}, false, 3, false,
         91},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wantsAnotherRun(c.runs, false), c.another);
        EXPECT_EQ(countedWindow(c.runs), c.window);
        const ScoreWorkloadRecord w = tallyWorkload({"tour-float", SCORE_ONE_THREAD, 1, false, 1, 10, c.runs, 0, "", {}}, 50);
        EXPECT_EQ(w.first_counted_run, c.window);
        EXPECT_EQ(w.settled, c.settled);
        EXPECT_DOUBLE_EQ(w.frames_per_second, c.median);
        EXPECT_DOUBLE_EQ(w.ratio, c.median / 50);
        EXPECT_EQ(w.noisy, !c.settled);
    }
    // A quick run takes three runs, settled or not.
    EXPECT_TRUE(wantsAnotherRun({100, 50}, true));
    EXPECT_FALSE(wantsAnotherRun({100, 50, 75}, true));
    EXPECT_FALSE(wantsAnotherRun(std::vector<double>(MOST_RUNS, 0) , false));
}

// Four workloads on each team, with the reference machine's figures.
std::vector<ScoreWorkloadRecord> fourWorkloads(const double (&ratios)[2][4], double otherWork = 0)
{
    std::vector<ScoreWorkloadRecord> out;
    for (int team = 0; team < SCORE_TEAM_COUNT; team++) {
        for (int k = 0; k < 4; k++) {
            const char *name = suiteWorkloads().at(k).name;
            const double reference = referenceFramesPerSecond(name, team);
            const double fps = ratios[team][k] * reference;
            MeasuredWorkload m{name, team, team ? 15 : 1, team == 1, 1, 100, {fps, fps, fps}, otherWork, "", {}};
            out.push_back(tallyWorkload(m, reference));
        }
    }
    return out;
}

TEST(ScoreTally, ScoreIsAThousandTimesTheGeometricMeanOfTheRatios)
{
    const std::vector<TeamScoreRecord> scores = tallyScores(fourWorkloads({{0.5, 2, 4, 1}, {3, 3, 3, 3}}));
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].team, "one thread");
    EXPECT_NEAR(scores[0].score, 1000 * std::sqrt(2.0), 1e-9); // (0.5 * 2 * 4 * 1)^(1/4)
    EXPECT_EQ(scores[1].team, "all threads");
    EXPECT_NEAR(scores[1].score, 3000, 1e-9);
    // Twice the speed in every workload, twice the score; twice in one
    // workload of four, 2^(1/4) times.
    const std::vector<TeamScoreRecord> twice = tallyScores(fourWorkloads({{1, 4, 8, 2}, {6, 3, 3, 3}}));
    EXPECT_NEAR(twice[0].score, 2 * scores[0].score, 1e-9);
    EXPECT_NEAR(twice[1].score, std::pow(2.0, 0.25) * scores[1].score, 1e-9);
    EXPECT_FALSE(scores[0].noisy || scores[1].noisy);

    EXPECT_DOUBLE_EQ(geometricMean({}), 0);
    EXPECT_DOUBLE_EQ(geometricMean({4, 0, 9}), 0); // a workload that drew nothing cannot be averaged away
    EXPECT_DOUBLE_EQ(geometricMean({4, 9}), 6);
}

TEST(ScoreTally, NoisyWhenAWorkloadDidNotSettleOrOtherWorkTookMoreThanHalfACpu)
{
    const double ratios[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    for (double other : {-1.0, 0.0, 0.5})
        for (const TeamScoreRecord &s : tallyScores(fourWorkloads(ratios, other)))
            EXPECT_FALSE(s.noisy) << other;
    for (const TeamScoreRecord &s : tallyScores(fourWorkloads(ratios, 0.51))) {
        EXPECT_TRUE(s.noisy);
        EXPECT_EQ(s.noisy_workloads.size(), 4u);
    }
    // One unsettled workload on one team marks that score alone, and names it.
    std::vector<ScoreWorkloadRecord> w = fourWorkloads(ratios);
    const std::string third = suiteWorkloads().at(2).name;
    const double reference = referenceFramesPerSecond(third, SCORE_ONE_THREAD);
    w[2] = tallyWorkload({third, SCORE_ONE_THREAD, 1, false, 1, 100, {reference, 0.8 * reference, reference}, 0, "", {}},
                         reference);
    EXPECT_TRUE(w[2].noisy);
    const std::vector<TeamScoreRecord> scores = tallyScores(w);
    EXPECT_TRUE(scores[0].noisy);
    EXPECT_EQ(scores[0].noisy_workloads, std::vector<std::string>{third});
    EXPECT_NEAR(scores[0].score, 1000, 1e-9); // its median is the reference's
    EXPECT_FALSE(scores[1].noisy);
}

TEST(ScoreRecord, JsonReadsBackAndBrokenScoresAreRefused)
{
    ScoreRecord s;
    s.context.cpu = "a CPU";
    s.context.cores = 4;
    s.context.logical_cpus = 8;
    s.context.threads = 8;
    s.kernel = "avx2";
    s.workloads = fourWorkloads({{0.5, 2, 4, 1}, {3, 3, 3, 3}}, 0.7);
    s.scores = tallyScores(s.workloads);
    const nlohmann::json j = scoreToJson(s);
    EXPECT_TRUE(isScoreJson(j));
    const ScoreRecord back = scoreFromJson(j);
    EXPECT_EQ(scoreToJson(back), j);
    EXPECT_EQ(back.scores[0].noisy_workloads.size(), 4u);

    struct Broken {
        const char *name;
        void (*spoil)(nlohmann::json &);
    } broken[] = {
        {"another schema", [](nlohmann::json &j) { j["schema"] = "mandel-bench/2"; }},
        {"no scores", [](nlohmann::json &j) { j["score"]["scores"] = nlohmann::json::array(); }},
        {"a workload of a team without a score",
         [](nlohmann::json &j) { j["score"]["workloads"][0]["team"] = "two threads"; }},
        {"a counted run past the runs", [](nlohmann::json &j) { j["score"]["workloads"][1]["first_counted_run"] = 3; }},
        {"no runs", [](nlohmann::json &j) { j["score"]["workloads"][1]["frames_per_second_of_runs"] = nlohmann::json::array(); }},
        {"no suite", [](nlohmann::json &j) { j["score"].erase("suite"); }},
    };
    for (const Broken &b : broken) {
        nlohmann::json spoilt = j;
        b.spoil(spoilt);
        EXPECT_THROW(scoreFromJson(spoilt), ReportError) << b.name;
    }
}

// A score taken under taskset and a CPU quota says so beside one of the
// whole machine, as the comparison of runs does.
TEST(ScoreCompare, TheScoresCpusAndQuotaAreToldApart)
{
    ScoreRecord a, b;
    for (ScoreRecord *s : {&a, &b}) {
        s->context.cpu = "a CPU";
        s->context.logical_cpus = 15;
        s->context.machine_cpus = 15;
        s->kernel = "avx2";
        s->workloads = fourWorkloads({{1, 1, 1, 1}, {1, 1, 1, 1}}, 0.7);
        s->scores = tallyScores(s->workloads);
    }
    a.context.logical_cpus = 6;
    a.context.cpu_quota = 4;
    expectCpusAndQuotaToldApart(compareScores({"a", "b"}, {a, b}).aspects);
}

// FNV-1a over the frames' pixel digests, as the JSON's "digest" is made.
std::string digestOfSuiteFrames(const SuiteWorkload &w, bool quick)
{
    ImageStorage image;
    image.resize(w.width, w.height);
    const Workload frames = suiteFrames(w, quick);
    const int kernel = widestKernel(availableKernels());
    uint64_t h = 0xcbf29ce484222325ull;
    for (const FrameView &v : frames.frames) {
        drawFrame(kernel, v.precision, v.xld, v.yld, v.xru, v.yru);
        h = (h ^ pixelDigest()) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The pictures of mandel score 1. A change to the frames, to their number
// or to what the kernels compute changes these, and makes a new version
// of the suite: scores of the old one and the new cannot be compared.
TEST(ScoreSuite, FramesOfTheSuiteArePinned)
{
    struct Pinned {
        const char *workload;
        int frames, quickFrames;
        const char *digest, *quickDigest;
    } pinned[] = {
        {"tour-float", 596, 60, "811c745f81ceda11", "0b6a771e8b39fd94"},
        {"tour-double", 209, 21, "e67fc26ecd56e546", "8d3abc754ec6b7eb"},
        {"start-960", 400, 40, "f8ce51474c2fd2a5", "3e9c66ab74590be5"},
        {"deep-960", 60, 6, "8d85365971ebd631", "5b28bd595b56e58b"},
    };
    ASSERT_EQ(SCORE_SUITE_VERSION, 1);
    const std::vector<SuiteWorkload> &suite = suiteWorkloads();
    ASSERT_EQ(suite.size(), std::size(pinned));
    omp_set_num_threads(std::min(4, omp_get_num_procs()));
    for (size_t k = 0; k < suite.size(); k++) {
        const SuiteWorkload &w = suite[k];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.name, std::string(pinned[k].workload));
        EXPECT_GT(referenceFramesPerSecond(w.name, SCORE_ONE_THREAD), 0);
        EXPECT_GT(referenceFramesPerSecond(w.name, SCORE_ALL_THREADS), 0);
        ImageStorage image;
        image.resize(w.width, w.height);
        EXPECT_EQ(static_cast<int>(suiteFrames(w, false).frames.size()), pinned[k].frames);
        EXPECT_EQ(static_cast<int>(suiteFrames(w, true).frames.size()), pinned[k].quickFrames);
        EXPECT_EQ(digestOfSuiteFrames(w, false), pinned[k].digest);
        EXPECT_EQ(digestOfSuiteFrames(w, true), pinned[k].quickDigest);
    }
    EXPECT_EQ(referenceFramesPerSecond("no such workload", SCORE_ONE_THREAD), 0);
}

} // namespace

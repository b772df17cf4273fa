// The plan of a movie in process: the eased path from the whole set to the
// target, the budgets, the groups of deep frames one orbit serves, the
// shards, and the plan file read back, refused when edited.
#include "movie/frame_file.h"
#include "movie/plan.h"
#include "movie/zoom_path.h"

#include "deep/deep.h"
#include "view/budget.h"
#include "deep/deep_counts.h"
#include "counts/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A request at 160 x 90, by default 4 s at 10 fps, which makes 40 frames. A view that does not
// parse fails the test but does not stop it, so the request is still returned.
PlanRequest request(const char *re, const char *im, const char *width, double seconds = 4, double fps = 10)
{
    PlanRequest r;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &r.target, &problem)) << problem;
    r.width = 160;
    r.height = 90;
    r.seconds = seconds;
    r.fps = fps;
    return r;
}

TEST(MoviePath, EasedShareIsContinuousMonotonicAndEndsAtTheEnds)
{
    for (double a : {0.0, 0.1, 0.25, 0.5}) {
        SCOPED_TRACE(a);
        // The start must be exactly 0, while the end may be a few units in the last place away
        // from 1.
        EXPECT_EQ(easedShare(0, a), 0.0);
        EXPECT_DOUBLE_EQ(easedShare(1, a), 1.0);
        double last = 0;
        for (int k = 1; k <= 1000; k++) {
            const double s = easedShare(k / 1000.0, a);
            EXPECT_GE(s, last);
            // 1000 steps from 0 to 1 average 1e-3, so twice the mean is 2e-3 and the bound leaves
            // a little room above that.
            EXPECT_LT(s - last, 2.5e-3) << "a jump at " << k / 1000.0; // at most twice the mean step
            last = s;
        }
        if (a > 0) { // the rate starts from nothing
            // An even pace would have covered 1e-3 by now; an eased start must have covered less
            // than a tenth of that.
            EXPECT_LT(easedShare(1e-3, a), 1e-4);
        }
    }
}

// To a target a double holds the width of, and to one below the range of
// a double, whose widths the path works out from their logarithms.
TEST(MoviePlan, RunsFromTheWholeSetToTheTargetExactly)
{
    for (const char *width : {"1e-40", "1e-400"}) {
        SCOPED_TRACE(width);
        MoviePlan plan;
        std::string problem;
        PlanRequest r = request("-0.743643887037151", "0.131825904205330", width);
        ASSERT_TRUE(makePlan(r, &plan, &problem)) << problem;
        ASSERT_EQ(plan.frames.size(), 40u);
        const ExploreView start = startView(160, 90);
        // The ends are compared as text, so the centre has to be carried over unchanged and not
        // merely come out numerically close.
        EXPECT_EQ(plan.frames.front().view.reText, start.reText);
        EXPECT_EQ(plan.frames.front().view.imText, start.imText);
        EXPECT_EQ(plan.frames.front().view.width, start.width);
        EXPECT_EQ(plan.frames.back().view.reText, r.target.reText);
        EXPECT_EQ(plan.frames.back().view.imText, r.target.imText);
        // viewWidth is used instead of the width field because 1e-400 is smaller than any positive
        // double.
        EXPECT_EQ(viewWidth(plan.frames.back().view), viewWidth(r.target));
        for (size_t i = 1; i < plan.frames.size(); i++) {
            // Strictly narrower, so even the slow frames at the eased ends may not repeat a width.
            EXPECT_LT(viewWidth(plan.frames[i].view), viewWidth(plan.frames[i - 1].view)) << i;
            EXPECT_EQ(plan.frames[i].budget, steppedBudget(automaticBudget(viewWidth(plan.frames[i].view)))) << i;
            // Relies on the engines' numeric order: as the view narrows, a frame may move to a
            // higher engine but not back to a lower one.
            EXPECT_GE(plan.frames[i].engine, plan.frames[i - 1].engine) << i;
        }
        // Deep in, the centre is the target's own text.
        EXPECT_EQ(plan.frames[30].view.reText, r.target.reText);
    }
}

TEST(MoviePath, SteppedBudgetsRoundUpToFourSignificantBits)
{
    // Values up to 15 fit in four bits and stay as they are. From 16 to 32 the step is 2, so 17
    // becomes 18; from 256 to 512 it is 32, so 257 becomes 288; from 1024 to 2048 it is 128, so
    // 1504 becomes 12 * 128 = 1536.
    const uint32_t cases[][2] = {{1, 1}, {15, 15}, {16, 16}, {17, 18}, {256, 256}, {257, 288}, {1504, 1536},
                                 {DEEP_MAX_BUDGET, 10485760}};
    for (const auto &c : cases)
        EXPECT_EQ(steppedBudget(c[0]), c[1]) << c[0];
}

TEST(MoviePlan, ScheduledBudgetRisesToTheTargets)
{
    MoviePlan plan;
    std::string problem;
    PlanRequest r = request("0", "1", "1e-30");
    r.targetBudget = 50000;
    ASSERT_TRUE(makePlan(r, &plan, &problem)) << problem;
    EXPECT_EQ(plan.frames.front().budget, steppedBudget(automaticBudget(plan.frames.front().view.width)));
    // The last frame gets the requested budget itself, not a stepped one: rounded to four bits,
    // 50000 would be 13 * 4096 = 53248.
    EXPECT_EQ(plan.frames.back().budget, 50000u);
    for (size_t i = 1; i < plan.frames.size(); i++)
        EXPECT_GE(plan.frames[i].budget, plan.frames[i - 1].budget);
}

// A target with a budget of its own, as a picture saved at the automatic
// budget has: no frame on the way gets less than the rule gives its width,
// where a budget rising geometrically alone would leave the middle of a
// deep zoom with a fraction of it.
TEST(MoviePlan, ABudgetOfItsOwnNeverFallsBelowTheRuleOnTheWay)
{
    MoviePlan plan;
    std::string problem;
    PlanRequest r = request("-0.743643887037151", "0.131825904205330", "1e-350", 3, 10);
    r.targetBudget = automaticBudget(viewWidth(r.target));
    ASSERT_TRUE(makePlan(r, &plan, &problem)) << problem;
    // The floor is the rule's value before stepping, so a budget that was rounded up passes as
    // well. The 30 frames run down to a width below a double's range, hence viewWidth again.
    for (const PlannedFrame &f : plan.frames)
        EXPECT_GE(f.budget, automaticBudget(viewWidth(f.view))) << widthText(viewWidth(f.view));
    EXPECT_EQ(plan.frames.back().budget, r.targetBudget);
}

// The groups tile the frames in order; each holds one engine, and a deep
// group only frames whose own orbit is its first frame's, the next
// group's first frame not.
TEST(MoviePlan, GroupsTileTheFramesByTheirOwnOrbits)
{
    MoviePlan plan;
    std::string problem;
    // 10 s at 30 fps makes 300 frames, close enough together for neighbouring deep frames to share
    // an orbit.
    ASSERT_TRUE(makePlan(request("0", "1", "1e-30", 10, 30), &plan, &problem)) << problem;
    int next = 0, deepGroups = 0, deepFrames = 0;
    for (size_t g = 0; g < plan.groups.size(); g++) {
        const FrameGroup &group = plan.groups[g];
        // Starting exactly where the previous group ended rules out both gaps and overlaps; the
        // check after the loop does the same for the end of the movie.
        ASSERT_EQ(group.first, next);
        const PlannedFrame &first = plan.frames[group.first];
        const DeepView firstView = deepViewOf(first.view, 160, 90, first.budget);
        for (int i = group.first; i <= group.last; i++) {
            EXPECT_EQ(plan.frames[i].engine, group.engine);
            EXPECT_EQ(plan.frames[i].group, static_cast<int>(g));
            if (group.engine == ENGINE_DEEP) {
                // Each frame is compared with the group's first, not with its neighbour, because a
                // chain of matching neighbours could drift away from the orbit the group uses.
                EXPECT_TRUE(sameDeepOrbit(firstView, deepViewOf(plan.frames[i].view, 160, 90, plan.frames[i].budget)));
            }
        }
        next = group.last + 1;
        if (group.engine == ENGINE_DEEP && next < static_cast<int>(plan.frames.size())) {
            const PlannedFrame &after = plan.frames[next];
            // A deep group must also be as long as it can be: had the next frame matched the first
            // one's orbit, it would have belonged in this group.
            EXPECT_FALSE(sameDeepOrbit(firstView, deepViewOf(after.view, 160, 90, after.budget)));
        }
        deepGroups += group.engine == ENGINE_DEEP;
        deepFrames += group.engine == ENGINE_DEEP ? group.last - group.first + 1 : 0;
    }
    EXPECT_EQ(next, static_cast<int>(plan.frames.size()));
    // At least two deep groups means the orbit changes on the way, and fewer groups than deep
    // frames means that some group holds more than one frame.
    EXPECT_GE(deepGroups, 2);
    EXPECT_LT(deepGroups, deepFrames) << "runs of deep frames share their orbit";
}

TEST(MoviePlan, ShardsTakeEveryFrameExactlyOnce)
{
    // 150 shards are more than any of these frame counts, so some shards must come out empty
    // without a frame being lost or doubled.
    for (int frames : {2, 7, 100})
        for (int shards : {1, 2, 3, 8, 150}) {
            std::vector<int> taken(frames, 0);
            // Shards are numbered from 1 and frames from 0. Each shard that claims a frame adds
            // one, so a missed frame shows as 0 and a shared one as 2 or more.
            for (int k = 1; k <= shards; k++)
                for (int i = 0; i < frames; i++)
                    taken[i] += inShard(i, k, shards);
            for (int i = 0; i < frames; i++)
                EXPECT_EQ(taken[i], 1) << "frame " << i + 1 << " of " << frames << ", " << shards << " shards";
        }
}

TEST(MoviePlan, RefusesWhatCannotBeDrawn)
{
    struct Case {
        const char *what, *width;
        double seconds, fps;
        uint32_t budget;
        const char *says;
    } cases[] = {
        {"beyond the engines", "1e-20000", 4, 10, 0, "deeper than this program draws at 160 pixels"},
        {"one frame", "1e-3", 0.1, 10, 0, "frames"},
        {"a budget past the deep engine's", "1e-30", 4, 10, DEEP_MAX_BUDGET + 1, "budget"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlanRequest r = request("0", "1", c.width, c.seconds, c.fps);
        r.targetBudget = c.budget;
        MoviePlan plan;
        std::string problem;
        EXPECT_FALSE(makePlan(r, &plan, &problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        // The message must stay on one line, since the command line tests expect a refusal to be
        // one line on standard error.
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
}

// Gives each test a fresh folder, so a plan written by one cannot be read by another.
class MoviePlanFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/movie-plan-XXXXXX";
        // A fatal failure here skips the test's body, but TearDown still runs, then with an empty
        // folder name.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::string &text)
    {
        // The unnamed stream is closed at the end of this statement, so the text is on file before
        // readPlan opens it. An earlier plan is overwritten.
        std::ofstream(planPath(folder)) << text;
    }
    std::string folder;
};

TEST_F(MoviePlanFile, ReadsBackWhatWasWritten)
{
    // The second width is below a double's range, so it must survive the trip through the file
    // without being squeezed into a double.
    for (const char *width : {"1e-20", "1e-400"}) {
        SCOPED_TRACE(width);
        MoviePlan plan, back;
        std::string problem;
        PlanRequest r = request("0", "1", width);
        r.colouring.arguments = {"--palette", "fire"};
        r.colouring.samples = 4;
        ASSERT_TRUE(makePlan(r, &plan, &problem)) << problem;
        write(planText(&plan));
        ASSERT_TRUE(readPlan(folder, &back, &problem)) << problem;
        EXPECT_EQ(back.digest, plan.digest);
        EXPECT_EQ(back.colouring.arguments, r.colouring.arguments);
        EXPECT_EQ(back.colouring.samples, 4);
        // Fatal, because the loop below indexes both plans by the same i.
        ASSERT_EQ(back.frames.size(), plan.frames.size());
        for (size_t i = 0; i < plan.frames.size(); i++) {
            EXPECT_EQ(back.frames[i].view.reText, plan.frames[i].view.reText);
            EXPECT_EQ(viewWidth(back.frames[i].view), viewWidth(plan.frames[i].view));
            EXPECT_EQ(back.frames[i].budget, plan.frames[i].budget);
            EXPECT_EQ(back.frames[i].engine, plan.frames[i].engine);
            EXPECT_EQ(back.frames[i].group, plan.frames[i].group);
        }
        ASSERT_EQ(back.groups.size(), plan.groups.size());
        EXPECT_EQ(back.groups.back().last, plan.groups.back().last);
    }
}

TEST_F(MoviePlanFile, RefusesOneEditedDamagedOrMissingNamingTheFile)
{
    MoviePlan plan;
    std::string problem;
    ASSERT_TRUE(makePlan(request("0", "1", "1e-20"), &plan, &problem)) << problem;
    const std::string text = planText(&plan);
    const size_t budget = text.find("\"iterations\": 256");
    ASSERT_NE(budget, std::string::npos);
    std::string edited = text;
    // The replacement is as long as the original and still a plausible number, so the text stays
    // well formed and only its value gives the edit away.
    edited.replace(budget, 17, "\"iterations\": 257");
    // In turn: one changed value, a file cut off halfway, well-formed JSON with no plan in it, and
    // an empty file.
    const std::string cases[] = {edited, text.substr(0, text.size() / 2), "{}", ""};
    for (const std::string &bad : cases) {
        write(bad);
        MoviePlan back;
        EXPECT_FALSE(readPlan(folder, &back, &problem));
        EXPECT_NE(problem.find(planPath(folder)), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
    // With the file gone, the refusal must still name the path where the plan was expected.
    unlink(planPath(folder).c_str());
    MoviePlan back;
    EXPECT_FALSE(readPlan(folder, &back, &problem));
    EXPECT_NE(problem.find(planPath(folder)), std::string::npos) << problem;
}

} // namespace

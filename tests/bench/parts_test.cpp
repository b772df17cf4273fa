// The benchmark's own parts held to the scalar model: the work it counts
// from a finished frame, its scalar baseline, the tour's views, golden
// frame digests, the digest behind --scalar; and the statistics, the
// report's schema and the verdicts of compare.
#include "compare/comparison.h"
#include "context_aspects.h"
#include "golden_frames.h"
#include "image_fixture.h"
#include "options.h"
#include "record/report_schema.h"
#include "record/stats.h"
#include "report/escape.h"
#include "report/svg_plot.h"
#include "run/frame_check.h"
#include "run/frame_work.h"
#include "run/runner.h"
#include "run/scalar_frame.h"
#include "run/workload.h"
#include "views.h"

#include "mandel/globals.h"
#include "render/frame.h"
#include "render/kernel_choice.h"
#include "scalar_model.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <algorithm>
#include <vector>

namespace {

// Each view is drawn once by the SSE kernel, and measureFrameWork then derives the work from the
// finished frame alone. modelFrame computes the same view on its own and counts as it goes, so the
// two totals agree only if the derivation from stored counts is right.
TEST(FrameWork, CountsFromTheFrameMatchTheModelsCounters)
{
    ImageStorage image;
    for (const TestView &v : VIEWS) {
        SCOPED_TRACE(v.name);
        // The size has to be set before drawing: neither drawFrame nor measureFrameWork takes a
        // width or height, and the measurement that follows reads the frame just drawn.
        image.resize(v.width, v.height);
        drawFrame(KERNEL_SSE, v.precision, v.left(), v.bottom(), v.right(), v.top());
        const FrameWork work = measureFrameWork(v.precision);
        const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.left(), v.bottom(), v.right(), v.top());
        EXPECT_EQ(work.passes, model.passes);
        // A block is 4 x 4 pixels, hence the division by 16: a 480 x 360 frame has 10800 blocks.
        EXPECT_EQ(work.blocks, v.width * v.height / 16);
        // The model counts culled four-pixel row groups, four per block.
        EXPECT_EQ(4 * work.culledBlocks, model.groupsCulled);
        // A group keeps running until its slowest lane is done, so the passes its lanes needed can
        // at most equal the passes its lanes were carried through. Equality means no lane waited
        // for another.
        EXPECT_LE(work.usefulPasses, work.lanePasses);
    }
}

TEST(FrameWork, LaneUseOfOneGroupByHand)
{
    // A 16 x 4 image whose preview is all escaped at once: counts 1, so
    // every lane passes twice and nothing is wasted, except in the group
    // that we give one slow lane below.
    ImageStorage image;
    // 16 x 4 gives 64 pixels, which make 16 groups of four float lanes, and 64 / 16 = 4 preview
    // cells, which the sums below count as 2 groups of two lanes.
    image.resize(16, 4);
    std::fill(image.original.begin(), image.original.end(), 1);
    std::fill(image.filtered.begin(), image.filtered.end(), 1);
    std::fill(image.pixels.begin(), image.pixels.end(), 1);
    image.pixels[5] = 9; // row 0, second group: passes 10 instead of 2
    const FrameWork f = measureFrameWork(PRECISION_FLOAT);
    // A stored count of n stands for n + 1 passes, and a group costs as much as its slowest lane.
    // That makes 4 for the preview, 30 for the fifteen fast groups and 10 for the slow one, 44 in
    // all.
    EXPECT_EQ(f.passes, 2 * 2 + 15 * 2 + 10);             // preview: 2 groups, image: 16 groups
    // Lane passes are group passes times the lanes of the group: 8 + 120 + 40 = 168, two lanes in
    // the preview and four in the image.
    EXPECT_EQ(f.lanePasses, 2 * 2 * 2 + 15 * 4 * 2 + 4 * 10);
    // Here each lane counts for what it needed itself: 8 + 126 + 10 = 144. The 24 missing from the
    // 168 lane passes are the three fast lanes of the slow group, each carried through 8 passes
    // too many.
    EXPECT_EQ(f.usefulPasses, 4 * 2 + 63 * 2 + 10);
    // Pixel 6 shares the group of pixel 5, so the group's cost rises from 10 to 239 instead of a
    // second slow group being added. It also shows that a stored 0 must not be read as a count of
    // zero, which would make this the cheapest lane.
    image.pixels[6] = 0; // a lane that never escaped: the whole budget
    EXPECT_EQ(measureFrameWork(PRECISION_FLOAT).passes, 2 * 2 + 15 * 2 + 239);
}

// The baseline must give the same bytes however its rows or blocks are shared out, so one model
// frame per view serves as the expectation for both thread counts. Both previews are compared as
// well as the pixels, since an error there can stay hidden in the final image.
TEST(ScalarBaseline, DrawsTheModelFrameWithOneAndManyThreads)
{
    ImageStorage image;
    // omp_set_num_threads changes a setting that outlives this test, so the value found here is
    // kept and put back at the end. The checks in between are EXPECT, not ASSERT, so a mismatch
    // does not return early and skip that.
    const int defaultThreads = omp_get_max_threads();
    for (const TestView &v : VIEWS) {
        SCOPED_TRACE(v.name);
        const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.left(), v.bottom(), v.right(), v.top());
        for (int threads : {1, 7}) {
            omp_set_num_threads(threads);
            image.resize(v.width, v.height);
            drawScalarFrame(v.precision, v.left(), v.bottom(), v.right(), v.top());
            EXPECT_EQ(image.original, model.preview);
            EXPECT_EQ(image.filtered, model.filtered);
            EXPECT_EQ(image.pixels, model.pixels) << threads << " threads";
        }
    }
    omp_set_num_threads(defaultThreads);
}

// The tour's views are the zoom formula's, bit for bit, at every size the
// tests run it: it lies far from both ends of double precision, where the
// zoom step stops.
TEST(Tour, FollowsTheViewersZoomStepsAndPrecisionSwitch)
{
    // The expected cursor lies at 30 % of the width and 45 % of the height, in whole pixels: 480 x
    // 360 gives 144 and 162, while 208 x 160 gives 62.4 and 72, of which 62 and 72 remain.
    const struct {
        int width, height, cursorX, cursorY;
    } sizes[] = {{480, 360, 144, 162}, {240, 180, 72, 81}, {208, 160, 62, 72},
                 {160, 120, 48, 54},   {1920, 1072, 576, 482}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // The size reaches buildWorkload through these globals, as the options set here hold just
        // the frame count. No image storage is needed because the test compares views and draws
        // nothing.
        MAXX = size.width;
        MAXY = size.height;
        BenchOptions options;
        options.frames = TOUR_FRAMES_PER_PHASE;
        const Workload w = buildWorkload(options);
        ASSERT_TRUE(w.tour);
        EXPECT_EQ(w.cursorX, size.cursorX);
        EXPECT_EQ(w.cursorY, size.cursorY);
        // The option counts frames per phase, so the workload holds twice as many: the way in,
        // then the way out. The loop below indexes by this size, which is why a wrong one ends the
        // test.
        ASSERT_EQ(w.frames.size(), 2u * TOUR_FRAMES_PER_PHASE);
        EXPECT_EQ(w.warmup.size(), 20u);

        // The model's view walks along beside the workload. It is compared first and zoomed
        // afterwards, so frame k must show the start view after exactly k steps, and frame 0 the
        // start view itself.
        ModelView v = modelStartView(size.width, size.height);
        int switches = 0;
        for (size_t k = 0; k < w.frames.size(); k++) {
            const FrameView &f = w.frames[k];
            ASSERT_EQ(f.phase, k < TOUR_FRAMES_PER_PHASE ? PHASE_ZOOM_IN : PHASE_ZOOM_OUT) << k;
            // The edges are compared with == because rounding differences add up from step to
            // step; a tolerance would hide a formula evaluated in another order. ASSERT stops at
            // the first bad frame, as the ones after it would most likely fail too.
            ASSERT_TRUE(f.xld == v.xld && f.yld == v.yld && f.xru == v.xru && f.yru == v.yru) << "frame " << k;
            // The switch depends on the width of the view alone: strictly below 2e-5 it is double,
            // and at exactly 2e-5 still float.
            ASSERT_EQ(f.precision, v.xru - v.xld < 2e-5 ? PRECISION_DOUBLE : PRECISION_FLOAT);
            if (k > 0 && f.precision != w.frames[k - 1].precision)
                switches++;
            // The last frame of the way in still steps inwards, so the first frame of the way out
            // shows the deepest view of the tour. From there one step fewer leads out than led in,
            // and the last frame is one step short of the start view.
            v = modelZoom(v, size.width, size.height, size.cursorX, size.cursorY,
                          k < TOUR_FRAMES_PER_PHASE ? 1.0 : -1.0);
        }
        EXPECT_EQ(switches, 2) << "into double precision while zooming in, back out while zooming out";
    }

    // A precision asked for in the options must win over the choice by width. Five frames are
    // enough, because the tour starts with views wide enough for float, which would fail this
    // check if the width still decided.
    MAXX = 480;
    MAXY = 360;
    BenchOptions options;
    options.precision = PRECISION_DOUBLE;
    options.frames = 5;
    for (const FrameView &f : buildWorkload(options).frames)
        EXPECT_EQ(f.precision, PRECISION_DOUBLE);
}

// A tour long enough to reach the deepest view the zoom step allows: the
// way in ends there, and the way out is back in single precision.
TEST(Tour, LongTourComesBackOutOfTheDeepestView)
{
    MAXX = 480;
    MAXY = 360;
    BenchOptions options;
    options.frames = 4000;
    const Workload w = buildWorkload(options);
    // 4000 frames for each phase make 8000, so index 3999 is the last frame of the way in.
    ASSERT_EQ(w.frames.size(), 8000u);
    const FrameView &deepest = w.frames[3999];
    EXPECT_EQ(deepest.precision, PRECISION_DOUBLE);
    // Frames 3900 and 3999 lie 99 zoom steps apart and yet have identical left and right edges,
    // which shows that the view had stopped moving and not merely slowed down.
    EXPECT_TRUE(w.frames[3900].xld == deepest.xld && w.frames[3900].xru == deepest.xru) << "the way in ends there";
    // A zoom that could not leave its stopping point would stay in double precision to the end, so
    // float in the last frame shows that the way out does widen the view again.
    EXPECT_EQ(w.frames.back().precision, PRECISION_FLOAT);
}

// The digest --scalar compares covers every byte of the frame: the image
// and both previews, whose W x H / 16 cells need not fill whole words.
TEST(ScalarCheck, DigestCoversEveryPixelAndPreviewCell)
{
    ImageStorage image;
    // The preview cells number 4, 12, 12, 124 and 10800. In words of eight bytes that is 0.5, 1.5,
    // 1.5, 15.5 and 1350, so four of the sizes leave a half-filled word at the end that a digest
    // by whole words would miss.
    for (const auto &size : {std::pair<int, int>{16, 4}, {16, 12}, {48, 4}, {496, 4}, {480, 360}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        image.resize(size.first, size.second);
        const uint64_t before = frameDigest();
        for (std::vector<uint8_t> *bytes : {&image.pixels, &image.original, &image.filtered}) {
            // The first and last byte are the ones a wrong loop bound loses. Flipping the lowest
            // bit is the smallest possible change, and the same XOR afterwards restores the byte,
            // so each probe starts from the unchanged frame.
            for (size_t at : {size_t(0), bytes->size() - 1}) {
                (*bytes)[at] ^= 1;
                EXPECT_NE(frameDigest(), before) << "byte " << at << " of " << bytes->size();
                (*bytes)[at] ^= 1;
            }
        }
        // The old digest must come back once every flip is undone. This shows that the probes left
        // nothing behind and that the digest depends on the frame's content, not on how often it
        // was taken.
        EXPECT_EQ(frameDigest(), before);
    }
}

// A mismatch is told where it was found: in the pixels, or in either preview.
TEST(ScalarCheck, DifferenceIsToldWhereItIs)
{
    // The copy stores a width of 32 for 8 rows of pixels. Its previews have one cell for 4 x 4
    // pixels, so they are 8 cells wide and 2 high, 16 in all.
    FrameCopy vector;
    vector.width = 32;
    vector.pixels.assign(32 * 8, 7);
    vector.original.assign(16, 3);
    vector.filtered.assign(16, 3);
    // An empty text is the sign for equal frames, so a caller can test for it before reporting
    // anything.
    EXPECT_EQ(frameDifference(vector, vector), "");

    FrameCopy scalar = vector;
    // Index 2 * 32 + 5 is row 2, column 5, and the message gives the column first: (5, 2).
    scalar.pixels[2 * 32 + 5] = 9;
    scalar.original[7] = 1; // the pixel comes first
    EXPECT_EQ(frameDifference(vector, scalar), "at pixel (5, 2): vector 7, scalar 9");
    // With the pixels equal again the search moves on to the preview, where the difference has
    // been waiting. Cell 7 is the last of the first row of 8, hence (7, 0).
    scalar.pixels = vector.pixels;
    EXPECT_EQ(frameDifference(vector, scalar), "in its preview at cell (7, 0): vector 3, scalar 1");
    scalar.original = vector.original;
    // Index 15 in rows of 8 cells is column 7 of row 1. Dividing by the image width of 32 instead
    // would give (15, 0).
    scalar.filtered[15] = 0;
    EXPECT_EQ(frameDifference(vector, scalar), "in its dilated preview at cell (7, 1): vector 3, scalar 0");
}

TEST(Stats, SummariesOfSmallSets)
{
    struct Case {
        std::vector<double> times;
        double median, p95, stddev;
    };
    // The values run from 100 down to 1 so that the median and the percentile come out right only
    // if summarize orders them itself.
    std::vector<double> hundred;
    for (int k = 100; k >= 1; k--)
        hundred.push_back(k);
    std::vector<double> twenty;
    for (int k = 1; k <= 20; k++)
        twenty.push_back(k);
    // The 95th percentile is a value of the set, taken at rank 0.95 n rounded up: rank 95 of 100,
    // 19 of 20, and 8 of 8, which is the largest. The deviation divides by n - 1: the squares
    // around the mean 5 in the third case add up to 32, over 7. One value alone has a deviation of
    // 0 instead of a division by zero.
    const Case cases[] = {
        {{5}, 5, 5, 0},
        {{3, 1}, 2, 3, std::sqrt(2.0)},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 4.5, 9, std::sqrt(32.0 / 7)},
        {hundred, 50.5, 95, std::sqrt(841.6666666666666)},
        {twenty, 10.5, 19, std::sqrt(35.0)},
    };
    for (const Case &c : cases) {
        const TimeStats s = summarize(c.times);
        EXPECT_EQ(s.count, static_cast<int>(c.times.size()));
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.p95, c.p95);
        EXPECT_NEAR(s.stddev, c.stddev, 1e-12);
    }
    // An empty set is allowed input and must give zeros for the count and the total.
    const TimeStats none = summarize({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.total, 0);
}

// A frame whose pixels are known by digest. A negative precision leaves the choice to precisionFor
// once the zoom steps have been taken; otherwise the given precision is used whatever the width of
// the view.
struct GoldenFrame {
    const char *name;
    int precision;
    int steps; // zoom steps of the tour before the frame
    uint64_t digest;
};

TEST(GoldenFrames, ModelAndKernelsDrawTheKnownFrames)
{
    // The last frame of the tour has 2 * TOUR_FRAMES_PER_PHASE - 1 steps before it: all the steps
    // in and all but one of those out.
    const GoldenFrame frames[] = {
        {"start view in float", PRECISION_FLOAT, 0, GOLDEN_START_FLOAT},
        {"start view in double", PRECISION_DOUBLE, 0, GOLDEN_START_DOUBLE},
        {"the tour's last frame", -1, 2 * TOUR_FRAMES_PER_PHASE - 1, GOLDEN_TOUR_LAST},
    };
    ImageStorage image;
    // This must come before tourCursor and drawFrame, neither of which is told the size.
    image.resize(480, 360);
    for (const GoldenFrame &g : frames) {
        SCOPED_TRACE(g.name);
        double xld, yld, xru, yru;
        startView(&xld, &yld, &xru, &yru);
        int x, y;
        tourCursor(&x, &y);
        // The zoom is replayed step by step with the viewer's own function. Jumping straight to
        // the final view would round differently, and the digest tolerates no changed bit.
        for (int k = 0; k < g.steps; k++)
            zoomView(k < TOUR_FRAMES_PER_PHASE ? ZOOM_IN : ZOOM_OUT, x, y, &xld, &yld, &xru, &yru);
        const int precision = g.precision >= 0 ? g.precision : precisionFor(xld, xru);
        const ModelFrame model = modelFrame(480, 360, precision, xld, yld, xru, yru);
        // The model is held to the digest before the kernel is. If both checks fail, the view or
        // the shared arithmetic has changed; if just the second fails, the kernel has left the
        // model.
        EXPECT_EQ(goldenDigest(model.pixels), g.digest) << std::hex << goldenDigest(model.pixels);
        drawFrame(KERNEL_SSE, precision, xld, yld, xru, yru);
        EXPECT_EQ(pixelDigest(), g.digest);
    }
}

struct VerdictCase {
    const char *name;
    std::vector<double> a, b; // frames/s of each run
    int verdict;
};

TEST(Compare, VerdictNeedsEveryRunBeyondTheMargin)
{
    // The ratio that matters for faster is the slowest run of B over the fastest of A: 103.1 / 101
    // is 1.021 and clears 2 %. For slower it is the other way round, 97 / 99 = 0.980, just under
    // 0.98. In the overlapping case 105 / 110 is below 1 although the medians favour B, so no
    // verdict is given.
    const VerdictCase cases[] = {
        {"the same runs", {100, 101, 99}, {100, 101, 99}, VERDICT_WITHIN_NOISE},
        {"all of B 2 % faster", {100, 101, 99}, {103.1, 104, 105}, VERDICT_FASTER},
        {"all of B 2 % slower", {100, 101, 99}, {97, 96, 95}, VERDICT_SLOWER},
        {"overlapping runs", {100, 110, 90}, {120, 105, 115}, VERDICT_WITHIN_NOISE},
        {"consistently faster by less than the margin", {100, 100, 100}, {100.5, 100.6, 100.7}, VERDICT_WITHIN_NOISE},
        {"one run each, far apart", {100}, {50}, VERDICT_SLOWER},
        {"one run each, the same", {100}, {100}, VERDICT_WITHIN_NOISE},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ComparedRow row = compareFigures(medianOf(c.a), c.a, medianOf(c.b), c.b);
        EXPECT_EQ(row.verdict, c.verdict) << verdictName(row.verdict);
        // The ratio is B over A in frames per second, so a value above 1 means that B is faster.
        EXPECT_DOUBLE_EQ(row.ratio, medianOf(c.b) / medianOf(c.a));
        EXPECT_LE(row.low, row.ratio);
        EXPECT_GE(row.high, row.ratio);
        // The low end pairs the worst run of B with the best run of A, and so bounds every pairing
        // of single runs from below. With one run on each side it equals the ratio.
        EXPECT_DOUBLE_EQ(row.low, *std::min_element(c.b.begin(), c.b.end()) / *std::max_element(c.a.begin(), c.a.end()));
    }
}

// A small report that holds together, for the schema tests.
ReportRecord smallReport()
{
    ReportRecord r;
    r.context.date = "2024-01-01T00:00:00Z";
    r.context.cpu = "test CPU";
    r.context.logical_cpus = 2;
    r.chain_float_ns = r.chain_double_ns = 1.5;
    r.context.threads = 2;
    r.context.kernel = "sse";
    r.context.kernels = {"sse"};
    r.context.width = 64;
    r.context.height = 48;
    r.workload.kind = "fixed view";
    r.workload.frames = 2;
    r.workload.precision = "auto";
    r.workload.repeat = 1;
    // The milliseconds of these frames, 1.5 and 0.5, repeat those of the single run below, which
    // is therefore the median run. The reader checks this, so both places have to change together.
    r.frames = {FrameRecord{0, "fixed view", "float", 3.2, 1.5, 2, 100, 0.25, 0.9, "00000000000000ff"},
                FrameRecord{1, "fixed view", "float", 3.2, 0.5, 2, 100, 0.25, 0.9, "00000000000000ff"}};
    RunSetRecord set;
    set.kernel = "sse";
    set.threads = 2;
    set.team = TeamRecord{false, 2, 2, 2};
    // The run lasts 0.002 s because its two frames take 1.5 + 0.5 ms, and the group's 1000
    // frames/s are 2 frames over that time. Changing one of these figures alone makes the report
    // unreadable and breaks the tests that start from it.
    set.runs = {RunRecord{0.002, {1.5, 0.5}, {2, 2}}};
    GroupRecord all;
    all.group = "all";
    all.frames = 2;
    all.seconds = 0.002;
    all.frames_per_second = 1000;
    all.frames_per_second_of_runs = {1000};
    all.chain_efficiency = 0.9;
    all.throughput_efficiency = 0.15;
    set.groups = {all};
    r.run_sets = {set};
    r.throughput_floor = ThroughputFloorRecord{"avx2", 0.5, 4, 0.5, 4};
    return r;
}

// The small report with more kernels side by side, each `faster` times as
// fast as sse, and the kernels table.
ReportRecord sideBySide(ReportRecord r, const std::vector<std::pair<std::string, double>> &faster)
{
    // This has to be a copy. The loop appends to the same vector, which may move its elements and
    // would leave a reference dangling.
    const RunSetRecord sse = r.run_sets[0];
    for (const auto &[kernel, factor] : faster) {
        RunSetRecord set = sse;
        set.kernel = kernel;
        // Frame times, run time, group time and frames/s are scaled together so that they still
        // agree. A factor of 4 turns 1.5 and 0.5 ms into 0.375 and 0.125 ms, 0.002 s into 0.0005 s
        // and 1000 frames/s into 4000.
        for (double &ms : set.runs[0].frame_ms)
            ms /= factor;
        set.runs[0].seconds /= factor;
        set.groups[0].seconds /= factor;
        set.groups[0].frames_per_second *= factor;
        set.groups[0].frames_per_second_of_runs = {set.groups[0].frames_per_second};
        r.run_sets.push_back(set);
        r.context.kernels.push_back(kernel);
    }
    // Kernel n is taken to own run set n. This holds because both lists grow together above,
    // provided that the report passed in has one kernel and one run set.
    for (size_t n = 0; n < r.context.kernels.size(); n++) {
        const GroupRecord &g = r.run_sets[n].groups[0];
        r.kernels.push_back(KernelRecord{r.context.kernels[n], "all", g.frames, g.frames_per_second,
                                         g.frames_per_second / sse.groups[0].frames_per_second, g.chain_efficiency,
                                         g.throughput_efficiency});
    }
    return r;
}

TEST(ReportSchema, ReadsBackWhatItWritesAndRefusesWhatDoesNotFit)
{
    const ReportRecord r = smallReport();
    const nlohmann::json j = reportToJson(r);
    EXPECT_EQ(j.at("schema"), "mandel-bench/1");
    EXPECT_FALSE(j.at("context").contains("cores")) << "unknown figures are left out, not written as 0 or null";
    EXPECT_FALSE(j.at("workload").contains("frames_per_phase"));
    const ReportRecord back = reportFromJson(j);
    // Comparing the JSON of both sides covers every field that is written, without needing an
    // equality operator on the records.
    EXPECT_EQ(reportToJson(back), j);
    EXPECT_EQ(j.at("floors").at("throughput").at("vectors_of"), "avx2");
    EXPECT_FALSE(j.contains("kernels")) << "no kernels table for one kernel";
    const nlohmann::json kernels = reportToJson(sideBySide(smallReport(), {{"avx2", 4}}));
    EXPECT_EQ(reportToJson(reportFromJson(kernels)), kernels);
    EXPECT_EQ(kernels.at("kernels").size(), 2u);

    // A plain function pointer is enough here because the lambdas capture nothing; whatever they
    // change comes in through the argument.
    struct Damage {
        const char *name;
        void (*apply)(nlohmann::json &);
    };
    const Damage damages[] = {
        {"another schema", [](nlohmann::json &d) { d["schema"] = "mandel-bench/2"; }},
        {"schema not a string", [](nlohmann::json &d) { d["schema"] = 1; }},
        {"no context", [](nlohmann::json &d) { d.erase("context"); }},
        {"a figure that is text", [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames_per_second"] = "fast"; }},
        {"a frame missing", [](nlohmann::json &d) { d["frames"].erase(1); }},
        {"a run without every frame", [](nlohmann::json &d) { d["run_sets"][0]["runs"][0]["frame_ms"].erase(0); }},
        {"a run without every frame's team",
         [](nlohmann::json &d) { d["run_sets"][0]["runs"][0]["frame_threads"].erase(0); }},
        {"a team without its figures", [](nlohmann::json &d) { d["run_sets"][0]["team"].erase("median"); }},
        {"median run out of range", [](nlohmann::json &d) { d["run_sets"][0]["median_run"] = 1; }},
        {"no run sets", [](nlohmann::json &d) { d["run_sets"] = nlohmann::json::array(); }},
        {"unknown workload", [](nlohmann::json &d) { d["workload"]["kind"] = "spiral"; }},
        {"not an object", [](nlohmann::json &d) { d = nlohmann::json::array(); }},
        {"a throughput floor without its figures",
         [](nlohmann::json &d) { d["floors"]["throughput"].erase("double_ns_per_group_pass"); }},
        {"a kernel listed without its run set", [](nlohmann::json &d) { d["context"]["kernels"].push_back("avx2"); }},
        {"the headline kernel not listed first", [](nlohmann::json &d) { d["context"]["kernels"] = {"avx2"}; }},
        {"a kernels row of a kernel that did not run",
         [](nlohmann::json &d) { d["kernels"] = {KernelRecord{"avx2", "all", 2, 1000, 1, 0.9, 0.15}}; }},
        {"a kernels row without its speed-up", [](nlohmann::json &d) {
             // A row of a kernel that did run is put in first and then loses one key, so this case
             // differs from the one above, where the kernel itself is wrong.
             d["kernels"] = {KernelRecord{"sse", "all", 2, 1000, 1, 0.9, 0.15}};
             d["kernels"][0].erase("speed_up_over_sse");
         }},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage works on a fresh copy, so a case is refused for its own fault and not for an
        // earlier one.
        nlohmann::json d = j;
        damage.apply(d);
        // The type matters: an exception of the JSON library for a missing key or a wrong type
        // would fail here. The reader has to turn those into ReportError, so that callers need to
        // catch just one type.
        EXPECT_THROW(reportFromJson(d), ReportError);
    }
    nlohmann::json extra = j;
    extra["run_sets"][0]["watts"] = 65;
    extra["floors"]["memory"] = {{"ns_per_byte", 1.0}};
    EXPECT_NO_THROW(reportFromJson(extra)) << "keys added later are ignored";

    // Reports written before the team was recorded: a fixed team of the
    // set's threads, no frame's team, no busy threads.
    nlohmann::json older = j;
    // Every key erased from here on must have a fallback in the reader. The team comes back as
    // fixed with the set's 2 threads, the list of kernels as the headline kernel alone, and
    // figures that cannot be recovered as 0 or empty.
    older["run_sets"][0].erase("team");
    older["run_sets"][0]["runs"][0].erase("frame_threads");
    for (nlohmann::json &f : older["frames"])
        f.erase("threads");
    older["context"].erase("busy_threads");
    // and before the kernels ran side by side: one kernel, no throughput floor.
    older["context"].erase("kernels");
    older["floors"].erase("throughput");
    older["run_sets"][0]["groups"][0].erase("throughput_efficiency");
    const ReportRecord old = reportFromJson(older);
    EXPECT_EQ(old.context.kernels, std::vector<std::string>{"sse"});
    // An empty vectors_of marks the floor as not measured, and the writer goes by that when it
    // leaves the floor out again.
    EXPECT_TRUE(old.throughput_floor.vectors_of.empty());
    EXPECT_EQ(old.run_sets[0].groups[0].throughput_efficiency, 0);
    EXPECT_EQ(reportToJson(old).at("floors").count("throughput"), 0u) << "a floor not measured is not written";
    EXPECT_FALSE(old.run_sets[0].team.adapts);
    EXPECT_EQ(old.run_sets[0].team.median, 2);
    EXPECT_TRUE(old.run_sets[0].runs[0].frame_threads.empty());
    EXPECT_EQ(old.frames[0].threads, 0);
    EXPECT_EQ(old.context.busy_threads, 0);
}

// A number out of its range is refused before it is converted (1e23 into
// an int is undefined); a summary edited apart from its frames is refused
// too. Each names what is wrong.
TEST(ReportSchema, RefusesNumbersThatCannotBeAndFiguresThatDisagreeWithTheFrames)
{
    const nlohmann::json j = reportToJson(smallReport());
    struct Damage {
        const char *name;
        void (*apply)(nlohmann::json &);
        const char *mentions;
    };
    // The cases fall into two kinds: values impossible in themselves, where the message must give
    // the path of the key, and values that are plausible alone but contradict another part. The
    // value true belongs to the first kind because the JSON library would convert it to 1 without
    // complaint.
    const Damage damages[] = {
        {"a width beyond any int", [](nlohmann::json &d) { d["context"]["width"] = 99999999999999999999999.0; },
         "context.width is "},
        {"a width that is not whole", [](nlohmann::json &d) { d["context"]["width"] = 64.5; }, "context.width"},
        {"a width that is true", [](nlohmann::json &d) { d["context"]["width"] = true; }, "context.width"},
        {"a width no run can have", [](nlohmann::json &d) { d["context"]["width"] = 100; }, "100 x 48"},
        {"negative repeats", [](nlohmann::json &d) { d["workload"]["repeat"] = -3; }, "workload.repeat is -3"},
        {"negative threads", [](nlohmann::json &d) { d["context"]["threads"] = -5; }, "context.threads"},
        {"a run set of no threads", [](nlohmann::json &d) { d["run_sets"][0]["threads"] = 0; }, "run_sets[0].threads"},
        {"no frames/s", [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames_per_second"] = 0; },
         "run_sets[0].groups[0].frames_per_second is 0"},
        {"negative frames/s of a run",
         [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames_per_second_of_runs"][0] = -1000; },
         "run_sets[0].groups[0].frames_per_second_of_runs[0]"},
        {"an endless frame", [](nlohmann::json &d) { d["run_sets"][0]["runs"][0]["frame_ms"][1] = INFINITY; },
         "run_sets[0].runs[0].frame_ms[1]"},
        {"a share above 1", [](nlohmann::json &d) { d["frames"][0]["culled_share"] = 1.5; }, "frames[0].culled_share"},
        {"ten times the frames/s", [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames_per_second"] = 10000; },
         "group 'all'"},
        {"a tenth of the seconds, and ten times the frames/s of every run",
         [](nlohmann::json &d) {
             // These edits agree with each other, as 2 frames in 0.0002 s are 10000 frames/s. The
             // frames themselves still add up to 2 ms, so the group has to be checked against them
             // and not just against its own figures.
             nlohmann::json &g = d["run_sets"][0]["groups"][0];
             g["seconds"] = 0.0002;
             g["frames_per_second"] = 10000;
             g["frames_per_second_of_runs"][0] = 10000;
         },
         "group 'all'"},
        {"a run faster than its frames",
         [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames_per_second_of_runs"][0] = 1100; }, "run 0"},
        {"a group of more frames than there are", [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["frames"] = 3; },
         "group 'all'"},
        {"a group no frame is in", [](nlohmann::json &d) { d["run_sets"][0]["groups"][0]["group"] = "spiral"; },
         "group 'spiral'"},
        {"a run's time not its frames'", [](nlohmann::json &d) { d["run_sets"][0]["runs"][0]["seconds"] = 0.001; },
         "run 0 lasted 0.001 s"},
        {"a frame's time not the median run's", [](nlohmann::json &d) { d["frames"][0]["ms"] = 0.75; }, "frame 0"},
        {"a team not its frames'", [](nlohmann::json &d) { d["run_sets"][0]["team"]["max"] = 8; }, "team"},
        {"frames out of order", [](nlohmann::json &d) { d["frames"][1]["index"] = 0; }, "frame 1 has the index 0"},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        nlohmann::json d = j;
        damage.apply(d);
        try {
            reportFromJson(d);
            // This line is reached only if the damaged report was accepted. The failure is not
            // fatal, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const ReportError &e) {
            // Only a part of the message is looked for, which leaves its wording free to change as
            // long as it names the place or the figure that is wrong.
            EXPECT_NE(std::string(e.what()).find(damage.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(Compare, RowsAreMatchedByKernelAndThreadsNotByPosition)
{
    ReportRecord a = smallReport(), b = smallReport();
    RunSetRecord one = a.run_sets[0];
    one.threads = 1;
    one.groups[0].frames_per_second = 500;
    one.groups[0].frames_per_second_of_runs = {500};
    a.run_sets.push_back(one);            // a: 2 threads (headline), then 1 thread
    b.context.threads = 4;                // b: 1 thread first, then its headline at 4
    b.run_sets[0].threads = 4;
    // The headline of b now stands second, so it can be found only by the kernel and threads in
    // the context. Pairing by position would set a's 2 threads against b's single thread.
    b.run_sets.insert(b.run_sets.begin(), one);
    b.run_sets[0].groups[0].frames_per_second = 250;
    b.run_sets[0].groups[0].frames_per_second_of_runs = {250};
    // These records go straight to compareReports without passing through reportFromJson, so the
    // added set need not be listed among the context's kernels.
    RunSetRecord other = a.run_sets[0];
    other.kernel = "avx2"; // a kernel only b has: no row
    b.run_sets.push_back(other);

    const Comparison c = compareReports({"a", "b"}, {a, b});
    ASSERT_EQ(c.pairings.size(), 1u);
    const std::vector<ComparedRow> &rows = c.pairings[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    // Both headlines ran at 1000 frames/s, hence the ratio of 1. The second row pairs the sets
    // with one thread, 250 against 500, and the avx2 set adds none because a has no partner for
    // it.
    EXPECT_EQ(rows[0].threadsA, 2); // the headlines, whatever their thread counts
    EXPECT_EQ(rows[0].threadsB, 4);
    EXPECT_DOUBLE_EQ(rows[0].ratio, 1.0);
    EXPECT_EQ(rows[1].threadsA, 1);
    EXPECT_EQ(rows[1].threadsB, 1);
    EXPECT_DOUBLE_EQ(rows[1].ratio, 0.5);
    EXPECT_EQ(rows[1].verdict, VERDICT_SLOWER);
    // The flag starts as false so that the test also fails if the aspect is missing from the list
    // altogether.
    bool threadsDiffer = false;
    for (const ContextAspect &aspect : c.aspects)
        if (aspect.name == "threads")
            threadsDiffer = aspect.differs;
    EXPECT_TRUE(threadsDiffer);
}

// A team that followed the load is a kind of run of its own: the
// headlines still meet, a fixed team meets the fixed team of the same size,
// and the team and the busy threads show as differences in the context.
TEST(Compare, AdaptingTeamsAreMatchedAndToldApart)
{
    ReportRecord a = smallReport(), b = smallReport();
    RunSetRecord fixed = a.run_sets[0];
    fixed.groups[0].frames_per_second = 2000;
    fixed.groups[0].frames_per_second_of_runs = {2000};
    // The figures after the flag are the median, the smallest and the largest team, as the texts
    // expected below show.
    a.run_sets[0].team = TeamRecord{true, 2, 1, 2}; // a: up to 2 threads, then a fixed team of 2
    a.run_sets.push_back(fixed);
    a.context.busy_threads = 1;

    const Comparison c = compareReports({"a", "b"}, {a, b});
    const std::vector<ComparedRow> &rows = c.pairings[0].rows;
    // The single run set of b appears in both rows: as the headline against a's adapting team,
    // 1000 over 1000, and as the fixed team of 2 against a's fixed one, 1000 over 2000.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].adaptsA); // the headlines, whatever their teams
    EXPECT_FALSE(rows[0].adaptsB);
    EXPECT_EQ(rowKeyText(rows[0]), "all, sse, up to 2 | 2 threads");
    EXPECT_FALSE(rows[1].adaptsA);
    EXPECT_DOUBLE_EQ(rows[1].ratio, 0.5);
    EXPECT_EQ(rowKeyText(rows[1]), "all, sse, 2 threads");
    // The summary follows the headline row with its ratio of 1, not the second row, where b
    // reached half the speed.
    EXPECT_NE(summaryLine(c, c.pairings[0]).find("as fast as"), std::string::npos);
    for (const ContextAspect &aspect : c.aspects) {
        if (aspect.name == "team") {
            EXPECT_TRUE(aspect.differs);
            EXPECT_EQ(aspect.values[0], "2 threads per frame (median; min 1, max 2), following the load");
            EXPECT_EQ(aspect.values[1], "2 threads per frame (median; min 2, max 2), fixed");
        }
        if (aspect.name == "busy threads") {
            EXPECT_TRUE(aspect.differs);
            EXPECT_EQ(aspect.values[0], "1 thread (--busy)");
        }
    }
}

// A run under taskset and a CPU quota: both kept in the file, and told
// apart from a run on the whole machine in compare's context.
TEST(Compare, TheRunsCpusAndQuotaAreKeptAndToldApart)
{
    // Report a stands for a run allowed 6 of 15 CPUs with a quota of 4, report b for one with all
    // 15. The machine's count is written for a alone, since for b it would say nothing that
    // logical_cpus does not.
    ReportRecord a = smallReport(), b = smallReport();
    a.context.logical_cpus = 6;
    a.context.machine_cpus = 15;
    a.context.cpu_quota = 4;
    b.context.logical_cpus = 15;
    b.context.machine_cpus = 15;
    const nlohmann::json ja = reportToJson(a), jb = reportToJson(b);
    EXPECT_EQ(ja.at("context").at("machine_cpus"), 15);
    EXPECT_EQ(ja.at("context").at("cpu_quota"), 4);
    EXPECT_FALSE(jb.at("context").contains("machine_cpus")) << "only when the run had fewer";
    EXPECT_FALSE(jb.at("context").contains("cpu_quota"));
    EXPECT_EQ(reportToJson(reportFromJson(ja)), ja);
    expectCpusAndQuotaToldApart(compareReports({"a", "b"}, {a, b}).aspects);
}

// Kernels side by side meet the same kernel of the other report, and a
// report of one kernel meets that one; the summary speaks of a kernel both
// ran.
TEST(Compare, KernelsSideBySideMeetByName)
{
    // The kernel avx2 stands third in a and second in b, at 4000 and 5000 frames/s, which gives
    // the ratio of 1.25. The sse-multi set has no partner in b and must not yield a row.
    ReportRecord a = sideBySide(smallReport(), {{"sse-multi", 2}, {"avx2", 4}});
    ReportRecord b = sideBySide(smallReport(), {{"avx2", 5}});
    b.context.threads = 4; // the headlines meet whatever their threads
    for (RunSetRecord &s : b.run_sets)
        s.threads = 4;
    const Comparison c = compareReports({"a", "b"}, {a, b});
    std::vector<std::string> keys;
    for (const ComparedRow &r : c.pairings[0].rows)
        keys.push_back(rowKeyText(r));
    EXPECT_EQ(keys, (std::vector<std::string>{"all, sse, 2 | 4 threads", "all, avx2, 2 | 4 threads"}));
    EXPECT_DOUBLE_EQ(c.pairings[0].rows[1].ratio, 1.25);
    for (const ContextAspect &aspect : c.aspects) {
        if (aspect.name == "kernel") {
            EXPECT_TRUE(aspect.differs);
            EXPECT_EQ(aspect.values[0], "sse, sse-multi, avx2");
            EXPECT_EQ(aspect.values[1], "sse, avx2");
        }
    }

    // This report has avx2 as its sole kernel and headline, while the headline of a is sse. The
    // two must meet in a's avx2 set: 8000 over 4000 frames/s is the 2.00 of the summary, and with
    // one run on each side the range has no width.
    ReportRecord avx2 = smallReport();
    avx2.context.kernel = "avx2";
    avx2.context.kernels = {"avx2"};
    avx2.run_sets[0].kernel = "avx2";
    avx2.run_sets[0].groups[0].frames_per_second *= 8;
    avx2.run_sets[0].groups[0].frames_per_second_of_runs = {avx2.run_sets[0].groups[0].frames_per_second};
    const Comparison one = compareReports({"a", "avx2"}, {a, avx2});
    ASSERT_EQ(one.pairings[0].rows.size(), 1u);
    EXPECT_EQ(rowKeyText(one.pairings[0].rows[0]), "all, avx2, 2 threads");
    EXPECT_EQ(summaryLine(one, one.pairings[0]), "B ran 2.00 times as fast as A (2.00 to 2.00 over the repeats)");
}

// Hostile text from a report, as each format must write it: nothing that a
// terminal acts on, nothing that splits a Markdown table or becomes markup,
// and ordinary text (UTF-8 included) as it was.
TEST(Escape, HostileTextIsShownNeverObeyed)
{
    struct Case {
        const char *name;
        std::string text, terminal, markdown, html;
    };
    // Some literals are split, as in "\x9b" "2J", because a hex escape would otherwise swallow the
    // digit after it. The NUL case passes its length of 5, or the string would end at the NUL. In
    // Markdown a backslash already in the text is doubled before the bar is escaped; otherwise the
    // two would pair up and free the bar to split the table. HTML keeps line breaks and tabs as
    // they are.
    const Case cases[] = {
        {"plain", "AMD EPYC 7B13 64-Core Processor", "AMD EPYC 7B13 64-Core Processor",
         "AMD EPYC 7B13 64-Core Processor", "AMD EPYC 7B13 64-Core Processor"},
        {"UTF-8 kept", "mean ± σ, 4×4", "mean ± σ, 4×4", "mean ± σ, 4×4", "mean ± σ, 4×4"},
        {"title and clear screen", "AMD \x1b]0;PWNED\x07\x1b[31mRED\x1b[2J",
         "AMD \\x1b]0;PWNED\\x07\\x1b[31mRED\\x1b[2J", "AMD \\x1b\\]0;PWNED\\x07\\x1b\\[31mRED\\x1b\\[2J",
         "AMD \\x1b]0;PWNED\\x07\\x1b[31mRED\\x1b[2J"},
        {"a line erased above", "v\x1b[1A\x1b[2Kfake line", "v\\x1b[1A\\x1b[2Kfake line",
         "v\\x1b\\[1A\\x1b\\[2Kfake line", "v\\x1b[1A\\x1b[2Kfake line"},
        {"line breaks and a tab", "2026-12-24 | x\n# heading\r\tend", "2026-12-24 | x\\n# heading\\r\\tend",
         "2026-12-24 \\| x\\n# heading\\r\\tend", "2026-12-24 | x\n# heading\r\tend"},
        {"NUL, DEL and the last C0", std::string("a\0b\x7f\x1f", 5), "a\\x00b\\x7f\\x1f", "a\\x00b\\x7f\\x1f",
         "a\\x00b\\x7f\\x1f"},
        {"C1 in UTF-8: CSI, NEL", "x\xc2\x9b" "2J\xc2\x85y", "x\\u009b2J\\u0085y", "x\\u009b2J\\u0085y",
         "x\\u009b2J\\u0085y"},
        // Right-to-left override and isolate, a line and a paragraph
        // separator, a zero-width space and joiner, the byte order mark, a
        // no-break space, a tag (beyond U+FFFF); the neighbours of the
        // ranges (U+2010, U+2065 is unassigned, U+2070) are kept.
        {"format and separator characters",
         "a\u202e" "cba\u2067x\u2028y\u2029z\u200b\u200d\ufeff\u00a0n\U000e0041t \u2010\u2070",
         "a\\u202ecba\\u2067x\\u2028y\\u2029z\\u200b\\u200d\\ufeff\\u00a0n\\U000e0041t \u2010\u2070",
         "a\\u202ecba\\u2067x\\u2028y\\u2029z\\u200b\\u200d\\ufeff\\u00a0n\\U000e0041t \u2010\u2070",
         "a\\u202ecba\\u2067x\\u2028y\\u2029z\\u200b\\u200d\\ufeff\\u00a0n\\U000e0041t \u2010\u2070"},
        {"bytes that are not UTF-8", "\x9b" "2J \xff \xc0\xaf \xe2\x82", "\\x9b2J \\xff \\xc0\\xaf \\xe2\\x82",
         "\\x9b2J \\xff \\xc0\\xaf \\xe2\\x82", "\\x9b2J \\xff \\xc0\\xaf \\xe2\\x82"},
        {"a backslash before a bar", "AMD \\| EPYC", "AMD \\| EPYC", "AMD \\\\\\| EPYC", "AMD \\| EPYC"},
        {"raw HTML", "<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>",
         "\\<img src=x onerror=alert(1)\\>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"markup", "*bold* _it_ `code` [a](javascript:x) ~~s~~ &#x1b; \"q\"",
         "*bold* _it_ `code` [a](javascript:x) ~~s~~ &#x1b; \"q\"",
         "\\*bold\\* \\_it\\_ \\`code\\` \\[a\\](javascript:x) \\~\\~s\\~\\~ \\&#x1b; \"q\"",
         "*bold* _it_ `code` [a](javascript:x) ~~s~~ &amp;#x1b; &quot;q&quot;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeTerminal(c.text), c.terminal);
        EXPECT_EQ(escapeMarkdown(c.text), c.markdown);
        EXPECT_EQ(escapeHtml(c.text), c.html);
    }
}

TEST(SvgPlot, SeriesCarryTheirPointCounts)
{
    // The y axis is logarithmic from 1 to 1000, so its lower end must be above 0. The title holds
    // markup characters on purpose, to show that makePlot or finishPlot escapes them.
    SvgPlot plot = makePlot("p", "a <title> & more", PlotAxis{0, 10, false, "x, ms", {}}, PlotAxis{1, 1000, true, "y", {}});
    plotLine(&plot, {0, 5, 10}, {1, 10, 1000}, "s0", "line");
    // The bars are given by left edges, right edges, heights and counts. The counts 3 and 4 differ
    // from the two bars and from the heights, so finding a data-count of 4 shows that the right
    // list was written.
    plotBars(&plot, {0, 5}, {5, 10}, {10, 100}, {3, 4}, "s1", "bars");
    const std::string svg = finishPlot(plot);
    EXPECT_NE(svg.find("data-points=\"3\" points=\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("data-count=\"4\""), std::string::npos);
    EXPECT_NE(svg.find("a &lt;title&gt; &amp; more"), std::string::npos);
    // The brackets around each number match whole labels: without them the search for 1 would
    // already succeed within 10 or 1000.
    for (const char *tick : {">1<", ">10<", ">100<", ">1000<"})
        EXPECT_NE(svg.find(tick), std::string::npos) << "log ticks at the powers of ten: " << tick;
    // A coordinate that went wrong in the scaling, such as the logarithm of a negative value,
    // would be printed as nan and make the shape disappear without an error.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

} // namespace

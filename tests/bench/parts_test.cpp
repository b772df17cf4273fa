// The benchmark's own parts held to the scalar model: the work it counts
// from a finished frame, its scalar baseline, the tour's views; and the
// statistics and JSON it reports.
#include "frame_check.h"
#include "frame_work.h"
#include "image_fixture.h"
#include "json_check.h"
#include "json_writer.h"
#include "options.h"
#include "runner.h"
#include "scalar_frame.h"
#include "stats.h"
#include "workload.h"

#include "mandel/frame.h"
#include "mandel/globals.h"
#include "scalar_model.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct View {
    const char *name;
    int width, height, precision;
    double xld, yld, xru, yru;
};

const View VIEWS[] = {
    {"start view", 480, 360, 0, -2.2, -1.1, 1.0, 1.1},
    {"start view in double", 240, 180, 1, -2.2, -1.1, 1.0, 1.1},
    {"seahorse valley", 208, 160, 0, -0.7530, 0.0990, -0.7430, 0.1060},
    {"deep double view", 192, 144, 1, -0.743643887037151 - 4e-12, 0.131825904205330 - 3e-12,
     -0.743643887037151 + 4e-12, 0.131825904205330 + 3e-12},
    {"all inside the set", 64, 48, 0, -0.2, -0.1, 0.1, 0.1},
    {"all escaping at once", 64, 48, 1, 3.0, 3.0, 4.0, 4.0},
};

TEST(FrameWork, CountsFromTheFrameMatchTheModelsCounters)
{
    ImageStorage image;
    for (const View &v : VIEWS) {
        SCOPED_TRACE(v.name);
        image.resize(v.width, v.height);
        drawFrame(v.precision, v.xld, v.yld, v.xru, v.yru);
        const FrameWork work = measureFrameWork(v.precision);
        const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.xld, v.yld, v.xru, v.yru);
        EXPECT_EQ(work.passes, model.passes);
        EXPECT_EQ(work.blocks, v.width * v.height / 16);
        // The model counts culled four-pixel row groups, four per block.
        EXPECT_EQ(4 * work.culledBlocks, model.groupsCulled);
        EXPECT_LE(work.usefulPasses, work.lanePasses);
    }
}

TEST(FrameWork, LaneUseOfOneGroupByHand)
{
    // A 16 x 4 image whose preview is all escaped at once: counts 1, so
    // every lane passes twice and nothing is wasted, except in the group
    // that we give one slow lane below.
    ImageStorage image;
    image.resize(16, 4);
    std::fill(image.original.begin(), image.original.end(), 1);
    std::fill(image.filtered.begin(), image.filtered.end(), 1);
    std::fill(image.pixels.begin(), image.pixels.end(), 1);
    image.pixels[5] = 9; // row 0, second group: passes 10 instead of 2
    const FrameWork f = measureFrameWork(PRECISION_FLOAT);
    EXPECT_EQ(f.passes, 2 * 2 + 15 * 2 + 10);             // preview: 2 groups, image: 16 groups
    EXPECT_EQ(f.lanePasses, 2 * 2 * 2 + 15 * 4 * 2 + 4 * 10);
    EXPECT_EQ(f.usefulPasses, 4 * 2 + 63 * 2 + 10);
    image.pixels[6] = 0; // a lane that never escaped: the whole budget
    EXPECT_EQ(measureFrameWork(PRECISION_FLOAT).passes, 2 * 2 + 15 * 2 + 239);
}

TEST(ScalarBaseline, DrawsTheModelFrameWithOneAndManyThreads)
{
    ImageStorage image;
    const int defaultThreads = omp_get_max_threads();
    for (const View &v : VIEWS) {
        SCOPED_TRACE(v.name);
        const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.xld, v.yld, v.xru, v.yru);
        for (int threads : {1, 7}) {
            omp_set_num_threads(threads);
            image.resize(v.width, v.height);
            drawScalarFrame(v.precision, v.xld, v.yld, v.xru, v.yru);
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
    const struct {
        int width, height, cursorX, cursorY;
    } sizes[] = {{480, 360, 144, 162}, {240, 180, 72, 81}, {208, 160, 62, 72},
                 {160, 120, 48, 54},   {1920, 1072, 576, 482}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        MAXX = size.width;
        MAXY = size.height;
        BenchOptions options;
        options.frames = TOUR_FRAMES_PER_PHASE;
        const Workload w = buildWorkload(options);
        ASSERT_TRUE(w.tour);
        EXPECT_EQ(w.cursorX, size.cursorX);
        EXPECT_EQ(w.cursorY, size.cursorY);
        ASSERT_EQ(w.frames.size(), 2u * TOUR_FRAMES_PER_PHASE);
        EXPECT_EQ(w.warmup.size(), 20u);

        ModelView v = modelStartView(size.width, size.height);
        int switches = 0;
        for (size_t k = 0; k < w.frames.size(); k++) {
            const FrameView &f = w.frames[k];
            ASSERT_EQ(f.phase, k < TOUR_FRAMES_PER_PHASE ? PHASE_ZOOM_IN : PHASE_ZOOM_OUT) << k;
            ASSERT_TRUE(f.xld == v.xld && f.yld == v.yld && f.xru == v.xru && f.yru == v.yru) << "frame " << k;
            ASSERT_EQ(f.precision, v.xru - v.xld < 2e-5 ? PRECISION_DOUBLE : PRECISION_FLOAT);
            if (k > 0 && f.precision != w.frames[k - 1].precision)
                switches++;
            v = modelZoom(v, size.width, size.height, size.cursorX, size.cursorY,
                          k < TOUR_FRAMES_PER_PHASE ? 1.0 : -1.0);
        }
        EXPECT_EQ(switches, 2) << "into double precision while zooming in, back out while zooming out";
    }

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
    ASSERT_EQ(w.frames.size(), 8000u);
    const FrameView &deepest = w.frames[3999];
    EXPECT_EQ(deepest.precision, PRECISION_DOUBLE);
    EXPECT_TRUE(w.frames[3900].xld == deepest.xld && w.frames[3900].xru == deepest.xru) << "the way in ends there";
    EXPECT_EQ(w.frames.back().precision, PRECISION_FLOAT);
}

// The digest --scalar compares covers every byte of the frame: the image
// and both previews, whose W x H / 16 cells need not fill whole words.
TEST(ScalarCheck, DigestCoversEveryPixelAndPreviewCell)
{
    ImageStorage image;
    for (const auto &size : {std::pair<int, int>{16, 4}, {16, 12}, {48, 4}, {496, 4}, {480, 360}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        image.resize(size.first, size.second);
        const uint64_t before = frameDigest();
        for (std::vector<uint8_t> *bytes : {&image.pixels, &image.original, &image.filtered}) {
            for (size_t at : {size_t(0), bytes->size() - 1}) {
                (*bytes)[at] ^= 1;
                EXPECT_NE(frameDigest(), before) << "byte " << at << " of " << bytes->size();
                (*bytes)[at] ^= 1;
            }
        }
        EXPECT_EQ(frameDigest(), before);
    }
}

// A mismatch is told where it was found: in the pixels, or in either preview.
TEST(ScalarCheck, DifferenceIsToldWhereItIs)
{
    FrameCopy vector;
    vector.width = 32;
    vector.pixels.assign(32 * 8, 7);
    vector.original.assign(16, 3);
    vector.filtered.assign(16, 3);
    EXPECT_EQ(frameDifference(vector, vector), "");

    FrameCopy scalar = vector;
    scalar.pixels[2 * 32 + 5] = 9;
    scalar.original[7] = 1; // the pixel comes first
    EXPECT_EQ(frameDifference(vector, scalar), "at pixel (5, 2): vector 7, scalar 9");
    scalar.pixels = vector.pixels;
    EXPECT_EQ(frameDifference(vector, scalar), "in its preview at cell (7, 0): vector 3, scalar 1");
    scalar.original = vector.original;
    scalar.filtered[15] = 0;
    EXPECT_EQ(frameDifference(vector, scalar), "in its dilated preview at cell (7, 1): vector 3, scalar 0");
}

TEST(Stats, SummariesOfSmallSets)
{
    struct Case {
        std::vector<double> times;
        double median, p95, stddev;
    };
    std::vector<double> hundred;
    for (int k = 100; k >= 1; k--)
        hundred.push_back(k);
    std::vector<double> twenty;
    for (int k = 1; k <= 20; k++)
        twenty.push_back(k);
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
    const TimeStats none = summarize({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.total, 0);
}

TEST(JsonWriter, WritesValidJsonForAwkwardValues)
{
    JsonWriter j;
    j.beginObject();
    j.value("quote \" and \\ and \n", "tab\there, \x01 control");
    j.value("nan", std::numeric_limits<double>::quiet_NaN());
    j.value("inf", std::numeric_limits<double>::infinity());
    j.value("tiny", 1e-300);
    j.value("big", 123456789012345LL);
    j.beginArray("empty");
    j.endArray();
    j.beginObject("nothing");
    j.endObject();
    j.beginArray("list");
    j.value(nullptr, 1);
    j.value(nullptr, true);
    j.endArray();
    j.endObject();
    EXPECT_EQ(jsonProblem(j.text()), "") << j.text();
    EXPECT_NE(j.text().find("\"nan\": null"), std::string::npos);
    EXPECT_NE(j.text().find("\"inf\": null"), std::string::npos);
    EXPECT_NE(j.text().find("\\u0001"), std::string::npos);
    EXPECT_NE(jsonProblem("{\"a\": 1,}"), "") << "the checker itself must reject a trailing comma";
}

} // namespace

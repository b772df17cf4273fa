// Zooming to the ends of what doubles resolve, in and out, with the
// viewer's own zoom step and frame. Deep in, each 1 % step of an edge comes
// close to the spacing of doubles there, and rounding would first stop the
// way back out and then the view itself; the zoom step stops short of
// that, at a view from which zooming out works as well as ever. Far out,
// the edges would overflow to infinity and NaN; the step stops at 1e38.
// Frames must stay well-formed and exact all the way.
#include "image_fixture.h"
#include "kernel_fixture.h"
#include "render/frame.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct View {
    double xld, yld, xru, yru;
    bool operator==(const View &o) const { return xld == o.xld && yld == o.yld && xru == o.xru && yru == o.yru; }
};

View startOf(int width, int height)
{
    MAXX = width;
    MAXY = height;
    View v;
    startView(&v.xld, &v.yld, &v.xru, &v.yru);
    return v;
}

View zoomed(View v, int result, int x, int y)
{
    zoomView(result, x, y, &v.xld, &v.yld, &v.xru, &v.yru);
    return v;
}

double spacingAt(double edge)
{
    return std::nextafter(std::fabs(edge), HUGE_VAL) - std::fabs(edge);
}

// Width over the spacing of doubles at the coarser of the two edges.
double stepsAcross(double low, double high)
{
    return (high - low) / std::max(spacingAt(low), spacingAt(high));
}

struct ZoomRun {
    const char *name;
    int result; // ZOOM_IN or ZOOM_OUT
};

class ExtremeZoom : public EveryKernel {};
INSTANTIATE_FOR_EVERY_KERNEL(ExtremeZoom);

TEST_P(ExtremeZoom, TwentyThousandStepsStayWellFormedAndExact)
{
    const int width = 480, height = 360;
    const int cursorX = 3 * width / 10, cursorY = 9 * height / 20;
    const ZoomRun runs[] = {
        {"zoom in", ZOOM_IN},
        {"zoom out", ZOOM_OUT},
    };
    ImageStorage image;
    image.resize(width, height);
    for (const ZoomRun &run : runs) {
        SCOPED_TRACE(run.name);
        double xld, yld, xru, yru;
        startView(&xld, &yld, &xru, &yru);
        for (int step = 0; step <= 20000; step++) {
            if (step % 50 == 0) {
                const int precision = precisionFor(xld, xru);
                drawFrame(GetParam(), precision, xld, yld, xru, yru);
                ASSERT_LE(*std::max_element(image.pixels.begin(), image.pixels.end()), 238) << "step " << step;
                if (step % 2500 == 0) {
                    const ModelFrame model = modelFrame(width, height, precision, xld, yld, xru, yru);
                    ASSERT_EQ(image.pixels, model.pixels) << "step " << step;
                }
            }
            zoomView(run.result, cursorX, cursorY, &xld, &yld, &xru, &yru);
        }
        if (run.result == ZOOM_IN) {
            // Pixels finer than doubles resolve, yet the view spans 256 of them.
            EXPECT_LT((xru - xld) / width, spacingAt(xld));
            EXPECT_GE(stepsAcross(xld, xru), 256.0);
            EXPECT_GE(stepsAcross(yld, yru), 256.0);
        } else {
            EXPECT_GT(xru - xld, 1e37);
            for (double edge : {xld, yld, xru, yru})
                EXPECT_LE(std::fabs(edge), 1e38);
        }
    }
}

struct Cursor {
    int width, height, x, y;
};

// The tour's cursor, the centre (where the imaginary edges close in on 0),
// the corners, a cursor far outside the window and a tiny window.
const Cursor CURSORS[] = {
    {480, 360, 144, 162}, {480, 360, 240, 180}, {480, 360, 0, 0},     {480, 360, 480, 360},
    {480, 360, 479, 1},   {480, 360, -500, 900}, {16, 16, 3, 7},      {1920, 1072, 576, 482},
};

// Holding the left button until the view no longer changes, then the right
// one: the deepest view keeps its shape and is at least 256 steps of
// doubles across in both axes, and zooming out from it gets back to single
// precision in about as many steps as it took to get in from there.
TEST(ExtremeZoom, ZoomingOutWorksFromTheDeepestView)
{
    for (const Cursor &c : CURSORS) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at (" << c.x << ", " << c.y << ")");
        const View start = startOf(c.width, c.height);
        View v = start;
        int stepsIn = 0, firstDouble = -1;
        for (;;) {
            const View next = zoomed(v, ZOOM_IN, c.x, c.y);
            if (next == v)
                break;
            v = next;
            stepsIn++;
            if (firstDouble < 0 && precisionFor(v.xld, v.xru) == PRECISION_DOUBLE)
                firstDouble = stepsIn;
            ASSERT_LT(stepsIn, 10000) << "the view keeps shrinking";
        }
        EXPECT_GE(stepsAcross(v.xld, v.xru), 256.0);
        EXPECT_GE(stepsAcross(v.yld, v.yru), 256.0);
        const ModelView past = modelZoom({v.xld, v.yld, v.xru, v.yru}, c.width, c.height, c.x, c.y, 1.0);
        EXPECT_LT(std::min(stepsAcross(past.xld, past.xru), stepsAcross(past.yld, past.yru)), 256.0)
            << "stopped at the last step that keeps 256";
        const double startShape = (start.xru - start.xld) / (start.yru - start.yld);
        EXPECT_NEAR((v.xru - v.xld) / (v.yru - v.yld) / startShape, 1.0, 0.05) << "both axes stop together";

        const int doubleStepsIn = stepsIn - firstDouble + 1;
        int stepsOut = 0;
        while (precisionFor(v.xld, v.xru) == PRECISION_DOUBLE) {
            const View next = zoomed(v, ZOOM_OUT, c.x, c.y);
            ASSERT_GT(next.xru - next.xld, (v.xru - v.xld) * 1.004) << "zoom-out step " << stepsOut;
            ASSERT_GT(next.yru - next.yld, (v.yru - v.yld) * 1.004) << "zoom-out step " << stepsOut;
            v = next;
            ASSERT_LT(++stepsOut, 30000);
        }
        EXPECT_GE(stepsOut, doubleStepsIn);
        EXPECT_LE(stepsOut, doubleStepsIn * 1.02 + 2) << doubleStepsIn << " steps in";
    }
}

// Holding the right button until the view no longer grows stops short of
// 1e38 with every edge finite, and the left button zooms in from there at
// 1 % a step (at the window's centre if the cursor is outside it: a step
// that would move an edge out past 1e38 is not taken either).
TEST(ExtremeZoom, ZoomingInWorksFromTheWidestView)
{
    for (const Cursor &c : CURSORS) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at (" << c.x << ", " << c.y << ")");
        View v = startOf(c.width, c.height);
        int steps = 0;
        for (;;) {
            const View next = zoomed(v, ZOOM_OUT, c.x, c.y);
            if (next == v)
                break;
            v = next;
            ASSERT_LT(++steps, 20000) << "the view keeps growing";
        }
        for (double edge : {v.xld, v.yld, v.xru, v.yru})
            EXPECT_LE(std::fabs(edge), 1e38);
        EXPECT_GT(std::max({std::fabs(v.xld), std::fabs(v.yld), std::fabs(v.xru), std::fabs(v.yru)}), 0.9e38);
        const bool inside = c.x >= 0 && c.x < c.width && c.y >= 0 && c.y < c.height;
        for (int k = 0; k < 1000; k++) {
            const View next = zoomed(v, ZOOM_IN, inside ? c.x : c.width / 2, inside ? c.y : c.height / 2);
            ASSERT_NEAR((next.xru - next.xld) / (v.xru - v.xld), 0.99, 1e-9) << "zoom-in step " << k;
            ASSERT_NEAR((next.yru - next.yld) / (v.yru - v.yld), 0.99, 1e-9) << "zoom-in step " << k;
            v = next;
        }
    }
}

} // namespace

// Zooming far past what the arithmetic can resolve, in and out, with the
// viewer's own zoom step and frame. Deep in, the pixel step falls below the
// spacing of doubles, so neighbouring pixels collapse onto one point, and
// at last the edges stop moving: each 1 % step becomes smaller than half a
// unit in the last place of the edge it is added to. Far out, the
// coordinates overflow single precision and the lanes turn into infinities
// and NaNs. Frames must stay well-formed and exact all the way.
#include "image_fixture.h"
#include "kernel_fixture.h"
#include "mandel/frame.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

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
                drawFrame(precision, xld, yld, xru, yru);
                ASSERT_LE(*std::max_element(image.pixels.begin(), image.pixels.end()), 238) << "step " << step;
                if (step % 2500 == 0) {
                    const ModelFrame model = modelFrame(width, height, precision, xld, yld, xru, yru);
                    ASSERT_EQ(image.pixels, model.pixels) << "step " << step;
                }
            }
            zoomView(run.result, cursorX, cursorY, &xld, &yld, &xru, &yru);
        }
        const double pixelStep = (xru - xld) / width;
        if (run.result == ZOOM_IN)
            EXPECT_LT(pixelStep, std::nextafter(xld, 0.0) - xld) << "pixels finer than a double resolves";
        else
            EXPECT_GT(xru - xld, 1e86);
    }
}

} // namespace

// Whole frames, preview and pass, compared pixel for pixel with the scalar
// model, in both precisions, with any number of threads and on every
// kernel.
#include "image_fixture.h"
#include "kernel_fixture.h"
#include "render/frame.h"
#include "render/passes.h"
#include "scalar_model.h"
#include "views.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace {

// Draws one view into image. drawFrame is given neither the storage nor its size, so resize has to
// come first to set up what it draws into.
void renderInto(ImageStorage *image, int kernel, const TestView &c)
{
    image->resize(c.width, c.height);
    drawFrame(kernel, c.precision, c.left(), c.bottom(), c.right(), c.top());
}

class Frames : public EveryKernel {};
INSTANTIATE_FOR_EVERY_KERNEL(Frames);

// Preview, filtered preview and pixels are compared separately, so a failure shows which stage
// went wrong first.
TEST_P(Frames, MatchScalarModelPixelForPixel)
{
    ImageStorage image;
    bool sawWidenedBlock = false;
    for (const TestView &c : VIEWS) {
        SCOPED_TRACE(c.name);
        renderInto(&image, GetParam(), c);
        const ModelFrame model = modelFrame(c.width, c.height, c.precision, c.left(), c.bottom(), c.right(), c.top());
        EXPECT_EQ(image.original, model.preview);
        EXPECT_EQ(image.filtered, model.filtered);
        std::size_t differ = 0, first = 0;
        // differ goes up only where the pixels are unequal, and its old value is 0 just once, so
        // first keeps the earliest mismatch.
        for (std::size_t k = 0; k < model.pixels.size(); k++)
            if (image.pixels[k] != model.pixels[k] && differ++ == 0)
                first = k;
        EXPECT_EQ(differ, 0u) << "first difference at pixel " << first % c.width << "," << first / c.width;
        // A block that is 0 in the preview but not after filtering was switched on by the filter.
        // One such block among all the views is enough; without it that path would go untested.
        for (std::size_t k = 0; k < model.preview.size(); k++)
            sawWidenedBlock |= model.preview[k] == 0 && model.filtered[k] != 0;
    }
    EXPECT_TRUE(sawWidenedBlock) << "some block must be computed only because of a neighbour";
}

TEST_P(Frames, OneThreadAndManyThreadsDrawTheSameFrame)
{
    ImageStorage image;
    const int defaultThreads = omp_get_max_threads();
    for (const TestView &c : VIEWS) {
        SCOPED_TRACE(c.name);
        omp_set_num_threads(1);
        renderInto(&image, GetParam(), c);
        // A copy, because the next render overwrites image.pixels.
        const std::vector<uint8_t> single = image.pixels;
        // At least 7 threads even on a small machine: a default of 4 becomes 7, while 16 stays 16.
        omp_set_num_threads(std::max(defaultThreads, 7));
        renderInto(&image, GetParam(), c);
        EXPECT_EQ(image.pixels, single);
    }
    omp_set_num_threads(defaultThreads);
}

TEST(Precision, FollowsTheWidthOfTheView)
{
    // A width of exactly 2e-5 still counts as float. With the left edge at 0 the subtraction is
    // exact, so rounding cannot blur the limit.
    EXPECT_EQ(precisionFor(0.0, 2e-5), PRECISION_FLOAT);
    EXPECT_EQ(precisionFor(0.0, 1.9999e-5), PRECISION_DOUBLE);
    EXPECT_EQ(precisionFor(-2.2, 1.0), PRECISION_FLOAT);
}

} // namespace

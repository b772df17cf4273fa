// Frames drawn while the team changes between them are the frames of the
// scalar model: the team decides only which thread draws which rows.
#include "image_fixture.h"
#include "render/frame.h"
#include "render/kernel_choice.h"
#include "scalar_model.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace {

TEST(TeamFrames, ATeamThatChangesBetweenFramesDrawsTheModelFrames)
{
    struct View {
        int precision;
        double xld, yld, xru, yru;
    };
    // The last view is 8e-12 wide, far below the step between floats near 0.74 (about 6e-8), so it
    // needs double.
    const View views[] = {
        {PRECISION_FLOAT, -2.2, -1.1, 1.0, 1.1},
        {PRECISION_FLOAT, -0.7530, 0.0990, -0.7430, 0.1060},
        {PRECISION_DOUBLE, -1.7687, -0.0005, -1.7677, 0.0005},
        {PRECISION_DOUBLE, -0.743643887037151 - 4e-12, 0.131825904205330 - 3e-12, -0.743643887037151 + 4e-12,
         0.131825904205330 + 3e-12},
    };
    // Neighbours differ, so each frame after the first follows a change of team, both up and down.
    // Two rounds of four views use all eight entries: the second view, for instance, is drawn by 5
    // threads and then by 4.
    const int teams[] = {1, 5, 2, 3, 1, 4, 7, 2};
    const int saved = omp_get_max_threads();
    ImageStorage image;
    // The size must match the one given to modelFrame below, or the comparisons fail.
    image.resize(224, 168);
    int frame = 0;
    for (int round = 0; round < 2; round++) {
        for (const View &v : views) {
            const int team = teams[frame++ % 8];
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", team of " << team);
            omp_set_num_threads(team);
            drawFrame(KERNEL_SSE, v.precision, v.xld, v.yld, v.xru, v.yru);
            const ModelFrame model = modelFrame(224, 168, v.precision, v.xld, v.yld, v.xru, v.yru);
            EXPECT_EQ(image.original, model.preview);
            EXPECT_EQ(image.filtered, model.filtered);
            EXPECT_TRUE(image.pixels == model.pixels);
        }
    }
    // The thread count outlives the test, so it is put back for the tests that run after it.
    omp_set_num_threads(saved);
}

} // namespace

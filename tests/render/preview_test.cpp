// The preview grid and its dilation.
#include "image_fixture.h"
#include "render/passes.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

TEST(Preview, WholeGridMatchesModelAt480x360)
{
    ImageStorage image;
    image.resize(480, 360);
    ASSERT_EQ(image.original.size(), 10800u); // 120 x 90 cells
    // This single call has to fill both the raw grid and the widened one, as modelPreview does for
    // the model.
    preMandel(-2.2, -1.1, 1.0, 1.1);
    ModelFrame model;
    modelPreview(480, 360, -2.2, -1.1, 1.0, 1.1, &model);
    EXPECT_EQ(image.original, model.preview);
    EXPECT_EQ(image.filtered, model.filtered);
}

TEST(Preview, DeepViewMatchesModel)
{
    ImageStorage image;
    image.resize(320, 240);
    // The view is 2e-9 wide over 80 cells, 2.5e-11 a cell. Floats near 0.74 are about 6e-8 apart,
    // so single precision would merge the columns.
    const double x = -0.743643887037151, y = 0.131825904205330, h = 1e-9;
    preMandel(x - h, y - h, x + h, y + h);
    ModelFrame model;
    modelPreview(320, 240, x - h, y - h, x + h, y + h, &model);
    EXPECT_EQ(image.original, model.preview);
    EXPECT_EQ(image.filtered, model.filtered);
}

struct DilationCase {
    const char *where;
    int i, j;
    // Counts the cell itself too, and checks the expected set built in the test before that set is
    // used.
    std::size_t cellsSet;
};

// One non-zero cell in a 16 x 12 grid widens to itself and its edge
// neighbours inside the grid, never to the diagonals.
TEST(Preview, SingleCellWidensToItsEdgeNeighbours)
{
    const int cols = 16, rows = 12;
    const DilationCase cases[] = {
        {"top-left corner", 0, 0, 3},    {"bottom-right corner", 15, 11, 3},
        {"top edge", 7, 0, 4},           {"left edge", 0, 5, 4},
        {"right edge", 15, 6, 4},        {"bottom edge", 3, 11, 4},
        {"inside", 6, 4, 5},
    };
    ImageStorage image;
    image.resize(cols * 4, rows * 4);
    for (const DilationCase &c : cases) {
        SCOPED_TRACE(c.where);
        // Only the source grid is cleared between cases. filtered still holds the last result, so
        // dilatePreview must write the zero cells as well.
        std::fill(image.original.begin(), image.original.end(), 0);
        image.original[c.j * cols + c.i] = 9;
        dilatePreview(cols, rows);
        std::set<std::pair<int, int>> expected;
        const int near[5][2] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto &d : near) {
            const int i = c.i + d[0], j = c.j + d[1];
            if (i >= 0 && j >= 0 && i < cols && j < rows)
                expected.insert({i, j});
        }
        ASSERT_EQ(expected.size(), c.cellsSet);
        for (int j = 0; j < rows; j++)
            for (int i = 0; i < cols; i++)
                EXPECT_EQ(image.filtered[j * cols + i], expected.count({i, j}) ? 9 : 0) << i << "," << j;
        EXPECT_EQ(image.original[c.j * cols + c.i], 9) << "the source grid is left alone";
    }
}

TEST(Preview, NeighbourValuesAreCombinedByBitwiseOr)
{
    ImageStorage image;
    image.resize(16, 16); // a 4 x 4 grid
    std::fill(image.original.begin(), image.original.end(), 0);
    // Cell (1,1) combines its own 0x01 with 0x10 from the right and 0x04 from below, giving 0x15,
    // where a maximum would give 0x10. Cell (2,2) gets 0x10 from above and 0x04 from the left, but
    // not the diagonal 0x01. Cell (0,0) touches the set cells only diagonally and stays 0.
    image.original[1 * 4 + 1] = 0x01;
    image.original[1 * 4 + 2] = 0x10;
    image.original[2 * 4 + 1] = 0x04;
    dilatePreview(4, 4);
    EXPECT_EQ(image.filtered[1 * 4 + 1], 0x15);
    EXPECT_EQ(image.filtered[2 * 4 + 2], 0x14);
    EXPECT_EQ(image.filtered[0 * 4 + 0], 0x00);
}

TEST(Preview, ViewInsideTheSetFiltersToZero)
{
    ImageStorage image;
    image.resize(128, 96);
    preMandel(-0.3, -0.2, 0.1, 0.2); // inside the main cardioid
    // ASSERT stops at the first wrong cell instead of reporting up to 768 of them.
    for (uint8_t v : image.original)
        ASSERT_EQ(v, 0);
    for (uint8_t v : image.filtered)
        ASSERT_EQ(v, 0);
}

} // namespace

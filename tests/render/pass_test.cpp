// The full-resolution passes on a filtered preview set by hand: culling,
// the mapping of pixels to grid cells, and the results where computed.
#include "image_fixture.h"
#include "render/passes.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Pass = void (*)(double, double, double, double);

struct NamedPass {
    const char *name;
    Pass pass;
    int precision;
};
const NamedPass PASSES[] = {{"mandelFloat", mandelFloat, 0}, {"mandelDouble", mandelDouble, 1}};

// A view far outside the set: every computed pixel escapes on z1 and
// reads 1, so a 0 can only come from culling.
constexpr double FAR_XLD = 10.0, FAR_YLD = 10.0, FAR_XRU = 11.0, FAR_YRU = 11.0;

TEST(Passes, AllZeroPreviewFillsFrameWithZeroWithoutComputing)
{
    ImageStorage image;
    image.resize(480, 360);
    for (const NamedPass &p : PASSES) {
        SCOPED_TRACE(p.name);
        std::fill(image.pixels.begin(), image.pixels.end(), 0xff);
        std::fill(image.filtered.begin(), image.filtered.end(), 0);
        p.pass(FAR_XLD, FAR_YLD, FAR_XRU, FAR_YRU);
        EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 0; }));
    }
}

TEST(Passes, PixelGroupsConsultTheCellOfTheirBlock)
{
    // 480 x 360: grid of 120 x 90. Rows 4..7 use grid row 1, row 8 grid row 2;
    // pixels 0..3 use column 0, pixels 476..479 column 119.
    struct Cell {
        int i, j;
    };
    const Cell cells[] = {{0, 0}, {119, 1}, {0, 2}, {57, 89}};
    ImageStorage image;
    image.resize(480, 360);
    for (const NamedPass &p : PASSES) {
        SCOPED_TRACE(p.name);
        std::fill(image.filtered.begin(), image.filtered.end(), 0);
        for (const Cell &c : cells)
            image.filtered[c.j * 120 + c.i] = 1;
        p.pass(FAR_XLD, FAR_YLD, FAR_XRU, FAR_YRU);
        for (int y = 0; y < 360; y++)
            for (int x = 0; x < 480; x++) {
                const bool computed = image.filtered[(y / 4) * 120 + x / 4] != 0;
                ASSERT_EQ(image.pixels[y * 480 + x], computed ? 1 : 0) << "pixel " << x << "," << y;
            }
        EXPECT_EQ(image.pixels[7 * 480 + 479], 1);
        EXPECT_EQ(image.pixels[8 * 480 + 479], 0);
        EXPECT_EQ(image.pixels[8 * 480 + 0], 1);
        EXPECT_EQ(image.pixels[3 * 480 + 4], 0);
    }
}

TEST(Passes, EveryPixelComputedWhenNothingIsCulled)
{
    ImageStorage image;
    image.resize(256, 192);
    for (const NamedPass &p : PASSES) {
        SCOPED_TRACE(p.name);
        std::fill(image.filtered.begin(), image.filtered.end(), 1);
        p.pass(-2.2, -1.1, 1.0, 1.1);
        ModelFrame model;
        model.width = 256;
        model.height = 192;
        model.filtered.assign(image.filtered.size(), 1);
        modelPass(p.precision, -2.2, -1.1, 1.0, 1.1, &model);
        EXPECT_EQ(image.pixels, model.pixels);
        EXPECT_EQ(model.groupsCulled, 0);
    }
}

} // namespace

// Stills: one sample in the classic palette is the counts in the speed
// test's colours; samples sit on the pixel's point first and then spread
// over its square; more samples come closer to the converged picture; and
// the PNG carries the view and the colouring that reopen it.
#include "colour/classic.h"
#include "counts/frame.h"
#include "picture/png_file.h"
#include "picture/still.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

ExploreView viewAt(const char *re, const char *im, const char *width)
{
    ExploreView view;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &view, &problem)) << problem;
    return view;
}

Colouring named(const char *palette)
{
    Colouring c = defaultColouring();
    EXPECT_TRUE(builtinPalette(palette, &c.palette));
    c.paletteArgument = palette;
    return c;
}

// The root mean square of the channels' differences.
double distance(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    double sum = 0;
    for (size_t k = 0; k < a.size(); k++)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum / a.size());
}

TEST(Still, OneClassicSampleIsTheCountsInTheSpeedTestsColours)
{
    const int W = 90, H = 70;
    const ExploreView view = viewAt("-0.7435669", "0.1314023", "0.004");
    std::vector<uint32_t> counts(W * H);
    drawCounts(view, W, H, 1000, counts.data(), KERNEL_SSE);
    std::vector<uint8_t> rgb;
    EXPECT_EQ(drawStill(view, W, H, 1000, named("classic"), 1, KERNEL_SSE, &rgb), engineFor(view, W, H, 1000));
    ASSERT_EQ(rgb.size(), 3u * W * H);
    size_t differ = 0;
    for (size_t k = 0; k < counts.size(); k++) {
        const Rgb8 c = classicSlotColour(classicSlot(counts[k]));
        differ += rgb[3 * k] != c.r || rgb[3 * k + 1] != c.g || rgb[3 * k + 2] != c.b;
    }
    EXPECT_EQ(differ, 0u);
}

TEST(Still, SamplesStartOnThePointAndSpreadOverThePixel)
{
    double x, y;
    sampleOffset(0, &x, &y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // The first 4 one in each quadrant, the first 16 one in each cell of
    // the 4 x 4 grid, the first 64 of the 8 x 8 grid; all in the square.
    for (int n : {2, 4, 8}) {
        std::vector<int> cells(n * n, 0);
        for (int k = 0; k < n * n; k++) {
            sampleOffset(k, &x, &y);
            ASSERT_GE(x, -0.5);
            ASSERT_LT(x, 0.5);
            ASSERT_GE(y, -0.5);
            ASSERT_LT(y, 0.5);
            cells[static_cast<int>((y + 0.5) * n) * n + static_cast<int>((x + 0.5) * n)]++;
        }
        EXPECT_EQ(std::count(cells.begin(), cells.end(), 1), n * n) << n << " x " << n;
    }
}

TEST(Still, MoreSamplesComeCloserToTheConvergedPicture)
{
    // Filaments finer than a pixel in most of it.
    const int W = 48, H = 36;
    const uint32_t budget = 1000;
    const ExploreView view = viewAt("-0.7435669", "0.1314023", "0.004");
    // Tiny frames: a few threads, so that a busy machine does not make
    // each of them wait for the whole team.
    omp_set_num_threads(2);
    const ColourMap colours(defaultColouring());
    SampleSum sum(W, H);
    std::vector<std::vector<uint8_t>> early;
    for (int k = 1; k <= 256; k++) {
        sum.addSample(view, budget, colours, KERNEL_SSE);
        if (k == 1 || k == 4 || k == 16 || k == 64) {
            early.emplace_back();
            sum.toRgb(&early.back());
        }
    }
    std::vector<uint8_t> converged;
    sum.toRgb(&converged);
    double last = 1e9;
    for (size_t k = 0; k < early.size(); k++) {
        const double d = distance(early[k], converged);
        std::printf("%d samples: %.2f from 256 (root mean square of 0 - 255)\n", 1 << (2 * k), d);
        EXPECT_LT(d, 0.75 * last) << (1 << (2 * k)) << " samples";
        last = d;
    }
    // drawStill is the same sum, reporting each sample.
    std::vector<uint8_t> still;
    int passes = 0;
    drawStill(view, W, H, budget, defaultColouring(), 16, KERNEL_SSE, &still, [&](int done, int of) {
        EXPECT_EQ(done, ++passes);
        EXPECT_EQ(of, 16);
    });
    EXPECT_EQ(passes, 16);
    EXPECT_TRUE(still == early[2]);
    omp_set_num_threads(omp_get_num_procs());
}

TEST(Still, PngCarriesThePictureTheViewAndTheColouring)
{
    const int W = 33, H = 21;
    const ExploreView view = viewAt("-0.75", "0.1", "0.5");
    Colouring c = named("fire");
    c.density = 12.5;
    std::vector<uint8_t> rgb;
    drawStill(view, W, H, 500, c, 4, KERNEL_SSE, &rgb);
    const std::string path = testing::TempDir() + "still-" + std::to_string(getpid()) + ".png";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(writeRgbPng(file, rgb.data(), W, H, pictureText(view, 500, W, H, c, 4)));
    std::fclose(file);
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    PngText text;
    std::string problem;
    ASSERT_TRUE(readRgbPng(path, &w, &h, &back, &text, &problem)) << problem;
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_TRUE(back == rgb);
    std::map<std::string, std::string> chunks(text.begin(), text.end());
    EXPECT_EQ(chunks["Comment"], "mandel --explore --at -0.75 0.1 0.5 --iterations 500 --palette fire --density 12.5");
    EXPECT_EQ(chunks["mandel-palette"], "fire");
    EXPECT_EQ(chunks["mandel-density"], "12.5");
    EXPECT_EQ(chunks["mandel-samples"], "4");
    EXPECT_FALSE(readRgbPng(path + ".none", &w, &h, &back, &text, &problem));
    EXPECT_NE(problem.find("No such file"), std::string::npos);
    std::remove(path.c_str());
}

} // namespace

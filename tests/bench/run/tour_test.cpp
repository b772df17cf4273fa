// The tour through the real mandel-bench: its last frame is the model's
// frame of the view the viewer's zoom steps lead to, the PNG shows it in
// the viewer's colours, and --window shows the same frames.
#include "png_reader.h"
#include "run_bench.h"
#include "scalar_model.h"

#include "mandel/globals.h"
#include "render/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The view of the tour's last frame with n frames per phase: n zoom-in
// steps, then n - 1 zoom-out steps, about (3W/10, 9H/20).
ModelFrame lastTourFrame(int width, int height, int n)
{
    MAXX = width;
    MAXY = height;
    double xld, yld, xru, yru;
    startView(&xld, &yld, &xru, &yru);
    const int x = 3 * width / 10, y = 9 * height / 20;
    for (int k = 0; k < n; k++)
        zoomView(ZOOM_IN, x, y, &xld, &yld, &xru, &yru);
    for (int k = 0; k < n - 1; k++)
        zoomView(ZOOM_OUT, x, y, &xld, &yld, &xru, &yru);
    return modelFrame(width, height, precisionFor(xld, xru), xld, yld, xru, yru);
}

// The viewer's colour table: eight bands of sixteen, then the same again.
png_color viewerColour(int slot)
{
    const int band = (slot % 128) / 16, k = slot % 16, up = 16 * k;
    const int ramp = k <= 8 ? 16 * k : 16 * (16 - k);
    const int table[8][3] = {{up, 0, (256 - up) % 256}, {0, up, 0},  {0, 0, up},  {up, up, 0},
                             {0, up, up},                {up, 0, up}, {up, up, up}, {ramp, ramp, ramp}};
    return png_color{static_cast<png_byte>(table[band][0]), static_cast<png_byte>(table[band][1]),
                     static_cast<png_byte>(table[band][2])};
}

TEST(BenchTour, LastFrameIsTheModelFrameOfTheZoomedView)
{
    const std::string folder = makeScratchFolder();
    const BenchRun run = runBench(folder,
                                  {"--size", "240", "180", "--frames", "3", "--repeat", "1", "--warmup", "0",
                                   "--quiet", "--pgm", "t.pgm", "--png", "t.png"},
                                  3);
    ASSERT_EQ(run.status, 0) << run.err;
    const ModelFrame model = lastTourFrame(240, 180, 3);
    const std::string pgm = readFile(folder + "/t.pgm");
    const std::string header = "P5\n240 180\n255\n";
    ASSERT_EQ(pgm.size(), header.size() + model.pixels.size());
    EXPECT_EQ(pgm.substr(0, header.size()), header);
    EXPECT_TRUE(pgm.compare(header.size(), std::string::npos,
                            std::string(model.pixels.begin(), model.pixels.end())) == 0);

    const PngImage png = readPng(folder + "/t.png");
    ASSERT_TRUE(png.ok) << "not an 8-bit palette PNG";
    EXPECT_EQ(png.width, 240);
    EXPECT_EQ(png.height, 180);
    EXPECT_EQ(png.indices, model.pixels);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int slot = 0; slot < 256; slot++) {
        const png_color want = viewerColour(slot), got = png.palette[slot];
        EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue) << "slot " << slot;
    }
    EXPECT_EQ(png.palette[1].blue, 240);
    EXPECT_EQ(png.palette[121].red, 112);
}

TEST(BenchTour, WindowShowsTheSameFrames)
{
    const std::string folder = makeScratchFolder();
    const BenchRun run = runBench(folder,
                                  {"--window", "--size", "208", "160", "--frames", "2", "--repeat", "1", "--warmup",
                                   "1", "--pgm", "w.pgm"},
                                  2);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("208 x 160, in a window"), std::string::npos) << run.out;
    const ModelFrame model = lastTourFrame(208, 160, 2);
    const std::string pgm = readFile(folder + "/w.pgm");
    EXPECT_TRUE(pgm == "P5\n208 160\n255\n" + std::string(model.pixels.begin(), model.pixels.end()));
}

} // namespace

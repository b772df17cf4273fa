// mandel-bench --at: explore views drawn by the real program, whose PGM
// counts are the scalar model's (one byte a count up to a budget of 256,
// two bytes beyond) and whose PNG carries the view the viewer would save.
#include "kernel_names.h"
#include "png_reader.h"
#include "run_bench.h"

#include "counts/frame.h"
#include "render/kernel_choice.h"
#include "explore_model.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Two explore views are computed by the scalar model and then drawn by the bench program, and the
// iteration counts of both are compared pixel by pixel. The texts of a case go unchanged to
// parseView for the model and to the command line for the program, so both start from the same
// decimal digits. One test reads the counts back from a PGM, for two kernel choices and two thread
// counts; the other compares the palette indices and the text entries of a PNG.
struct AtCase {
    const char *name, *re, *im, *width;
    int W, H;
    uint32_t budget;
};

// The order matters, since the PNG test takes CASES[1]. A budget of 239 keeps the first view to
// one byte a count, and 3000 makes the second use two.
const AtCase CASES[] = {
    {"start view, the viewer's budget", "-0.75", "0", "3.2", 112, 84, 239},
    {"seahorse valley, odd size, 16-bit counts", "-0.743643887037", "0.131825904205", "1e-9", 101, 77, 3000},
};

// The lanes' frames are the scalar model's; a view the deep engine draws
// (whose counts its own tests hold to the direct render) is drawn here in
// the test's process, from an orbit at its centre as the program's first.
std::vector<uint32_t> modelCounts(const AtCase &c, ExploreView *view)
{
    std::string problem;
    EXPECT_TRUE(parseView(c.re, c.im, c.width, view, &problem)) << problem;
    const int engine = engineFor(*view, c.W, c.H, c.budget);
    if (engine == ENGINE_DEEP) {
        std::vector<uint32_t> counts(static_cast<size_t>(c.W) * c.H);
        drawCounts(*view, c.W, c.H, c.budget, counts.data(), KERNEL_SSE);
        return counts;
    }
    return modelExploreFrame(view->re.get(), view->im.get(), view->width, c.W, c.H, c.budget,
                             engine == ENGINE_DOUBLE);
}

// The counts of a binary PGM, and its maxval.
std::vector<uint32_t> pgmCounts(const std::string &pgm, int W, int H, int *maxval)
{
    int w = 0, h = 0, used = 0;
    // %n stores the length of the header in `used` but is not counted in the return value, hence
    // 3. An empty result stands for a bad header or another size, and cannot equal the model's
    // counts.
    if (std::sscanf(pgm.c_str(), "P5\n%d %d\n%d\n%n", &w, &h, maxval, &used) != 3 || w != W || h != H)
        return {};
    const size_t bytes = *maxval > 255 ? 2 : 1;
    // The length must be exact: 101 x 77 at two bytes a count needs 15554 bytes after the header.
    if (pgm.size() != used + bytes * W * H)
        return {};
    std::vector<uint32_t> counts(static_cast<size_t>(W) * H);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pgm.data()) + used;
    // Two-byte counts have the high byte first, so 0x0b 0xb8 is 3000.
    for (size_t k = 0; k < counts.size(); k++)
        counts[k] = bytes == 2 ? (p[2 * k] << 8 | p[2 * k + 1]) : p[k];
    return counts;
}

TEST(BenchAt, PgmHoldsTheModelsCountsWithOneAndManyThreads)
{
    for (const AtCase &c : CASES) {
        SCOPED_TRACE(c.name);
        ExploreView view;
        const std::vector<uint32_t> expected = modelCounts(c, &view);
        for (const char *kernel : {BASE_KERNEL, "auto"}) {
            for (int threads : {1, 6}) {
                SCOPED_TRACE(testing::Message() << kernel << ", " << threads << " threads");
                const std::string folder = makeScratchFolder();
                const BenchRun run = runBench(folder,
                                              {"--at", c.re, c.im, c.width, "--iterations", std::to_string(c.budget),
                                               "--size", std::to_string(c.W), std::to_string(c.H), "--frames", "1",
                                               "--kernel", kernel, "--pgm", "f.pgm"},
                                              threads);
                ASSERT_EQ(run.status, 0) << run.err;
                int maxval = 0;
                const std::vector<uint32_t> counts = pgmCounts(readFile(folder + "/f.pgm"), c.W, c.H, &maxval);
                // The expected maxval follows the sample size, not the budget: 3000 iterations
                // still give 65535.
                EXPECT_EQ(maxval, c.budget > 256 ? 65535 : 255);
                EXPECT_TRUE(counts == expected) << "the PGM's counts are not the model's";
            }
        }
    }
}

TEST(BenchAt, PngShowsTheCountsAndCarriesTheView)
{
    const AtCase &c = CASES[1];
    ExploreView view;
    const std::vector<uint32_t> counts = modelCounts(c, &view);
    const std::string folder = makeScratchFolder();
    const BenchRun run = runBench(folder,
                                  {"--at", c.re, c.im, c.width, "--iterations", std::to_string(c.budget), "--size",
                                   std::to_string(c.W), std::to_string(c.H), "--frames", "1", "--png", "f.png"},
                                  2);
    ASSERT_EQ(run.status, 0) << run.err;
    PngImage png = readPng(folder + "/f.png");
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.indices.size(), counts.size());
    // Counting the mismatches gives one number on failure instead of a message for each pixel.
    size_t differ = 0;
    for (size_t k = 0; k < counts.size(); k++)
        differ += png.indices[k] != paletteSlot(counts[k]);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(png.text["Comment"], std::string("mandel --explore --at ") + c.re + " " + c.im + " " + c.width +
                                       " --iterations " + std::to_string(c.budget));
    EXPECT_EQ(png.text["mandel-re"], c.re);
    EXPECT_EQ(png.text["mandel-width"], c.width);
    EXPECT_EQ(png.text["mandel-iterations"], std::to_string(c.budget));
}

// Without --kernel a still is drawn with the widest kernel, as explore
// mode draws it.
TEST(BenchAt, DrawsWithTheWidestKernelByDefault)
{
    const unsigned available = availableKernels();
    const std::string widest = kernelName(widestKernel(available));
    const BenchRun run = runBench(makeScratchFolder(), {"--at", "-0.75", "0", "3.2", "--size", "40", "30", "--frames",
                                                        "1", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n" + widest + " "), std::string::npos) << run.out;
}

} // namespace

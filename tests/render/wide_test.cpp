// Groups that share a vector of a wide kernel, each leaving at its own
// pass, and the choice of kernel by name.
//
// On one thread the full pass hands the engine row 0's groups first, in
// order, and avx2 puts group k and group k + 4 into the two halves of
// vector k. Row 0 of these views lies on the real axis, and the scalar
// model shows what shares a vector there: a group that runs its whole
// budget beside one that escapes within a few passes, and one that
// escapes after a hundred and more beside one that is out within a few. If either
// group's exit or budget ended the other, its counts would differ from
// the model's.
#include "image_fixture.h"
#include "kernel_fixture.h"
#include "render/frame.h"
#include "render/wide.h"
#include "scalar_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 32, HEIGHT = 8;

struct SharedCase {
    const char *name;
    int precision;
    double xld; // the view is 3.2 wide: a pixel step of 0.1
};

// Found with the scalar model.
const SharedCase SHARED[] = {
    {"float", PRECISION_FLOAT, -0.94975000000000553},
    {"double", PRECISION_DOUBLE, -0.34975000000007161},
};

// The passes of row 0's first eight groups, as the full pass walks them.
std::vector<int> rowZeroPasses(const SharedCase &c)
{
    const double xstep = 3.2 / WIDTH;
    std::vector<int> passes;
    double xcur = c.xld;
    unsigned char counts[4];
    while (passes.size() < 8) {
        if (c.precision == PRECISION_FLOAT) {
            passes.push_back(modelKernelFloat(xcur, 0.0, xstep, counts));
            xcur = xstep * 4.0 + xcur;
        } else {
            passes.push_back(modelKernelDouble(xcur, 0.0, xstep, counts));
            xcur = (xstep + xstep) + xcur;
        }
    }
    return passes;
}

// A wide kernel's frame on the calling thread alone, with a light count
// of its own.
void drawOnOneThread(int kernel, unsigned lightCount, int precision, double xld, double yld, double xru, double yru)
{
    const WidePasses &passes = *kernelRow(kernel).wide;
    WideJob job = {xld, yld, xru, yru, 0, 0, lightCount};
    passes.preview(&job);
    (precision == PRECISION_DOUBLE ? passes.doublePass : passes.floatPass)(&job);
}

class SharedVectors : public EveryKernel {};
INSTANTIATE_FOR_WIDE_KERNELS(SharedVectors);

const unsigned SCHEDULES[] = {0, LIGHT_COUNT, 255};

TEST_P(SharedVectors, EachGroupLeavesAtItsOwnPass)
{
    ImageStorage image;
    for (const SharedCase &c : SHARED) {
        SCOPED_TRACE(c.name);
        // Rows 4-7 lie at -2i and beyond, where every cell escapes at
        // once, so no block of rows 0-3 is culled.
        const double xld = c.xld, xru = c.xld + 3.2, yld = -4.0, yru = 0.0;
        ASSERT_EQ((xru - xld) / WIDTH, 3.2 / WIDTH);
        const std::vector<int> passes = rowZeroPasses(c);
        bool budgetBesideEscape = false, lateBesideEarly = false;
        for (int k = 0; k < 4; k++) {
            budgetBesideEscape |= passes[k] == 239 && passes[k + 4] <= 8;
            lateBesideEarly |= passes[k] >= 100 && passes[k] < 239 && passes[k + 4] <= 8;
        }
        EXPECT_TRUE(budgetBesideEscape) << "a group that runs out of budget beside one out within 8 passes";
        EXPECT_TRUE(lateBesideEarly) << "a group that escapes after 100 passes beside one out within 8";

        const ModelFrame model = modelFrame(WIDTH, HEIGHT, c.precision, xld, yld, xru, yru);
        EXPECT_EQ(model.groupsCulled, 0);
        for (unsigned lightCount : SCHEDULES) {
            SCOPED_TRACE(testing::Message() << "light count " << lightCount);
            image.resize(WIDTH, HEIGHT);
            drawOnOneThread(GetParam(), lightCount, c.precision, xld, yld, xru, yru);
            EXPECT_EQ(image.original, model.preview);
            EXPECT_EQ(image.filtered, model.filtered);
            EXPECT_EQ(image.pixels, model.pixels);
        }
    }
}

// Views where the preview's hint is often wrong too: a boundary region
// where light and long groups sit side by side, a view straddling the
// set, and a deep one with no light group at all.
TEST_P(SharedVectors, BothSchedulesDrawTheModelFrame)
{
    const struct {
        const char *name;
        int width, height, precision;
        double xld, yld, xru, yru;
    } views[] = {
        {"start view", 160, 120, PRECISION_FLOAT, -2.2, -1.1, 1.0, 1.1},
        {"seahorse valley", 112, 96, PRECISION_FLOAT, -0.7530, 0.0990, -0.7430, 0.1060},
        {"start view in double", 96, 64, PRECISION_DOUBLE, -2.2, -1.1, 1.0, 1.1},
        {"mini-brot, double", 80, 64, PRECISION_DOUBLE, -1.7687, -0.0005, -1.7677, 0.0005},
    };
    ImageStorage image;
    for (const auto &v : views)
        for (unsigned lightCount : SCHEDULES) {
            SCOPED_TRACE(testing::Message() << v.name << ", light count " << lightCount);
            image.resize(v.width, v.height);
            drawOnOneThread(GetParam(), lightCount, v.precision, v.xld, v.yld, v.xru, v.yru);
            const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.xld, v.yld, v.xru, v.yru);
            EXPECT_EQ(image.original, model.preview);
            EXPECT_EQ(image.pixels, model.pixels);
        }
}

TEST(KernelChoice, NamesAreLookedUpAmongTheAvailableKernels)
{
    // What a look-up finds: the kernel, a name no kernel has, or a kernel
    // this processor lacks.
    enum Result { KERNEL_FOUND, KERNEL_UNKNOWN, KERNEL_UNAVAILABLE };
    const unsigned sseOnly = 1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI;
#if !defined(__aarch64__)
    const unsigned all = sseOnly | 1u << KERNEL_AVX2;
#endif
    const struct {
        const char *name;
        unsigned available;
        int result, kernel;
    } cases[] = {
#if defined(__aarch64__)
        // 64-bit ARM names its kernels for NEON, and has no avx2.
        {"neon", sseOnly, KERNEL_FOUND, KERNEL_SSE},
        {"neon-multi", sseOnly, KERNEL_FOUND, KERNEL_SSE_MULTI},
        {"auto", sseOnly, KERNEL_FOUND, KERNEL_SSE_MULTI},
        {"sse", sseOnly, KERNEL_UNKNOWN, -1},
        {"avx2", sseOnly, KERNEL_UNKNOWN, -1},
        {"NEON", sseOnly, KERNEL_UNKNOWN, -1},
        {"", sseOnly, KERNEL_UNKNOWN, -1},
        {"all", sseOnly, KERNEL_UNKNOWN, -1},
#else
        {"sse", all, KERNEL_FOUND, KERNEL_SSE},
        {"sse-multi", sseOnly, KERNEL_FOUND, KERNEL_SSE_MULTI},
        {"avx2", all, KERNEL_FOUND, KERNEL_AVX2},
        {"avx2", sseOnly, KERNEL_UNAVAILABLE, -1},
        {"auto", all, KERNEL_FOUND, KERNEL_AVX2},
        {"auto", sseOnly, KERNEL_FOUND, KERNEL_SSE_MULTI},
        {"AVX2", all, KERNEL_UNKNOWN, -1},
        {"", all, KERNEL_UNKNOWN, -1},
        {"all", all, KERNEL_UNKNOWN, -1},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' among " << c.available);
        int kernel = -1;
        std::string problem;
        EXPECT_EQ(kernelFromName(c.name, c.available, &kernel, &problem), c.result == KERNEL_FOUND);
        EXPECT_EQ(kernel, c.kernel);
        const std::string name = c.name;
        EXPECT_EQ(problem, c.result == KERNEL_FOUND     ? ""
                           : c.result == KERNEL_UNKNOWN ? "'" + name + "' is not a kernel"
                                                        : "this processor cannot run " + name);
        EXPECT_EQ(isKernelName(c.name), c.result != KERNEL_UNKNOWN);
    }
}

// What a row added by copying another would most likely get wrong.
TEST(KernelChoice, EveryRowNamesItselfAndCountsItsGroups)
{
    for (int k = 0; k < KERNEL_COUNT; k++) {
        const KernelRow &row = kernelRow(k);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(precisionCaption(k, PRECISION_FLOAT), std::string("Single-precision mode (") + row.label + ")");
        EXPECT_EQ(precisionCaption(k, PRECISION_DOUBLE), std::string("Double-precision mode (") + row.label + ")");
        // A row that leaves out an engine's entry points would crash only
        // when that engine first draws.
        EXPECT_TRUE(row.exploreFloat && row.exploreDouble && row.deepRows);
        for (int other = 0; other < k; other++)
            EXPECT_STRNE(row.name, kernelRow(other).name);
        EXPECT_EQ(row.runChains != nullptr, row.groupsPerVector > 0);
    }
}

TEST(KernelChoice, TheListNamesWhatThisProcessorRuns)
{
    char text[64];
#if defined(__aarch64__)
    listKernels(1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI, text, sizeof text);
    EXPECT_STREQ(text, "neon, neon-multi, auto");
    EXPECT_EQ(std::string(kernelLabel(KERNEL_SSE_MULTI)), "NEON multi");
    EXPECT_EQ(availableKernels(), 1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI) << "NEON is part of 64-bit ARM";
#else
    listKernels(1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI, text, sizeof text);
    EXPECT_STREQ(text, "sse, sse-multi, auto");
    listKernels(1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI | 1u << KERNEL_AVX2, text, sizeof text);
    EXPECT_STREQ(text, "sse, sse-multi, avx2, auto");
    EXPECT_TRUE(availableKernels() & 1u << KERNEL_SSE);
    EXPECT_TRUE(availableKernels() & 1u << KERNEL_SSE_MULTI) << "SSE2 is part of x86-64";
    EXPECT_EQ(std::string(kernelLabel(KERNEL_AVX2)), "AVX2");
#endif
    listKernels(availableKernels(), text, 8);
    EXPECT_EQ(std::strlen(text), 7u) << "cut to the space given";
}

} // namespace

// Colour values: bit for bit the scalar model's in float and double lanes
// on every kernel and thread count, with the counts unchanged; within a
// measured bound of the direct MPFR render's on deep views; and smooth
// where the counts step.
#include "deep/direct.h"
#include "deep/deep_counts.h"
#include "counts/frame.h"
#include "explore_model.h"
#include "kernel_fixture.h"
#include "picture/colour_values.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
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

struct ValueCase {
    const char *name, *re, *im, *width;
    uint32_t budget;
    int engine;
};

// Pixels that escape in the first round of passes and after it, budgets
// that end within it, and the inside; budgets the lanes draw.
const ValueCase CASES[] = {
    {"start view", "-0.75", "0", "3.2", FLOAT_LANES_BUDGET, ENGINE_FLOAT},
    {"start view, budget 20", "-0.75", "0", "3.2", 20, ENGINE_FLOAT},
    {"seahorse valley", "-0.7435669", "0.1314023", "0.03", FLOAT_LANES_BUDGET, ENGINE_FLOAT},
    {"seahorse valley, deeper", "-0.74364388703715", "0.13182590420533", "2e-7", 256, ENGINE_DOUBLE},
    {"far outside, every pixel at once", "3", "3", "1", 50, ENGINE_FLOAT},
};

class ColourValues : public EveryKernel {};

TEST_P(ColourValues, AreTheModelsBitForBitWithTheCountsUnchanged)
{
    const int W = 97, H = 72;
    const int most = omp_get_num_procs();
    for (const ValueCase &c : CASES) {
        const ExploreView view = viewAt(c.re, c.im, c.width);
        ASSERT_EQ(engineFor(view, W, H, c.budget), c.engine) << c.name;
        const std::vector<ModelEscape> model = modelExploreEscapes(view.re.get(), view.im.get(), view.width, W, H,
                                                                   c.budget, c.engine == ENGINE_DOUBLE);
        std::vector<uint32_t> modelCounts;
        std::vector<double> expected;
        for (const ModelEscape &e : model) {
            modelCounts.push_back(e.count);
            expected.push_back(e.count ? colourValue(e.count, e.x, e.y, e.re, e.im) : 0.0);
        }
        for (int threads : {1, most}) {
            omp_set_num_threads(threads);
            std::vector<uint32_t> counts(expected.size(), 0xdeadbeef), plain(expected.size());
            std::vector<double> values(expected.size(), -1.0);
            EXPECT_EQ(drawColourValues(view, W, H, c.budget, GetParam(), counts.data(), values.data()), c.engine);
            drawCounts(view, W, H, c.budget, plain.data(), GetParam());
            EXPECT_TRUE(counts == plain) << c.name << ": counts changed";
            // The frames drawn again find the few pixels whose count the
            // lanes' rounding changed: those have the direct render's
            // count, and their values are its own.
            const DeepView deep = deepViewOf(view, W, H, c.budget);
            size_t differ = 0, first = 0, mended = 0;
            for (size_t k = values.size(); k-- > 0;) {
                if (counts[k] != modelCounts[k]) {
                    EXPECT_EQ(counts[k], deepDirectCount(deep, static_cast<int>(k % W), static_cast<int>(k / W)));
                    mended++;
                } else if (!(values[k] == expected[k])) {
                    differ++, first = k;
                }
            }
            EXPECT_LE(mended, counts.size() / 1000) << c.name;
            EXPECT_EQ(differ, 0u) << c.name << ", " << threads << " threads: first at (" << first % W << ", "
                                  << first / W << "): " << values[first] << " for " << expected[first];
        }
        omp_set_num_threads(most);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL(ColourValues);

// The value from an iterate past the escape: m + 1 - log2(log2 |z_m|) at
// the first |z_m| >= 256, whatever the logarithm it is computed with.
TEST(ColourValues, FollowTheFormulaFromTheIteratePastTheEscape)
{
    struct Case {
        uint32_t count;
        double x, y, re, im;
    };
    const Case cases[] = {
        {5, 300, 0, 0.3, 0}, {5, 0, -257, 0.3, 0.1}, {7, 3, 1, -0.7, 0.2}, {1, 2.5, 2.5, 2, 2}, {12, 1e6, 1e6, 0, 0},
    };
    for (const Case &c : cases) {
        double x = c.x, y = c.y;
        uint32_t m = c.count + 1;
        while (x * x + y * y < 65536.0) {
            const double t = x * y;
            x = (x * x - y * y) + c.re;
            y = (t + t) + c.im;
            m++;
        }
        const double exact = m + 1 - std::log2(std::log2(std::sqrt(x * x + y * y)));
        EXPECT_NEAR(colourValue(c.count, c.x, c.y, c.re, c.im), exact, 1e-6) << c.x << " " << c.y;
    }
}

// Along the real axis to the right of the cusp at 0.25 the counts fall
// step by step; the values fall with them without a jump.
TEST(ColourValues, AreSmoothWhereTheCountsStep)
{
    const int W = 1000, H = 16;
    const ExploreView view = viewAt("0.31", "0", "0.1");
    std::vector<uint32_t> counts(W * H);
    std::vector<double> values(W * H);
    drawColourValues(view, W, H, 5000, KERNEL_SSE, counts.data(), values.data());
    const uint32_t *row = &counts[8 * W]; // the row on the axis
    const double *v = &values[8 * W];
    int steps = 0;
    double largest = 0;
    for (int i = 1; i < W; i++) {
        ASSERT_NE(row[i], 0u) << "at column " << i << ", inside";
        steps += row[i] != row[i - 1];
        largest = std::max(largest, std::fabs(v[i] - v[i - 1]));
        ASSERT_LE(v[i], v[i - 1]) << "at column " << i;
    }
    EXPECT_GT(steps, 20);
    EXPECT_LT(largest, 0.25) << "a step in the values as large as one in the counts";
}

struct DeepCase {
    const char *name, *re, *im, *width;
    uint32_t budget;
};

// Views past double precision: one by the seahorse valley, and two about
// i, a Misiurewicz point.
const DeepCase DEEP[] = {
    {"seahorse valley, 1e-14", "-0.74364388703715", "0.13182590420533", "1e-14", 5000},
    {"about i, 1e-30", "0", "1", "1e-30", 3000},
    {"about i, 1e-100", "0", "1", "1e-100", 10000},
};

// Where the deep engine's count is the direct render's (the counts' own
// agreement is the deep engine's tests' business), its colour value is
// within the bound of the one from the direct render's escaping iterate.
TEST(ColourValues, DeepValuesAreWithinTheirBoundOfTheDirectRender)
{
    const int W = 40, H = 30;
    for (const DeepCase &c : DEEP) {
        SCOPED_TRACE(c.name);
        const ExploreView view = viewAt(c.re, c.im, c.width);
        ASSERT_EQ(engineFor(view, W, H, c.budget), ENGINE_DEEP);
        std::vector<uint32_t> counts(W * H);
        std::vector<double> values(W * H);
        drawColourValues(view, W, H, c.budget, KERNEL_SSE, counts.data(), values.data());
        const DeepView deep = deepViewOf(view, W, H, c.budget);
        std::vector<double> re, im;
        gridColumns(view, W, &re);
        gridRows(view, W, H, &im);
        std::vector<double> differences;
        int differ = 0;
        for (int j = 0; j < H; j++) {
            for (int i = 0; i < W; i++) {
                double x = 0, y = 0;
                const uint32_t n = deepDirectCount(deep, i, j, &x, &y);
                differ += counts[j * W + i] != n;
                if (n == 0 || counts[j * W + i] != n)
                    continue;
                // The step past the escaping iterate, then as for the lanes.
                const double t = x * y, xx = x * x, yy = y * y;
                const double value = colourValue(n, (xx - yy) + re[i], (t + t) + im[j], re[i], im[j]);
                differences.push_back(std::fabs(values[j * W + i] - value));
            }
        }
        EXPECT_LE(differ, W * H / 100);
        const size_t compared = differences.size();
        ASSERT_GT(compared, W * H / 2u);
        std::sort(differences.begin(), differences.end());
        const double largest = differences.back(), most = differences[compared * 99 / 100];
        EXPECT_LE(largest, DEEP_VALUE_BOUND);
        EXPECT_LE(most, DEEP_VALUE_MOST_BOUND);
        std::printf("%s: %zu values compared, the largest difference %.3g, 99 %% within %.3g\n", c.name, compared,
                    largest, most);
    }
}

} // namespace

// Double-double arithmetic against MPFR: the two-sum and two-product are
// exact (the rounding error of each operation recovered in full, with no
// fused multiply-add), sums and products keep about 106 bits, and the
// escape count of a point in it is the direct render's beside the
// boundary, where double arithmetic loses it.
#include "counts/double_double.h"
#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// x.hi + x.lo - (a op b) in MPFR, exactly: 0 for an exact result.
double leftOver(DoubleDouble x, double a, double b, bool product)
{
    mpfr_t want, got;
    mpfr_inits2(2200, want, got, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(want, a, MPFR_RNDN);
    if (product)
        mpfr_mul_d(want, want, b, MPFR_RNDN);
    else
        mpfr_add_d(want, want, b, MPFR_RNDN);
    mpfr_set_d(got, x.hi, MPFR_RNDN);
    mpfr_add_d(got, got, x.lo, MPFR_RNDN);
    mpfr_sub(got, got, want, MPFR_RNDN);
    mpfr_div(got, got, want, MPFR_RNDN);
    const double relative = mpfr_get_d(got, MPFR_RNDN);
    mpfr_clears(want, got, static_cast<mpfr_ptr>(nullptr));
    return relative;
}

TEST(DoubleDouble, SumsAndProductsOfDoublesAreExact)
{
    const unsigned randomStart = 20270102;
    std::mt19937_64 random(randomStart);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-60, 60);
    for (int k = 0; k < 10000; k++) {
        const double a = std::ldexp(unit(random), scale(random)), b = std::ldexp(unit(random), scale(random));
        ASSERT_EQ(leftOver(twoSum(a, b), a, b, false), 0.0) << a << " + " << b << ", random start " << randomStart;
        ASSERT_EQ(leftOver(twoProduct(a, b), a, b, true), 0.0) << a << " * " << b << ", random start " << randomStart;
        if (std::fabs(a) >= std::fabs(b)) {
            ASSERT_EQ(leftOver(quickTwoSum(a, b), a, b, false), 0.0) << a << " + " << b << ", random start " << randomStart;
        }
    }
}

TEST(DoubleDouble, ProductsAndSumsKeepAHundredBits)
{
    // (1 + 2^-60)^2 = 1 + 2^-59 + 2^-120: the first two terms are kept,
    // which a double would lose.
    const DoubleDouble x = {1.0, 0x1p-60};
    const DoubleDouble square = x * x;
    EXPECT_EQ(square.hi, 1.0);
    EXPECT_EQ(square.lo, 0x1p-59);
    const DoubleDouble sum = DoubleDouble{1.0, 0x1p-70} + DoubleDouble{-1.0, 0x1p-71};
    EXPECT_EQ(sum.hi, 0x1p-70 + 0x1p-71);
    EXPECT_EQ(sum.lo, 0.0);
}

// Pixels of a view beside the boundary at a budget of 4000, where the
// double lanes drawn once lose about one count in a hundred: counted in
// double-double they are the direct render's.
TEST(DoubleDouble, CountsBesideTheBoundaryAreTheDirectRenders)
{
    const int W = 32, H = 24;
    ExploreView view;
    std::string problem;
    ASSERT_TRUE(parseView("-0.77568377", "0.13646737", "1e-7", &view, &problem)) << problem;
    std::vector<uint32_t> once(W * H);
    drawWith(ENGINE_DOUBLE, view, W, H, 4000, once.data(), KERNEL_SSE);
    const DeepView deep = deepViewOf(view, W, H, 4000);
    int lost = 0, differ = 0;
#pragma omp parallel for reduction(+ : lost, differ) schedule(dynamic)
    for (int k = 0; k < W * H; k++) {
        double x, y;
        const uint32_t direct = deepDirectCount(deep, k % W, k / W);
        differ += doubleDoubleCount(view, W, H, k % W, k / W, 4000, &x, &y) != direct;
        lost += once[k] != direct;
    }
    EXPECT_GT(lost, 0) << "the view tells double from double-double";
    EXPECT_EQ(differ, 0);
}

} // namespace

// Four orbits at a time in vectors count every point as one orbit alone
// does, bit for bit (its z_n too), however many points there are and
// whatever the budget, the smallest ones included: points beside the
// seahorse valley's minibrot, some escaping early, some late, some never.
TEST(DoubleDouble, OrbitsFourAtATimeCountAsOneAtATime)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> offset(-2e-6, 2e-6), tail(-1e-22, 1e-22);
    std::vector<DoubleDouble> re(23), im(23);
    for (size_t k = 0; k < re.size(); k++) {
        re[k] = {-0.743643887037151 + offset(random), tail(random)};
        im[k] = {0.131825904205330 + offset(random), tail(random)};
    }
    re[3] = {2, 0}; // escapes at once
    for (const uint32_t budget : {0u, 1u, 2u, 3u, 500u, 3504u})
        for (const int n : {0, 1, 4, 5, 23}) {
            std::vector<uint32_t> counts(n, 7u);
            std::vector<double> x(n, 9.0), y(n, 9.0);
            doubleDoubleCounts(re.data(), im.data(), n, budget, counts.data(), x.data(), y.data());
            for (int k = 0; k < n; k++) {
                double wx = 9.0, wy = 9.0;
                EXPECT_EQ(counts[k], doubleDoubleCount(re[k], im[k], budget, &wx, &wy)) << k << " of " << n;
                EXPECT_EQ(x[k], wx) << k << " of " << n << ", budget " << budget;
                EXPECT_EQ(y[k], wy) << k << " of " << n << ", budget " << budget;
            }
        }
}

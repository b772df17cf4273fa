// Pixels of deep frames proved inside (deep/interior.h): the ball step's
// bound against MPFR, frames against the direct render, pixels at a
// minibrot's edge never proved where the direct render escapes, and the
// same frames on every kernel and thread count.
#include "deep_fixture.h"

#include "deep/interior.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The nucleus of a minibrot of period 134 about 1.1e-100 across, 1.8e-50
// from i: the lowest period in a box 6e-50 wide about i + 3e-50 + 1e-50 i,
// then Newton's method on z_134 = 0 at 320 digits. A view 1e-100 wide
// about it is 98 % inside.
const char *const NUCLEUS_134_RE = "-1.12263605692030713325095863041740445844550428679026974111245525819268689405065494226040098593801"
                                   "89563155469857292815791919147900709718149632018007409346929071014907211228e-50";
const char *const NUCLEUS_134_IM = "1.000000000000000000000000000000000000000000000000013613655368103474416711544130085701118534456948"
                                   "7002406164388498732159516278970710542702439291920624555706935629106965883";
// The nucleus of a minibrot of period 41 about 2.4e-30 across, 1.3e-15
// from i, found the same way from a box 6e-15 wide about i + 3e-15 + 1e-15 i.
const char *const NUCLEUS_41_RE = "-3.991057695385071052740966488201036708108137916761218398296156960697151e-16";
const char *const NUCLEUS_41_IM = "1.000000000000001194092808772765616482607865283273634346669816975594289";

struct Mpfr {
    mpfr_t v;
    Mpfr() { mpfr_init2(v, 600); }
    ~Mpfr() { mpfr_clear(v); }
    operator mpfr_ptr() { return v; }
};

// The step's ball against the exact step in MPFR, for points d, dc and R
// drawn from a random start within the balls and the bound e (on their
// edges, too, where the bound is tightest), at sizes from 1 down to
// 2^-900 and with R's point near -d (z near 0) as well as far from it.
TEST(DeepInteriorStep, HoldsTheExactStepOnRandomPoints)
{
    std::mt19937_64 random(20270102);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), fraction(0.0, 1.0);
    Mpfr rr, ri, dr, di, cr, ci, nr, ni, t, u;
    for (int trial = 0; trial < 4000; trial++) {
        SCOPED_TRACE(trial);
        const int scale = static_cast<int>(fraction(random) * 900);
        const double size = std::ldexp(1.0, -scale);
        // R, exactly, and Z, R rounded to double, with the bound the proof
        // uses on |R - Z|
        mpfr_set_d(rr, 1.3 * unit(random), MPFR_RNDN);
        mpfr_set_d(ri, 1.3 * unit(random), MPFR_RNDN);
        mpfr_set_d(t, unit(random), MPFR_RNDN);
        mpfr_mul_2si(t, t, -60, MPFR_RNDN);
        mpfr_add(rr, rr, t, MPFR_RNDN);
        mpfr_set_d(t, unit(random), MPFR_RNDN);
        mpfr_mul_2si(t, t, -60, MPFR_RNDN);
        mpfr_add(ri, ri, t, MPFR_RNDN);
        const double zr = mpfr_get_d(rr, MPFR_RNDN), zi = mpfr_get_d(ri, MPFR_RNDN);
        // (and every third time a far larger bound, as a coarser Z has)
        const double e = (std::fabs(zr) + std::fabs(zi)) * (trial % 3 ? 0x1p-53 * (1 + 0x1p-50) : 0x1p-20) + 0x1p-1073;
        DeepBall d{size * unit(random), size * unit(random), size * std::ldexp(fraction(random), -(trial % 40))};
        if (trial % 5 == 0) // the centre of z near 0
            d.x = -zr + size * unit(random), d.y = -zi + size * unit(random);
        const DeepBall dc{size * size * unit(random), size * size * unit(random),
                          size * size * std::ldexp(fraction(random), -(trial % 30))};
        const double rho = std::ldexp(fraction(random), -400);
        const DeepBall next = deepInteriorStep(d, zr, zi, e, dc, rho);
        // Points of the balls: on their edges every other trial.
        const bool edge = trial % 2 == 0;
        auto inBall = [&](const DeepBall &b, mpfr_ptr x, mpfr_ptr y) {
            const double angle = 3.14159265358979 * unit(random), reach = edge ? 1.0 : fraction(random);
            mpfr_set_d(x, b.r * reach * std::cos(angle) * (1 - 0x1p-40), MPFR_RNDN);
            mpfr_set_d(y, b.r * reach * std::sin(angle) * (1 - 0x1p-40), MPFR_RNDN);
            mpfr_add_d(x, x, b.x, MPFR_RNDN);
            mpfr_add_d(y, y, b.y, MPFR_RNDN);
        };
        inBall(d, dr, di);
        inBall(dc, cr, ci);
        // R moved within e, and q of size rho.
        const double angle = 3.14159265358979 * unit(random);
        mpfr_set_d(t, e * 0.7 * std::cos(angle), MPFR_RNDN);
        mpfr_add(rr, rr, t, MPFR_RNDN);
        mpfr_set_d(t, e * 0.7 * std::sin(angle), MPFR_RNDN);
        mpfr_add(ri, ri, t, MPFR_RNDN);
        // 2 R d + d^2 + dc + q = (2 R + d) d + dc + q
        mpfr_mul_2ui(t, rr, 1, MPFR_RNDN);
        mpfr_add(t, t, dr, MPFR_RNDN); // Re (2R + d)
        mpfr_mul_2ui(u, ri, 1, MPFR_RNDN);
        mpfr_add(u, u, di, MPFR_RNDN); // Im (2R + d)
        mpfr_mul(nr, t, dr, MPFR_RNDN);
        mpfr_fms(nr, u, di, nr, MPFR_RNDN);
        mpfr_neg(nr, nr, MPFR_RNDN);
        mpfr_add(nr, nr, cr, MPFR_RNDN);
        mpfr_add_d(nr, nr, rho * 0.7, MPFR_RNDN);
        mpfr_mul(ni, t, di, MPFR_RNDN);
        mpfr_fma(ni, u, dr, ni, MPFR_RNDN);
        mpfr_add(ni, ni, ci, MPFR_RNDN);
        mpfr_add_d(ni, ni, -rho * 0.7, MPFR_RNDN);
        // |exact - centre| <= radius
        mpfr_sub_d(nr, nr, next.x, MPFR_RNDN);
        mpfr_sub_d(ni, ni, next.y, MPFR_RNDN);
        mpfr_hypot(t, nr, ni, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_d(t, next.r), 0) << "scale 2^-" << scale << ", missed by " << mpfr_get_d(t, MPFR_RNDN)
                                            << " for a radius " << next.r;
    }
}

// Frames about a minibrot's nucleus, inside it and across its edge, pixel
// for pixel the direct render's: nearly all the pixels of one, by a tube
// or to the end of its short budget, and those of the other that are
// well inside, beside its outside ones.
TEST(DeepInterior, FramesAboutANucleusAreTheDirectRenders)
{
    const struct {
        const char *re, *im;
        double width, fr, fi;
        uint32_t budget;
        double proved; // at least this share of the pixels
    } views[] = {{NUCLEUS_41_RE, NUCLEUS_41_IM, 1e-30, 0, 0, 800, 0.5},
                 {NUCLEUS_41_RE, NUCLEUS_41_IM, 2.5e-30, 0, 0, 2000, 0.15}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.budget);
        DeepCentre centre(v.re, v.im, v.width, 128, v.fr, v.fi);
        const DeepView view = deepView(centre, v.width, 128, 96, v.budget);
        DeepStats stats;
        const std::vector<uint32_t> got = deepFrame(view, KERNEL_SSE, true, &stats);
        EXPECT_GE(stats.proved, v.proved * got.size());
        EXPECT_EQ(differences(got, directFrame(view), view.width), "");
    }
}

// A view across the edge of the minibrot of period 134, below and left
// of its nucleus, drawn from the nucleus's reference (which closes): the
// pixels proved inside, those nearest the edge that the budget lets the
// proof reach, are inside in the direct render, and the pixels just
// outside, never proved, escape there with the engine's counts.
TEST(DeepInterior, NearTheMinibrotsEdgeProvesOnlyPixelsTheDirectRenderKeeps)
{
    const double width = 1e-101;
    DeepCentre nucleus(NUCLEUS_134_RE, NUCLEUS_134_IM, width, 160, 0, 0);
    DeepCentre centre(NUCLEUS_134_RE, NUCLEUS_134_IM, width, 160, -3.6, -2.9);
    const DeepView view = deepView(centre, width, 160, 120, 10000);
    DeepReference ref(nucleus.re, nucleus.im, deepPrecision(deepSpacing(view)), view.budget);
    ASSERT_TRUE(ref.serves(view));
    ASSERT_TRUE(deepInteriorApplies(ref, view));
    double offRe, offIm;
    ref.offset(view, &offRe, &offIm);
    std::vector<unsigned char> inside(static_cast<size_t>(view.width) * view.height);
    proveDeepInside(ref, view, offRe, offIm, inside.data());
    DeepRenderer renderer;
    renderer.provingInside = false;
    std::vector<uint32_t> counts(inside.size());
    renderer.draw(ref, view, KERNEL_SSE, counts.data());
    std::vector<int> check; // the pixels proved, and those that escape
    for (size_t k = 0; k < inside.size(); k++)
        if (inside[k] || counts[k] != 0)
            check.push_back(static_cast<int>(k));
    size_t proved = 0;
#pragma omp parallel for schedule(dynamic) reduction(+ : proved)
    for (size_t e = 0; e < check.size(); e++) {
        const int k = check[e];
        const uint32_t direct = deepDirectCount(view, k % view.width, k / view.width);
        EXPECT_EQ(direct, inside[k] ? 0u : counts[k]) << "at (" << k % view.width << ", " << k / view.width << ")";
        proved += inside[k];
    }
    EXPECT_GE(proved, 100u);
    EXPECT_GE(check.size() - proved, 100u);
}

// The frames are the same with the proof and without, on every kernel
// and any number of threads: about the nucleus of period 134 (nearly all
// proved) and about i, whose reference closes on a repelling cycle, where
// nothing is.
TEST(DeepInterior, FramesAreTheSameOnEveryKernelAndThreadCount)
{
    const struct {
        const char *re, *im;
        double width;
        bool proves;
    } views[] = {{NUCLEUS_134_RE, NUCLEUS_134_IM, 1e-100, true}, {"0", "1", 1e-100, false}};
    const int defaultThreads = omp_get_max_threads();
    for (const auto &v : views) {
        SCOPED_TRACE(v.re);
        DeepCentre centre(v.re, v.im, v.width, 192, 0, 0);
        const DeepView view = deepView(centre, v.width, 192, 144, 10000);
        omp_set_num_threads(1);
        const std::vector<uint32_t> plain = deepFrame(view, KERNEL_SSE, true, nullptr, false);
        for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
            if (!(availableKernels() >> kernel & 1))
                continue;
            SCOPED_TRACE(kernelName(kernel));
            for (int threads : {1, 3, std::max(defaultThreads, 7)}) {
                omp_set_num_threads(threads);
                DeepStats stats;
                EXPECT_EQ(differences(deepFrame(view, kernel, true, &stats), plain, view.width), "") << threads;
                if (v.proves)
                    EXPECT_GE(stats.proved, plain.size() / 3);
                else
                    EXPECT_EQ(stats.proved, 0u);
            }
        }
    }
    omp_set_num_threads(defaultThreads);
}

} // namespace

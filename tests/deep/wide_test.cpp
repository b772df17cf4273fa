// Views below the range of a double: Wide's arithmetic against MPFR at 53
// bits, deep frames there against the direct render, the hand-over from
// Wide to the double lanes, and a reference orbit's progress and
// cancellation.
#include "shared/wide.h"
#include "deep_fixture.h"
#include "deep/mpfr_step.h"
#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <random>
#include <thread>

namespace {

// An MPFR number of 53 bits, with MPFR's own (far wider) exponent range.
struct Mp53 {
    Mp53() { mpfr_init2(v, 53); }
    explicit Mp53(const Wide &w) : Mp53() { setWide(v, w); }
    ~Mp53() { mpfr_clear(v); }
    mpfr_t v;
};

std::string text(const Wide &w)
{
    char s[64];
    std::snprintf(s, sizeof s, "%a * 2^%lld", w.m, static_cast<long long>(w.e));
    return s;
}

// Operands from every part of the range that matters: around 1, at both
// edges of a double's normal range and in its subnormal range, far past
// it either way, and pairs whose exponents are a few bits apart, as sums
// that cancel and that round to the larger want.
TEST(Wide, RoundsProductsAndSumsAsMpfrDoesAt53Bits)
{
    const int64_t centres[] = {0, -1022, -1060, 1023, -5000, 40000, -33300};
    const unsigned start = 2027;
    std::mt19937_64 random(start);
    std::uniform_real_distribution<double> mantissa(0.5, 1.0);
    std::uniform_int_distribution<int> spread(-70, 70), sign(0, 1);
    auto draw = [&](int64_t centre) {
        const double m = sign(random) ? mantissa(random) : -mantissa(random);
        return Wide::scaled(m, centre + spread(random));
    };
    int cases = 0;
    for (int64_t a : centres)
        for (int64_t b : centres)
            for (int k = 0; k < 300; k++, cases++) {
                Wide x = draw(a), y = draw(b);
                if (k % 7 == 0)
                    y = Wide::scaled(-x.m * (1 + 0x1p-50 * spread(random)), x.e); // cancels
                SCOPED_TRACE("random start " + std::to_string(start) + ": " + text(x) + ", " + text(y));
                const Mp53 mx(x), my(y);
                Mp53 r;
                mpfr_mul(r.v, mx.v, my.v, MPFR_RNDN);
                ASSERT_EQ(text(x * y), text(wideOf(r.v))) << "product";
                mpfr_add(r.v, mx.v, my.v, MPFR_RNDN);
                ASSERT_EQ(text(x + y), text(wideOf(r.v))) << "sum";
                mpfr_sub(r.v, mx.v, my.v, MPFR_RNDN);
                ASSERT_EQ(text(x - y), text(wideOf(r.v))) << "difference";
                const int order = mpfr_cmp(mx.v, my.v);
                ASSERT_EQ(x < y, order < 0);
                ASSERT_EQ(x >= y, order >= 0);
                ASSERT_EQ(x == y, order == 0);
                ASSERT_EQ(x.toDouble(), mpfr_get_d(mx.v, MPFR_RNDN)) << "to double";
            }
    EXPECT_GT(cases, 10000);
}

// Where doubles hold the operands and the result, Wide gives the double's
// own result, so the grid and the steps are today's there; a subnormal
// converts exactly, and zero is one value.
TEST(Wide, AgreesWithDoublesInTheirNormalRange)
{
    const double values[] = {1.0, -0.75, 3.0e-300, -2.5e-150, 0x1p-1022, 0x1.fffffffffffffp1000, 1.0 / 3, 0.1};
    for (double a : values)
        for (double b : values) {
            SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
            const double p = a * b, s = a + b;
            if (std::fabs(p) >= 0x1p-1022 && std::isfinite(p)) {
                EXPECT_EQ((Wide(a) * Wide(b)).toDouble(), p);
            }
            if (std::isfinite(s)) {
                EXPECT_EQ((Wide(a) + Wide(b)).toDouble(), s);
            }
            EXPECT_EQ(Wide(a) < Wide(b), a < b);
        }
    EXPECT_EQ(Wide(0x1p-1074).toDouble(), 0x1p-1074);
    EXPECT_EQ(Wide(0x1p-1074).exponent(), -1074);
    EXPECT_TRUE((Wide(0.5) - Wide(0.5)).isZero());
    EXPECT_TRUE(Wide() == Wide(-0.0));
    EXPECT_EQ(Wide::scaled(1.0, -1100).toDouble(), 0.0) << "below the subnormal range";
}

// base + (fr, fi) widths for a width of 2^widthExponent, with enough bits.
class WideCentre {
public:
    WideCentre(const char *baseRe, const char *baseIm, int64_t widthExponent, double fr, double fi)
    {
        const mpfr_prec_t prec = deepPrecision(Wide::scaled(1.0, widthExponent)) + 128;
        mpfr_inits2(prec, re, im, static_cast<mpfr_ptr>(nullptr));
        set(re, baseRe, fr, widthExponent);
        set(im, baseIm, fi, widthExponent);
    }
    ~WideCentre() { mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr)); }
    mpfr_t re, im;

private:
    static void set(mpfr_ptr v, const char *base, double offset, int64_t e)
    {
        mpfr_t t;
        mpfr_init2(t, 53);
        mpfr_set_d(t, offset, MPFR_RNDN);
        mpfr_mul_2si(t, t, e, MPFR_RNDN);
        mpfr_set_str(v, base, 10, MPFR_RNDN);
        mpfr_add(v, v, t, MPFR_RNDN);
        mpfr_clear(t);
    }
};

DeepView wideView(const WideCentre &c, int64_t widthExponent, int w, int h, uint32_t budget)
{
    return deepViewAt(c.re, c.im, Wide::scaled(1.0 / w, widthExponent), w, h, budget);
}

struct WideCase {
    const char *name;
    const char *re, *im;
    int64_t widthExponent; // the width is 2^widthExponent
    double fr, fi;         // the centre's offset from the point, in widths
    int w, h;
    uint32_t budget;
};

// Near the Misiurewicz point i, whose detail goes on at every depth: just
// past the old floor, at about 1e-500 and at about 1e-1000, the last on a
// smaller frame for the direct render's sake. Near -0.75 + 0.1i is in the
// cardioid's neighbourhood, where the orbit is plain: its pixels all end
// while still in Wide or soon after.
const WideCase WIDE[] = {
    {"i_1e-305", "0", "1", -1010, 0.37, 0.21, 32, 24, 3000},
    {"i_1e-500", "0", "1", -1661, -0.23, 0.41, 32, 24, 4000},
    {"i_1e-1000", "0", "1", -3322, 0.37, 0.21, 16, 12, 6000},
};

class WideFrames : public testing::TestWithParam<WideCase> {};

TEST_P(WideFrames, MatchTheDirectRenderWithAndWithoutSkipping)
{
    const WideCase &c = GetParam();
    WideCentre centre(c.re, c.im, c.widthExponent, c.fr, c.fi);
    const DeepView view = wideView(centre, c.widthExponent, c.w, c.h, c.budget);
    ASSERT_NE(view.spacingScale, 0) << "below the range of a double";
    const std::vector<uint32_t> direct = directFrame(view);
    for (bool skipping : {false, true}) {
        SCOPED_TRACE(skipping ? "skipping" : "every step");
        DeepStats stats;
        EXPECT_EQ(differences(deepFrame(view, KERNEL_SSE, skipping, &stats), direct, c.w), "");
        uint64_t iterations = 0;
        for (uint32_t n : direct)
            iterations += n ? n : c.budget;
        EXPECT_EQ(stats.iterations, iterations);
        // Every pixel starts in Wide and is handed to the double lanes.
        EXPECT_EQ(stats.handedOver, stats.pixels);
        if (skipping) {
            EXPECT_GT(stats.skipped, iterations / 2);
        } else {
            EXPECT_GT(stats.wide, stats.pixels * 100) << "each pixel's d grows in Wide first";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, WideFrames, testing::ValuesIn(WIDE),
                         [](const testing::TestParamInfo<WideCase> &p) {
                             std::string name = p.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The same frame on every kernel and thread count, below the range of a
// double as above it.
TEST(WideFrames, AreTheSameOnEveryKernelAndThreadCount)
{
    WideCentre centre("0", "1", -2000, 0.37, 0.21);
    const DeepView view = wideView(centre, -2000, 64, 48, 4000);
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<uint32_t> first = deepFrame(view, KERNEL_SSE);
    for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
        if (!(availableKernels() >> kernel & 1))
            continue;
        SCOPED_TRACE(kernelName(kernel));
        omp_set_num_threads(1);
        EXPECT_EQ(differences(deepFrame(view, kernel), first, view.width), "");
        omp_set_num_threads(std::max(defaultThreads, 7));
        EXPECT_EQ(differences(deepFrame(view, kernel), first, view.width), "") << "on many threads";
    }
    omp_set_num_threads(defaultThreads);
}

// The grid below the range of a double is today's grid carried on: the
// spacing and each offset rounded to 53 bits with an exponent of their
// own, so that a view and the same view 2^-2000 as wide have offsets that
// differ in their exponents alone.
TEST(WideFrames, KeepTheGridOfShallowerViews)
{
    WideCentre centre("0", "1", -3000, 0, 0);
    const double s = 1.0 / 960;
    const DeepView shallow = deepViewAt(centre.re, centre.im, Wide(s), 960, 720, 100);
    const DeepView deep = deepViewAt(centre.re, centre.im, Wide::scaled(s, -2000), 960, 720, 100);
    EXPECT_EQ(shallow.spacingScale, 0);
    EXPECT_EQ(shallow.spacing, s);
    for (int k : {0, 1, 479, 480, 481, 959}) {
        Wide sx, sy, dx, dy;
        deepPixelOffsets(shallow, k, k % 720, &sx, &sy);
        deepPixelOffsets(deep, k, k % 720, &dx, &dy);
        EXPECT_EQ(sx.toDouble(), (k - 480.0) * s);
        EXPECT_EQ(sy.toDouble(), (360.0 - k % 720) * s);
        EXPECT_EQ(dx.m, sx.m);
        EXPECT_EQ(dy.m, sy.m);
        EXPECT_EQ(dx.e, sx.m == 0 ? 0 : sx.e - 2000);
    }
    EXPECT_TRUE(deepDraws(wideView(centre, -33290, 960, 720, 100)));
    EXPECT_FALSE(deepDraws(wideView(centre, -33350, 960, 720, 100))) << "past the deepest view";
}

// A reference orbit tells how far it is while it runs, and stops when
// told to from another thread; a finished one tells that it is done.
TEST(WideReferences, TellTheirProgressAndStopWhenCancelled)
{
    WideCentre centre("-0.5", "0.1", -3000, 0, 0);
    DeepOrbitControl done;
    DeepReference whole(centre.re, centre.im, deepPrecision(Wide::scaled(1.0, -3000)), 500, &done);
    EXPECT_TRUE(whole.complete());
    EXPECT_EQ(done.iterations.load(), 500u);
    EXPECT_EQ(done.budget.load(), 500u);

    // -0.5 + 0.1 i stays inside for ever; at 30 000 bits a million
    // iterations take far longer than it takes to see the first.
    DeepOrbitControl control;
    std::unique_ptr<DeepReference> orbit;
    std::thread worker([&] {
        orbit = std::make_unique<DeepReference>(centre.re, centre.im, 30000, 1000000, &control);
    });
    while (control.iterations.load() < 10)
        std::this_thread::yield();
    const double fraction = control.fraction();
    EXPECT_GT(fraction, 0.0);
    EXPECT_LT(fraction, 1.0);
    control.cancel = true;
    worker.join();
    EXPECT_FALSE(orbit->complete());
    EXPECT_LT(control.iterations.load(), 1000000u);
    const DeepView view = wideView(centre, -3000, 32, 24, 500);
    EXPECT_FALSE(orbit->serves(view));
    EXPECT_TRUE(whole.serves(view));
}

} // namespace

namespace {

// The nucleus of a minibrot of period 879 about 6e-661 across, near i (the
// one of lowest period in a box 1e-330 wide at i + (0.37 + 0.21 i) 1e-330,
// by Newton's method on z_879 = 0). Its orbit and its pixels' come back to
// within about 1e-329 of 0 once a period, below the range of a double.
const char *const NUCLEUS_RE = "5.28243855835692066009390380280947332527100640796542108215859533255611016914636024633851013974270160752329301674779856516303772635098508642548186873103264794485656667248981231612323721779806097946498143433715288049483555763553572749725576060311979066457027605105406944303043987025791868225087488695021746217102662291624473514966028961658826215083841062148181937932225856942961409887285823513816799563041866381669426273337169985237250681444027718453986534222215137966126083689910538994562520456795643333267232257413210467412288426680778981749788790392141049070613290167457384674158462143715272070780785394658181207325867929021574493125808991962535111432859255674947048343889753610724375109585e-331";
const char *const NUCLEUS_IM = "9.99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999736412632636406057376293647033961666896531511281582111913107450784232297403888749376712785148611905630783129685218391465053004140796137047494175774120294800779982335403230168494857969639156063525648718268279375770150961209385764408067114315262800731742292686423265373886535532796424775377999155214767047804988897812568507661026401096043986321455421856001295756e-1";

TEST(WideFrames, MatchTheDirectRenderAtAMinibrotFarBelowTheRangeOfADouble)
{
    WideCentre centre(NUCLEUS_RE, NUCLEUS_IM, -2187, 0, 0);
    const DeepView view = wideView(centre, -2187, 16, 12, 30000);
    const std::vector<uint32_t> direct = directFrame(view);
    for (bool skipping : {false, true}) {
        SCOPED_TRACE(skipping ? "skipping" : "every step");
        EXPECT_EQ(differences(deepFrame(view, KERNEL_SSE, skipping), direct, view.width), "");
    }
    // Lanes handed to Wide and back about the nucleus: the same frame on
    // every kernel and on many threads.
    const DeepView wider = wideView(centre, -2186, 32, 24, 3000);
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<uint32_t> first = deepFrame(wider, KERNEL_SSE);
    for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
        if (!(availableKernels() >> kernel & 1))
            continue;
        SCOPED_TRACE(kernelName(kernel));
        omp_set_num_threads(std::max(defaultThreads, 7));
        EXPECT_EQ(differences(deepFrame(wider, kernel), first, wider.width), "");
    }
    omp_set_num_threads(defaultThreads);
}

} // namespace

namespace {

// The orbit of (re, im) at `precision` bits, every step of `budget` taken
// in MPFR as it comes: its points rounded to double, and those nearer 0
// than 2^-300 on both axes.
struct PlainOrbit {
    std::vector<DeepPoint> points;
    std::vector<DeepNearZero> near;
};

PlainOrbit plainOrbit(mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t precision, uint32_t budget)
{
    PlainOrbit o;
    mpfr_t x, y, xx, yy, t;
    mpfr_inits2(precision, x, y, xx, yy, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    o.points.push_back({0, 0});
    for (uint32_t n = 1; n <= budget; n++) {
        mpfrStep(x, y, re, im, xx, yy, t);
        o.points.push_back({mpfr_get_d(x, MPFR_RNDN), mpfr_get_d(y, MPFR_RNDN)});
        if ((mpfr_zero_p(x) || mpfr_get_exp(x) < -300) && (mpfr_zero_p(y) || mpfr_get_exp(y) < -300))
            o.near.push_back({n, wideOf(x), wideOf(y)});
        if (!(o.points.back().re * o.points.back().re + o.points.back().im * o.points.back().im < 4.0))
            break;
    }
    mpfr_clears(x, y, xx, yy, t, static_cast<mpfr_ptr>(nullptr));
    return o;
}

struct ClosingCase {
    const char *name;
    const char *re, *im;
    int64_t widthExponent;
    uint32_t budget;
};

// Orbits that come back, in MPFR itself, to a value they had: i at once
// (0, i, -1 + i, -i, -1 + i), a point of the main cardioid once its
// iterates have settled on the fixed point to the last bit, and the
// nucleus of period 879 far below the range of a double, whose points
// near 0 recur once a period.
const ClosingCase CLOSING[] = {
    {"i", "0", "1", -3000, 20000},
    {"cardioid", "-0.1", "0.1", -3000, 20000},
    {"nucleus_879", NUCLEUS_RE, NUCLEUS_IM, -2187, 4000},
};

class ClosingReferences : public testing::TestWithParam<ClosingCase> {};

// Once the orbit is back at a value it had, it is not computed further:
// what it holds is still, point for point, the orbit every step gives.
TEST_P(ClosingReferences, HoldTheOrbitEveryStepGives)
{
    const ClosingCase &c = GetParam();
    WideCentre centre(c.re, c.im, c.widthExponent, 0, 0);
    const mpfr_prec_t precision = deepPrecision(Wide::scaled(1.0, c.widthExponent));
    DeepOrbitControl control;
    DeepReference ref(centre.re, centre.im, precision, c.budget, &control);
    const PlainOrbit plain = plainOrbit(centre.re, centre.im, ref.precision(), c.budget);
    ASSERT_TRUE(ref.complete());
    ASSERT_FALSE(ref.escaped());
    EXPECT_EQ(control.iterations.load(), c.budget);
    ASSERT_EQ(plain.points.size(), c.budget + size_t{1});
    ASSERT_GT(ref.loopLength(), 0u);
    ASSERT_LE(ref.length(), c.budget);
    for (uint32_t m = 0; m <= ref.length(); m++) {
        ASSERT_EQ(ref.orbit()[m].re, plain.points[m].re) << m;
        ASSERT_EQ(ref.orbit()[m].im, plain.points[m].im) << m;
    }
    // Past its end it loops from F with period P: so does the plain orbit.
    for (uint32_t m = ref.length() + 1; m <= c.budget; m++) {
        const uint32_t at = ref.loopFrom() + (m - ref.loopFrom()) % ref.loopLength();
        ASSERT_EQ(plain.points[at].re, plain.points[m].re) << m;
        ASSERT_EQ(plain.points[at].im, plain.points[m].im) << m;
    }
    ASSERT_EQ(ref.nearZero().size(), plain.near.size());
    for (size_t k = 0; k < plain.near.size(); k++) {
        EXPECT_EQ(ref.nearZero()[k].m, plain.near[k].m);
        EXPECT_TRUE(ref.nearZero()[k].re == plain.near[k].re && ref.nearZero()[k].im == plain.near[k].im) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Orbits, ClosingReferences, testing::ValuesIn(CLOSING),
                         [](const testing::TestParamInfo<ClosingCase> &p) { return std::string(p.param.name); });

// Deep views have budgets of millions (five at 1e-10000): an orbit that
// never escapes would take minutes at 10 000 bits were every step of ten
// million computed. Inside the main cardioid it settles on the fixed
// point, to its last bit, within some 5000 steps.
TEST(ClosingReferences, EndAtOnceWhereTheOrbitRepeatsItself)
{
    WideCentre centre("-0.1", "0.1", -10000, 0, 0);
    DeepOrbitControl control;
    DeepReference ref(centre.re, centre.im, deepPrecision(Wide::scaled(1.0, -10000)), 10000000, &control);
    EXPECT_TRUE(ref.complete());
    EXPECT_EQ(ref.loopLength(), 1u);
    EXPECT_EQ(control.fraction(), 1.0);
}

// Views about points whose orbits close at once, in the cardioid: every
// pixel is inside, and the frame's first steps, all skip steps, must stop
// short of the orbit's end, where a pixel loops rather than steps (about
// the first point they reached it, above the range of a double, and
// about the second below it). On every kernel.
TEST(ClosingReferences, ServeFramesWhoseFirstStepsReachTheOrbitsEnd)
{
    const struct {
        const char *re, *im;
        int64_t e;
    } views[] = {{"-0.12914177763170669", "0.18493383232302825", -100}, {"-0.1", "0.1", -1100}};
    for (const auto &v : views) {
        const int64_t e = v.e;
        SCOPED_TRACE("width 2^" + std::to_string(e));
        WideCentre centre(v.re, v.im, e, 0, 0);
        const DeepView view = wideView(centre, e, 16, 12, 2000);
        const std::vector<uint32_t> direct = directFrame(view);
        for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
            if (!(availableKernels() >> kernel & 1))
                continue;
            SCOPED_TRACE(kernelName(kernel));
            EXPECT_EQ(differences(deepFrame(view, kernel), direct, view.width), "");
        }
    }
}

} // namespace

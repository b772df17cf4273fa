// The proof that orbits never escape (render/interior_proof.h) against
// orbits iterated out in MPFR and in the lanes' own arithmetic: points
// just inside and just outside the edges of the main cardioid, the
// period-2 disk and two minibrots, and the tube's discs mapped point by
// point.
#include "render/interior_frame.h"
#include "render/interior_proof.h"

#include "explore_model.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Beyond the steps the proof takes, so that only a tube proves a point.
constexpr uint32_t EVERY_BUDGET = 1000000;
// What the orbits are iterated out to, in MPFR and in the lanes.
constexpr uint32_t LONG_BUDGET = 100000;

// The count of c at budget N, iterated in MPFR at 160 bits.
uint32_t directCount(double cr, double ci, uint32_t budget)
{
    mpfr_t x, y, xx, yy, t;
    for (mpfr_ptr v : {x, y, xx, yy, t})
        mpfr_init2(v, 160);
    mpfr_set_d(x, 0, MPFR_RNDN);
    mpfr_set_d(y, 0, MPFR_RNDN);
    uint32_t count = 0;
    for (uint32_t n = 1; n < budget; n++) {
        mpfr_mul(t, x, y, MPFR_RNDN);
        mpfr_sqr(xx, x, MPFR_RNDN);
        mpfr_sqr(yy, y, MPFR_RNDN);
        mpfr_sub(x, xx, yy, MPFR_RNDN);
        mpfr_add_d(x, x, cr, MPFR_RNDN);
        mpfr_mul_2ui(y, t, 1, MPFR_RNDN);
        mpfr_add_d(y, y, ci, MPFR_RNDN);
        mpfr_sqr(xx, x, MPFR_RNDN);
        mpfr_sqr(yy, y, MPFR_RNDN);
        mpfr_add(t, xx, yy, MPFR_RNDN);
        if (mpfr_cmp_ui(t, 4) >= 0) {
            count = n;
            break;
        }
    }
    for (mpfr_ptr v : {x, y, xx, yy, t})
        mpfr_clear(v);
    return count;
}

// The point escapes within LONG_BUDGET in plain double steps.
bool escapesInDouble(std::complex<double> c)
{
    return modelExploreCount(c.real(), c.imag(), LONG_BUDGET) != 0;
}

// Rays from a point inside a component of the set out past its edge.
struct Ray {
    const char *name;
    std::complex<double> from;
    double angle, length;
};

const Ray RAYS[] = {
    {"main cardioid", 0.0, 1.0, 1.0},
    {"main cardioid", 0.0, 2.5, 1.0},
    {"main cardioid", 0.0, 3.883222077450933, 1.0},
    {"period-2 disk", -1.0, 2.8, 0.5},
    {"period-2 disk", -1.0, 1.9, 0.5},
    {"period-3 minibrot", -1.7549, 1.5707963267948966, 0.05},
    {"period-3 minibrot", -1.7549, 2.2, 0.05},
    // A minibrot of period 39 in the seahorse valley, whose cycle attracts
    // weakly (multiplier 0.95 at the ray's start).
    {"period-39 minibrot", std::complex<double>(-0.7436436232625321, 0.13182576643165697), 0.3, 1e-5},
    {"period-39 minibrot", std::complex<double>(-0.7436436232625321, 0.13182576643165697), 4.0, 1e-5},
};

bool proved(double cr, double ci, double unit)
{
    auto tube = std::make_unique<InteriorTube>();
    return followOrbits(cr, ci, 0, EVERY_BUDGET, unit, tube.get()) == ORBITS_INSIDE;
}

// Points at 10^-1 .. 10^-6 of the way inside and outside of where each ray
// leaves the set (found by halving in double steps): where proved inside,
// MPFR and the lanes find them inside out to LONG_BUDGET.
TEST(InteriorProof, NeverCallsAPointThatEscapesInside)
{
    for (const Ray &ray : RAYS) {
        const std::complex<double> way = std::polar(ray.length, ray.angle);
        double in = 0, out = 1;
        ASSERT_FALSE(escapesInDouble(ray.from)) << ray.name;
        ASSERT_TRUE(escapesInDouble(ray.from + way)) << ray.name;
        while (out - in > 1e-10) {
            const double mid = 0.5 * (in + out);
            (escapesInDouble(ray.from + mid * way) ? out : in) = mid;
        }
        int provedInside = 0, escaping = 0;
        for (int k = 1; k <= 6; k++) {
            for (double side : {-1.0, 1.0}) {
                const double t = in * (1 + side * std::pow(10.0, -k));
                const std::complex<double> c = ray.from + t * way;
                const std::string where = std::string(ray.name) + ", angle " + std::to_string(ray.angle) + ", " +
                                          (side < 0 ? "inside by 1e-" : "outside by 1e-") + std::to_string(k);
                escaping += escapesInDouble(c);
                if (proved(c.real(), c.imag(), DOUBLE_LANES_UNIT)) {
                    provedInside++;
                    EXPECT_EQ(directCount(c.real(), c.imag(), LONG_BUDGET), 0u) << where;
                    EXPECT_EQ(modelExploreCount(c.real(), c.imag(), LONG_BUDGET), 0u) << where << ", double lanes";
                }
                const float fr = static_cast<float>(c.real()), fi = static_cast<float>(c.imag());
                if (proved(fr, fi, FLOAT_LANES_UNIT)) {
                    EXPECT_EQ(directCount(fr, fi, LONG_BUDGET), 0u) << where << ", in float";
                    EXPECT_EQ(modelExploreCount(fr, fi, LONG_BUDGET), 0u) << where << ", float lanes";
                }
            }
        }
        // The cases reach both sides of the edge.
        EXPECT_GT(provedInside, 0) << ray.name << ", angle " << ray.angle;
        EXPECT_GT(escaping, 0) << ray.name << ", angle " << ray.angle;
    }
}

// One step of the lanes' loop, in T.
template <typename T>
std::complex<double> laneStep(std::complex<double> z, std::complex<double> c)
{
    const T x = static_cast<T>(z.real()), y = static_cast<T>(z.imag());
    const T t = x * y, xx = x * x, yy = y * y;
    return {(xx - yy) + static_cast<T>(c.real()), (t + t) + static_cast<T>(c.imag())};
}

// Points on the rims of a proved tube's discs, and within them, mapped one
// step exactly (in MPFR) and in the lanes' arithmetic, land in the next
// disc: what the tube promises, checked without its ball arithmetic.
TEST(InteriorProof, TubesHoldTheImagesOfTheirDiscs)
{
    struct Case {
        std::complex<double> c;
        double cRadius, unit;
    } cases[] = {
        {std::polar(0.45, 1.0), 0, DOUBLE_LANES_UNIT},
        {-1.0 + std::polar(0.24, 1.9), 1e-9, DOUBLE_LANES_UNIT},
        {std::complex<double>(-0.7436436232625321, 0.13182576643165697), 0, DOUBLE_LANES_UNIT},
        {std::complex<double>(static_cast<float>(-1.7549), 0.0f), 1e-6, FLOAT_LANES_UNIT},
        {-1.0 + std::polar(0.24, 1.9), -1, DOUBLE_LANES_UNIT},
        {std::complex<double>(-0.7436436232625321, 0.13182576643165697), -1, DOUBLE_LANES_UNIT},
        {std::complex<double>(static_cast<float>(-1.7549), 0.0f), -1, FLOAT_LANES_UNIT},
    };
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI), share(0, 1);
    mpfr_t x, y, xx, yy, t;
    for (mpfr_ptr v : {x, y, xx, yy, t})
        mpfr_init2(v, 200);
    for (Case k : cases) {
        // Follow the orbit of c out to its cycle, then prove the tube there.
        std::complex<double> z = 0;
        for (int n = 0; n < 20000; n++)
            z = z * z + k.c;
        auto tube = std::make_unique<InteriorTube>();
        // A negative radius: the widest disc of c the proof takes (within a
        // factor of 2), where the discs' moving with c and its second
        // order count most.
        if (k.cRadius < 0) {
            k.cRadius = 0x1p-4;
            while (k.cRadius > 0x1p-60 &&
                   proveTube(k.c.real(), k.c.imag(), k.cRadius, z.real(), z.imag(), 0, 1024, k.unit, tube.get()) !=
                       TUBE_PROVED)
                k.cRadius *= 0.5;
        }
        ASSERT_EQ(proveTube(k.c.real(), k.c.imag(), k.cRadius, z.real(), z.imag(), 0, 1024, k.unit, tube.get()),
                  TUBE_PROVED)
            << k.c;
        const uint32_t p = tube->period;
        for (uint32_t d = 0; d < p; d++) {
            const uint32_t next = d + 1 == p ? 0 : d + 1;
            for (int s = 0; s < 64; s++) {
                // Half on the rim, half inside; c anywhere in its disc, and
                // the discs' centres where they move to for that c.
                // (Just within the rims, so that rounding keeps them in.)
                const double rim = 1 - 0x1p-30;
                const std::complex<double> c =
                    k.c + std::polar(k.cRadius * rim * (s % 4 < 2 ? 1.0 : share(random)), turn(random));
                const std::complex<double> centre = std::complex<double>(tube->x[d], tube->y[d]) +
                                                    std::complex<double>(tube->ax[d], tube->ay[d]) * (c - k.c);
                const std::complex<double> to = std::complex<double>(tube->x[next], tube->y[next]) +
                                                std::complex<double>(tube->ax[next], tube->ay[next]) * (c - k.c);
                const std::complex<double> w =
                    centre + std::polar(tube->r[d] * rim * (s % 2 ? 1.0 : share(random)), turn(random));
                mpfr_set_d(x, w.real(), MPFR_RNDN);
                mpfr_set_d(y, w.imag(), MPFR_RNDN);
                mpfr_mul(t, x, y, MPFR_RNDN);
                mpfr_sqr(xx, x, MPFR_RNDN);
                mpfr_sqr(yy, y, MPFR_RNDN);
                mpfr_sub(x, xx, yy, MPFR_RNDN);
                mpfr_add_d(x, x, c.real(), MPFR_RNDN);
                mpfr_sub_d(x, x, to.real(), MPFR_RNDN);
                mpfr_mul_2ui(y, t, 1, MPFR_RNDN);
                mpfr_add_d(y, y, c.imag(), MPFR_RNDN);
                mpfr_sub_d(y, y, to.imag(), MPFR_RNDN);
                const double apart = std::hypot(mpfr_get_d(x, MPFR_RNDN), mpfr_get_d(y, MPFR_RNDN));
                EXPECT_LE(apart, tube->r[next]) << k.c << ", disc " << d << ", exactly";
                const std::complex<double> lane =
                    k.unit == FLOAT_LANES_UNIT ? laneStep<float>(w, c) : laneStep<double>(w, c);
                EXPECT_LE(std::abs(lane - to), tube->r[next]) << k.c << ", disc " << d << ", in the lanes";
            }
        }
    }
    for (mpfr_ptr v : {x, y, xx, yy, t})
        mpfr_clear(v);
}

// A frame's squares proved inside are inside: every flagged pixel's count
// is 0 in the lanes' arithmetic, at the budget proved for, about a
// minibrot of period 3 in float at the float lanes' budget (where every
// square that is not cut stays inside for the whole budget), about the
// cusp of the cardioid in double at every budget (where chains do it) and
// over the period-39 minibrot of the seahorse valley and its period-78
// bulb, whose squares are proved only by discs that move with c; counted
// out to 20 000, and the flagged pixels beside escaping ones in MPFR too.
TEST(InteriorFrame, FlagsOnlyPixelsThatNeverEscape)
{
    const int W = 97, H = 72;
    struct Case {
        double re, im, width;
        bool doubles;
        uint32_t budget, countedTo;
    } cases[] = {{-1.7549, 0, 0.01, false, 64, 64},
                 {0.25, 0, 2e-7, true, EVERY_BUDGET, 20000},
                 {-0.743643887037151, 0.131825904205330, 1e-6, true, EVERY_BUDGET, 20000}};
    for (const Case &k : cases) {
        const double s = k.width / W;
        std::vector<double> red(W), imd(H);
        for (int i = 0; i < W; i++)
            red[i] = k.re + (i - W / 2) * s;
        for (int j = 0; j < H; j++)
            imd[j] = k.im + (H / 2 - j) * s;
        const std::vector<float> ref(red.begin(), red.end()), imf(imd.begin(), imd.end());
        std::vector<unsigned char> inside(static_cast<size_t>(W) * H);
        if (k.doubles)
            proveInsidePixels(red.data(), imd.data(), W, H, k.budget, inside.data());
        else
            proveInsidePixels(ref.data(), imf.data(), W, H, k.budget, inside.data());
        std::vector<uint32_t> counts(static_cast<size_t>(W) * H);
        for (int j = 0; j < H; j++)
            for (int i = 0; i < W; i++)
                counts[static_cast<size_t>(j) * W + i] = k.doubles ? modelExploreCount(red[i], imd[j], k.countedTo)
                                                                   : modelExploreCount(ref[i], imf[j], k.countedTo);
        size_t flagged = 0, edge = 0;
        for (int j = 0; j < H; j++)
            for (int i = 0; i < W; i++) {
                const size_t at = static_cast<size_t>(j) * W + i;
                if (!inside[at])
                    continue;
                flagged++;
                ASSERT_EQ(counts[at], 0u) << "pixel (" << i << ", " << j << ") of " << k.re << " " << k.im;
                // Beside a pixel that escapes: the exact orbit as well.
                const bool beside = (i > 0 && counts[at - 1] != 0) || (i + 1 < W && counts[at + 1] != 0) ||
                                    (j > 0 && counts[at - W] != 0) || (j + 1 < H && counts[at + W] != 0);
                if (beside && edge++ < 24) {
                    const double cr = k.doubles ? red[i] : ref[i], ci = k.doubles ? imd[j] : imf[j];
                    EXPECT_EQ(directCount(cr, ci, k.countedTo), 0u) << "pixel (" << i << ", " << j << "), in MPFR";
                }
            }
        EXPECT_GT(flagged, static_cast<size_t>(W * H / 10)) << k.re << " " << k.im;
    }
}

} // namespace

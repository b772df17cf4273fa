// The proof of render/interior_proof.h: a cycle guessed in double, then a
// tube about it checked by ball arithmetic whose roundings are bounded.
//
// The bounds. In round-to-nearest a result r of one operation on doubles
// is within 2^-53 |r| of the exact one (and of 2^-53 of the exact one's
// magnitude), unless it underflows, where it is within 2^-1022 (flushed
// to zero) or less. Sums of a few nonnegative terms computed in double
// are low by at most a few 2^-53 of themselves: UP = 1 + 2^-50 covers
// eight such roundings, and TINY any underflow on the way. A radius is
// always such a sum times UP plus TINY, so it is never below the true
// bound; the centres are plain doubles, exact as the centres of discs.
#include "render/interior_proof.h"

#include <cmath>

namespace {

constexpr double UP = 1 + 0x1p-50;
constexpr double TINY = 0x1p-1010;

// A disc that moves with c: for c = c0 + d with |d| <= rho (the disc of c
// of the call), the disc about (x, y) + (ax, ay) d of radius r. With the
// slope (ax, ay) the disc follows how the orbit's point moves with c to
// first order, so that only the second order and the roundings widen it.
struct Ball {
    double x, y, ax, ay, r;
};

// At least |(x, y)|, for finite x and y.
double modulusUp(double x, double y)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    // Squares of numbers this small could underflow; their sum bounds the
    // modulus well enough.
    if (ax < 0x1p-400 && ay < 0x1p-400)
        return (ax + ay) * UP + TINY;
    return std::sqrt(ax * ax + ay * ay) * UP;
}

// At least the distance of every point of b from its centre (x, y), for
// any c of the disc of radius rho: |slope| rho + r.
double reach(const Ball &b, double rho)
{
    return (modulusUp(b.ax, b.ay) * rho + b.r) * UP + TINY;
}

// Every point of the disc b, its image under z^2 + c for every c within
// rho of (cr, ci), and its image in the lanes' arithmetic of unit
// roundoff `unit` (with any of those c), lie in the disc returned, for the
// same c; m is modulusUp of b's centre. Its radius is infinite or NaN when
// the numbers run away.
//
// With z = m + a d + e (|e| <= r) and c = c0 + d:
//   z^2 + c = (m^2 + c0) + (2 m a + 1) d + (a^2 d^2 + 2 (m + a d) e + e^2),
// so the new centre is m^2 + c0, the new slope 2 m a + 1, and the radius
// bounds the last term: |a|^2 rho^2 + 2 (|m| + |a| rho) r + r^2.
Ball step(const Ball &b, double m, double cr, double ci, double rho, double unit)
{
    const double p1 = b.x * b.x, p2 = b.y * b.y, t = b.x * b.y;
    const double s = p1 - p2, nx = s + cr;
    const double t2 = t + t, ny = t2 + ci;
    // What computing the centre can have lost: six roundings, each at
    // most 2^-53 (and a little) of its result's magnitude.
    const double centreLoss = (((p1 + p2) + (std::fabs(s) + std::fabs(nx))) + (std::fabs(t2) + std::fabs(ny))) * 0x1p-52;
    // The slope 2 (x + iy)(ax + i ay) + 1, and what its eight roundings
    // can have lost, times rho.
    const double q1 = b.x * b.ax, q2 = b.y * b.ay, q3 = b.x * b.ay, q4 = b.y * b.ax;
    const double sr = q1 - q2, si = q3 + q4;
    const double nax = (sr + sr) + 1, nay = si + si;
    const double slopeLoss = ((((std::fabs(q1) + std::fabs(q2)) + (std::fabs(q3) + std::fabs(q4))) * 2 +
                               (std::fabs(nax) + std::fabs(nay))) + 1) * 0x1p-51 * rho;
    const double a = modulusUp(b.ax, b.ay), ar = a * rho;
    // |a d|^2 + 2 |m + a d| |e| + |e|^2.
    const double spread = ar * ar + ((m + ar) + (m + ar)) * b.r + b.r * b.r;
    // The lanes' step on a point of magnitude at most R: the real part
    // rounds x^2, y^2, their difference and the sum with c (at most about
    // 3.1 unit R^2 + 1.1 unit |cr|), the imaginary part x y and the sum
    // with c (2.2 unit R^2 + 1.1 unit |ci|); below the normal range of a
    // float each rounding loses at most 2^-126.
    const double R = (m + ar) + b.r;
    const double laneLoss = (R * R + ((std::fabs(cr) + std::fabs(ci)) + (rho + rho))) * (6 * unit) + 0x1p-120;
    return Ball{nx, ny, nax, nay, (((spread + centreLoss) + laneLoss) + slopeLoss) * UP + TINY};
}

// Every point of a disc whose centre's modulusUp is m and whose points
// lie within `far` of it has |z| < 2 with room to spare: the lanes' |z|^2,
// rounded three times, stays below 4 too.
bool wellInside(double m, double far)
{
    return (m + far) * (1 + 0x1p-20) < 2;
}

bool wellInside(const Ball &b, double rho)
{
    return wellInside(modulusUp(b.x, b.y), reach(b, rho));
}

// The disc b lies within the disc a for every c of the disc of radius rho
// (the cheap tests first): |centres apart| + |slopes apart| rho + r_b is
// at most r_a.
bool within(const Ball &b, const Ball &a, double rho)
{
    if (!(b.r < a.r) || !(std::fabs(b.x - a.x) < a.r) || !(std::fabs(b.y - a.y) < a.r))
        return false;
    const double apart = modulusUp(b.x - a.x, b.y - a.y) + modulusUp(b.ax - a.ax, b.ay - a.ay) * rho;
    return (apart + b.r) * UP <= a.r;
}

// Complex helpers for the guess, which need not be rigorous.
struct Complex {
    double re, im;
};
Complex mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex div(Complex a, Complex b)
{
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

} // namespace

uint32_t firstNearReturn(const double *apart, uint32_t most)
{
    double nearest = INFINITY;
    for (uint32_t k = 1; k <= most; k++)
        nearest = apart[k] < nearest ? apart[k] : nearest;
    // A return much nearer than the size of the orbit, or it is no cycle.
    if (!(nearest < 0x1p-6))
        return 0;
    for (uint32_t k = 1; k <= most; k++)
        if (apart[k] <= 2 * nearest)
            return k;
    return 0;
}

namespace {

// The period of the cycle the orbit of z is drawn to: the first k whose
// iterate comes back within twice the nearest return's distance of z, or
// 0 when the orbit leaves or never comes back near.
uint32_t guessPeriod(Complex c, Complex z, uint32_t most)
{
    double apart[INTERIOR_MOST_PERIOD + 1];
    Complex w = z;
    for (uint32_t k = 1; k <= most; k++) {
        w = Complex{(w.re * w.re - w.im * w.im) + c.re, (w.re * w.im + w.re * w.im) + c.im};
        if (!(std::fabs(w.re) + std::fabs(w.im) < 4))
            return 0;
        apart[k] = std::fabs(w.re - z.re) + std::fabs(w.im - z.im);
    }
    return firstNearReturn(apart, most);
}

// f^p(w) and its derivative in w.
void cycleMap(Complex c, Complex w, uint32_t p, Complex *image, Complex *slope)
{
    Complex d{1, 0};
    for (uint32_t k = 0; k < p; k++) {
        d = mul(Complex{w.re + w.re, w.im + w.im}, d);
        w = Complex{(w.re * w.re - w.im * w.im) + c.re, (w.re * w.im + w.re * w.im) + c.im};
    }
    *image = w;
    *slope = d;
}

// A point of the attracting cycle of period p near z, by Newton's method,
// and the magnitude of its multiplier; false when none is found.
bool findCycle(Complex c, Complex z, uint32_t p, Complex *w, double *multiplier)
{
    Complex at = z, image, slope;
    for (int round = 0; round < 8; round++) {
        cycleMap(c, at, p, &image, &slope);
        const Complex move = div(Complex{image.re - at.re, image.im - at.im}, Complex{slope.re - 1, slope.im});
        at = Complex{at.re - move.re, at.im - move.im};
        if (!std::isfinite(at.re) || !std::isfinite(at.im))
            return false;
        if (std::fabs(move.re) + std::fabs(move.im) <= 0x1p-50 * (std::fabs(at.re) + std::fabs(at.im)) + 0x1p-1000)
            break;
    }
    cycleMap(c, at, p, &image, &slope);
    *w = at;
    *multiplier = std::sqrt(slope.re * slope.re + slope.im * slope.im);
    return *multiplier < 1 - 0x1p-20;
}

// What one period adds to a disc's radius whatever its size: the losses
// of each step carried through the later steps' stretching, and so the
// smallest radius a tube about w can have; and in *widest the most the
// steps from w stretch a disc on the way.
double lossFloor(Complex c, double cRadius, Complex w, Complex slope, uint32_t p, double unit, double multiplier,
                 double *widest)
{
    double carried = 0, stretch = 1;
    *widest = 1;
    for (uint32_t k = 0; k < p; k++) {
        const double m = std::sqrt(w.re * w.re + w.im * w.im);
        const double moved = std::sqrt(slope.re * slope.re + slope.im * slope.im) * cRadius;
        carried = carried * (m + m) + (m * m + std::fabs(c.re) + std::fabs(c.im)) * (8 * unit) + moved * moved;
        slope = mul(Complex{w.re + w.re, w.im + w.im}, slope);
        slope.re += 1;
        stretch *= m + m;
        *widest = stretch > *widest ? stretch : *widest;
        w = Complex{(w.re * w.re - w.im * w.im) + c.re, (w.re * w.im + w.re * w.im) + c.im};
    }
    return carried / (1 - multiplier);
}

// How the cycle's point w moves with c, to first order: w is a fixed point
// of f^p, so dw/dc = (d f^p / dc at w) / (1 - the multiplier). A guess
// only: any slope gives a sound tube, a good one a wide tube.
Complex cycleSlope(Complex c, Complex w, uint32_t p)
{
    Complex d{0, 0}, multiplier{1, 0};
    for (uint32_t k = 0; k < p; k++) {
        const Complex twice{w.re + w.re, w.im + w.im};
        d = mul(twice, d);
        d.re += 1;
        multiplier = mul(twice, multiplier);
        w = Complex{(w.re * w.re - w.im * w.im) + c.re, (w.re * w.im + w.re * w.im) + c.im};
    }
    const Complex slope = div(d, Complex{1 - multiplier.re, -multiplier.im});
    return std::isfinite(slope.re) && std::isfinite(slope.im) ? slope : Complex{0, 0};
}

// The tube of discs B_0 = (w, slope, r), B_{k+1} = step(B_k), when B_p lies
// within B_0 and every disc well inside |z| < 2, for every c of the disc.
bool proveRadius(Complex c, double cRadius, Complex w, Complex slope, double r, uint32_t p, double unit,
                 InteriorTube *tube)
{
    Ball b{w.re, w.im, slope.re, slope.im, r};
    const Ball first = b;
    for (uint32_t k = 0; k < p; k++) {
        const double m = modulusUp(b.x, b.y);
        if (!wellInside(m, reach(b, cRadius)))
            return false;
        tube->x[k] = b.x;
        tube->y[k] = b.y;
        tube->ax[k] = b.ax;
        tube->ay[k] = b.ay;
        tube->r[k] = b.r;
        b = step(b, m, c.re, c.im, cRadius, unit);
        if (!(b.r < 2))
            return false;
    }
    return within(b, first, cRadius);
}

} // namespace

int proveTube(double cr, double ci, double cRadius, double x, double y, uint32_t period, uint32_t mostPeriod,
              double unit, InteriorTube *tube)
{
    tube->period = 0;
    const Complex c{cr, ci}, z{x, y};
    if (!std::isfinite(x) || !std::isfinite(y) || !(std::fabs(x) + std::fabs(y) < 4))
        return TUBE_NONE;
    if (mostPeriod > INTERIOR_MOST_PERIOD)
        mostPeriod = INTERIOR_MOST_PERIOD;
    const uint32_t p = period != 0 && period <= INTERIOR_MOST_PERIOD ? period : guessPeriod(c, z, mostPeriod);
    Complex w;
    double multiplier;
    if (p == 0 || !findCycle(c, z, p, &w, &multiplier))
        return TUBE_NONE;
    // Start the tube just after the cycle's point nearest 0, where one
    // step shrinks a disc the most: from there the discs grow along the
    // cycle, and the largest comes just before that point again, so B_0
    // can be as large as the step near 0 allows.
    Complex at = w, start = w;
    double least = INFINITY;
    for (uint32_t k = 0; k < p; k++) {
        const double size = at.re * at.re + at.im * at.im;
        at = Complex{(at.re * at.re - at.im * at.im) + c.re, (at.re * at.im + at.re * at.im) + c.im};
        if (size < least)
            least = size, start = at;
    }
    // The largest B_0 that can be proved: about where the square of the
    // widest disc on the way, whose points the step near 0 squares, would
    // eat up what one lap shrinks it by; tried from 4 times that down by
    // factors of 4 to just above the losses' floor (or twice the floor). The larger it is, the
    // sooner an orbit enters the tube.
    double widest;
    const Complex slope = cycleSlope(c, start, p);
    const double floor = 2 * lossFloor(c, cRadius, start, slope, p, unit, multiplier, &widest);
    if (!(floor > 0) || !(floor < 0x1p-8))
        return cRadius > 0 ? TUBE_TOO_WIDE : TUBE_NONE;
    double r = 4 * (1 - multiplier) / (widest * widest);
    r = r < 0x1p-8 ? r : 0x1p-8;
    r = r > floor ? r : 2 * floor;
    double proved = 0;
    for (int attempt = 0; attempt < 6 && r > floor; attempt++, r *= 0.25) {
        if (proveRadius(c, cRadius, start, slope, r, p, unit, tube)) {
            proved = r;
            break;
        }
    }
    if (proved == 0)
        return cRadius > 0 ? TUBE_TOO_WIDE : TUBE_NONE;
    tube->period = p;
    tube->cr = cr;
    tube->ci = ci;
    tube->cRadius = cRadius;
    return TUBE_PROVED;
}

// The tube's disc k.
static Ball tubeDisc(const InteriorTube &tube, uint32_t k)
{
    return Ball{tube.x[k], tube.y[k], tube.ax[k], tube.ay[k], tube.r[k]};
}

// The index of the disc of the tube whose centre is nearest z.
static uint32_t nearestDisc(const InteriorTube &tube, double x, double y)
{
    uint32_t best = 0;
    double nearest = INFINITY;
    for (uint32_t k = 0; k < tube.period; k++) {
        const double apart = std::fabs(x - tube.x[k]) + std::fabs(y - tube.y[k]);
        if (apart < nearest)
            nearest = apart, best = k;
    }
    return best;
}

int followOrbits(double cr, double ci, double cRadius, uint32_t budget, double unit, InteriorTube *tube)
{
    tube->period = 0;
    // B_n holds z_n of every c of the disc, exact and as the lanes compute
    // it; z_0 = 0.
    Ball b{0, 0, 0, 0, 0};
    uint32_t nextGuess = 128, phase = 0, lap = 0;
    double lastApart = INFINITY;
    const uint32_t steps = budget < INTERIOR_MOST_STEPS ? budget : INTERIOR_MOST_STEPS;
    for (uint32_t n = 0; n + 1 < steps; n++) {
        const double m = modulusUp(b.x, b.y);
        if (!wellInside(m, reach(b, cRadius)))
            return ORBITS_CUT;
        if (tube->period != 0) {
            const Ball disc = tubeDisc(*tube, phase);
            if (within(b, disc, cRadius))
                return ORBITS_INSIDE;
            // Once a lap: is the disc of z narrow enough, and does it come
            // near the tube fast enough to enter it within the steps left?
            if (phase == lap) {
                if (b.r * 2 > disc.r)
                    return ORBITS_CUT; // a smaller disc of c gives a narrower one
                const double apart =
                    modulusUp(b.x - disc.x, b.y - disc.y) + modulusUp(b.ax - disc.ax, b.ay - disc.ay) * cRadius;
                const double rate = apart / lastApart, room = disc.r - b.r;
                if (rate < 1 && std::log(room / apart) / std::log(rate) * tube->period > steps - n)
                    return ORBITS_UNKNOWN;
                if (!(rate < 1) && lastApart != INFINITY)
                    return ORBITS_UNKNOWN;
                lastApart = apart;
            }
            phase = phase + 1 == tube->period ? 0 : phase + 1;
        } else if (n > 2048 && budget / 2 > n) {
            // No cycle yet, and too far from the end of the budget.
            return ORBITS_UNKNOWN;
        } else if (n == nextGuess) {
            nextGuess *= 4;
            const int found = proveTube(cr, ci, cRadius, b.x, b.y, 0, n, unit, tube);
            if (found == TUBE_TOO_WIDE)
                return ORBITS_CUT;
            if (found == TUBE_PROVED) {
                lap = phase = nearestDisc(*tube, b.x, b.y);
                if (within(b, tubeDisc(*tube, phase), cRadius))
                    return ORBITS_INSIDE;
                phase = phase + 1 == tube->period ? 0 : phase + 1;
            }
        }
        b = step(b, m, cr, ci, cRadius, unit);
    }
    // z_0 .. z_(N - 1) all tested inside: the count is 0 at this budget.
    return steps == budget && wellInside(b, cRadius) ? ORBITS_INSIDE : ORBITS_UNKNOWN;
}

void discOfPoints(double reLow, double reHigh, double imLow, double imHigh, double *cr, double *ci, double *radius)
{
    *cr = 0.5 * (reLow + reHigh);
    *ci = 0.5 * (imLow + imHigh);
    const double dx = std::fmax(reHigh - *cr, *cr - reLow), dy = std::fmax(imHigh - *ci, *ci - imLow);
    *radius = modulusUp(dx, dy) * UP + TINY;
}

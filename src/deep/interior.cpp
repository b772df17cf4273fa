// The proof of deep/interior.h: balls of d = z - R about the reference's
// MPFR orbit, a tube about the cycle it closed on, and squares of pixels
// followed into it.
//
// The bounds. In round-to-nearest a result of one operation on doubles is
// within 2^-53 of its magnitude of the exact one, unless it underflows,
// where it is within half the least subnormal. A radius is a sum of a few
// nonnegative terms times UP (which covers eight roundings of the sum)
// plus TINY (which covers the underflows of a step), so it is never below
// the true bound; centres are plain doubles, exact as the centres of balls.
#include "deep/interior.h"

#include "render/deep_lanes.h"
#include "render/frame_rows.h"
#include "render/interior_proof.h"
#include "view/grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double U = 0x1p-53;
constexpr double UP = 1 + 0x1p-50;
constexpr double TINY = 0x1p-1068;

using Ball = DeepBall;

// At least |(x, y)|, for finite x and y.
double modulusUp(double x, double y)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    // Squares of numbers this small could underflow; their sum bounds the
    // modulus well enough.
    if (ax < 0x1p-500 && ay < 0x1p-500)
        return (ax + ay) * UP + TINY;
    return std::sqrt(ax * ax + ay * ay) * UP + TINY;
}

// The ball b lies within the ball a (the cheap tests first).
bool within(const Ball &b, const Ball &a)
{
    if (!(b.r < a.r) || !(std::fabs(b.x - a.x) < a.r) || !(std::fabs(b.y - a.y) < a.r))
        return false;
    return (modulusUp(b.x - a.x, b.y - a.y) + b.r) * UP <= a.r;
}

// Z_k, the reference's point R_k rounded to double, and e, a bound on
// |R_k - Z_k|.
struct Coefficient {
    double zr, zi, e;
};

// The step of deep/interior.h from Z = (c.zr, c.zi): the ball of
// 2 R d + d^2 + dc + q for every d in b, dc in the ball dc, |R - Z| <= c.e
// and |q| <= rho; a is at least |Z + m|, m b's centre.
Ball stepBall(const Ball &b, const Coefficient &c, double a, const Ball &dc, double rho)
{
    const double tr = (c.zr + c.zr) + b.x, ti = (c.zi + c.zi) + b.y;
    const double nx = (tr * b.x - ti * b.y) + dc.x;
    const double ny = (tr * b.y + ti * b.x) + dc.y;
    // Each part of the centre rounds 2Z + m, two products, their sum and
    // the sum with dc: at most 3 U T + U |n| each, T the bound below on
    // the products; 8 and 2 cover the second order too.
    const double m = std::fabs(b.x) + std::fabs(b.y); // at least |m|
    const double products = (std::fabs(tr) + std::fabs(ti)) * m;
    const double loss = (8 * products + 2 * (std::fabs(nx) + std::fabs(ny))) * U;
    // |(2 R + 2 m) r + r^2| <= 2 (|Z + m| + e) r + r^2, and 2 R m = 2 Z m + 2 (R - Z) m.
    const double spread = (a + a) * b.r + b.r * b.r;
    const double coefficient = (c.e + c.e) * (m + b.r);
    return Ball{nx, ny, ((spread + coefficient) + ((dc.r + rho) + loss)) * UP + TINY};
}

// The tube: T balls of d, ball j at the reference's index index[j].
struct Tube {
    uint32_t period = 0; // T; 0: none
    std::vector<double> x, y, r;
    std::vector<uint32_t> index;
    // The cycle last found (a point of d at the index `at`, and its
    // number of laps; 0 for none) and the radius of D_0 last proved: the
    // guesses to start from for the parts of a square not proved whole,
    // whose cycles are much the same.
    uint32_t laps = 0, at = 0;
    double cycleX = 0, cycleY = 0, proved = 0;
};

constexpr int TUBE_NONE = 0, TUBE_PROVED = 1, TUBE_TOO_WIDE = 2;
constexpr int ORBITS_INSIDE = 0, ORBITS_CUT = 1, ORBITS_UNKNOWN = 2;

// The reference's orbit as the proof reads it: Z_0 .. Z_(A+Q-1), where
// index A + Q is A again (R repeats exactly), and what every step adds
// for the roundings of R's own steps and of the direct render's.
class Orbit {
public:
    std::vector<Coefficient> z;
    uint32_t from = 0, period = 0; // A, Q
    double rho = 0;

    uint32_t next(uint32_t k) const { return k + 1 == from + period ? from : k + 1; }

    // At least |Z_k + m|, the size of the point z at the ball's centre.
    double size(const Ball &b, uint32_t k) const { return modulusUp(z[k].zr + b.x, z[k].zi + b.y); }

    // The step from the reference's index k (deep/interior.h); a is
    // size(b, k).
    Ball step(const Ball &b, uint32_t k, double a, const Ball &dc) const { return stepBall(b, z[k], a, dc, rho); }

    // Every z = R_k + d, d in b, has |z| < 2 with room to spare: the direct
    // render's |z|^2, rounded at its precision, stays below 4 too. a is
    // size(b, k).
    bool wellInside(const Ball &b, uint32_t k, double a) const { return ((a + z[k].e) + b.r) * (1 + 0x1p-20) < 2; }

    // Whether the orbit of dc, by perturbation in double, stays for 16
    // laps of R's cycle past its start (or the budget): a hint, which
    // decides what is tried, never what is proved. (Shorter, it lets
    // through too many squares near the edge that then fail, at a cost;
    // longer, it costs more than it saves.)
    bool stays(double cr, double ci, uint32_t budget) const
    {
        const uint64_t most = static_cast<uint64_t>(from) + 16 * static_cast<uint64_t>(period);
        const uint32_t steps = static_cast<uint32_t>(std::min<uint64_t>(budget, most));
        double dr = 0, di = 0;
        for (uint32_t n = 1, k = 0; n < steps; n++) {
            const Coefficient &c = z[k];
            const double tr = (c.zr + c.zr) + dr, ti = (c.zi + c.zi) + di;
            const double nr = (tr * dr - ti * di) + cr;
            di = (tr * di + ti * dr) + ci;
            dr = nr;
            k = next(k);
            const double xr = z[k].zr + dr, xi = z[k].zi + di;
            if (!(xr * xr + xi * xi < 4))
                return false;
        }
        return true;
    }

    int proveTube(const Ball &dc, double x, double y, uint32_t k, Tube *tube) const;
    int followOrbits(const Ball &dc, uint32_t budget, Tube *tube) const;

private:
    uint32_t guessLaps(const Ball &dc, double x, double y, uint32_t k) const;
    bool findCycle(const Ball &dc, double *x, double *y, uint32_t k, uint32_t steps, double *multiplier) const;
    bool proveRadius(const Ball &dc, double x, double y, uint32_t k, double r, uint32_t steps, Tube *tube) const;
};

// Whether the reference's points up to A + Q can be read (they are, when
// its orbit closed in MPFR), and the orbit built from them.
bool buildOrbit(const DeepReference &ref, const DeepView &view, Orbit *orbit)
{
    const uint32_t from = ref.exactLoopFrom(), period = ref.exactLoopLength();
    const std::vector<DeepPoint> &points = ref.orbit();
    const uint32_t last = ref.length(), loopFrom = ref.loopFrom(), loopLength = ref.loopLength();
    if (period == 0 || points.size() != static_cast<size_t>(last) + 1)
        return false;
    orbit->from = from, orbit->period = period;
    orbit->z.resize(static_cast<size_t>(from) + period);
    for (uint32_t k = 0; k < from + period; k++) {
        // Past its end the kept orbit is its loop, bit for bit.
        uint32_t at = k;
        if (at > last) {
            if (loopLength == 0)
                return false;
            at = loopFrom + (at - loopFrom) % loopLength;
        }
        const DeepPoint &p = points[at];
        orbit->z[k] = {p.re, p.im, (std::fabs(p.re) + std::fabs(p.im)) * U * UP + 0x1p-1073};
    }
    // The multiplier of R's cycle, the product of 2 Z over it, must be
    // below 1: about a repelling cycle no tube can be proved.
    double size = 0;
    for (uint32_t k = from; k < from + period; k++)
        size += std::log2(2 * std::hypot(orbit->z[k].zr, orbit->z[k].zi));
    if (!(size < 0))
        return false;
    // Each of the three roundings a step adds (R's step, the direct
    // render's step on z, its rounding of c) is at most 32 units of the
    // smaller of the two precisions while |R|, |z| and |c| are below 2.
    const mpfr_prec_t precision = std::min(ref.precision(), deepPrecision(deepSpacing(view)) + 64);
    orbit->rho = std::fmax(std::ldexp(256.0, -static_cast<int>(precision)), 0x1p-1073);
    return true;
}

// Where the cycle the orbit from d = (x, y) at index k is drawn to is
// guessed: the first number of laps of the reference's cycle after which
// it comes back within twice the nearest return's distance, or 0 when it
// leaves or never comes back near. Not rigorous: a guess only.
uint32_t Orbit::guessLaps(const Ball &dc, double x, double y, uint32_t k) const
{
    double apart[DEEP_INTERIOR_MOST_LAPS + 1];
    double dr = x, di = y;
    for (uint32_t lap = 1; lap <= DEEP_INTERIOR_MOST_LAPS; lap++) {
        for (uint32_t s = 0; s < period; s++, k = next(k)) {
            const Coefficient &c = z[k];
            const double tr = (c.zr + c.zr) + dr, ti = (c.zi + c.zi) + di;
            const double nr = (tr * dr - ti * di) + dc.x;
            di = (tr * di + ti * dr) + dc.y;
            dr = nr;
            const Coefficient &n = z[next(k)];
            if (!(std::fabs(n.zr + dr) + std::fabs(n.zi + di) < 4))
                return 0;
        }
        apart[lap] = std::fabs(dr - x) + std::fabs(di - y);
    }
    return firstNearReturn(apart, DEEP_INTERIOR_MOST_LAPS);
}

// A point (x, y) of d of the attracting cycle of `steps` steps from index
// k near the one given, by Newton's method on the map over the cycle, and
// its multiplier's magnitude; false when none is found.
bool Orbit::findCycle(const Ball &dc, double *x, double *y, uint32_t k, uint32_t steps, double *multiplier) const
{
    double wr = *x, wi = *y, sr = 0, si = 0;
    for (int round = 0;; round++) {
        double dr = wr, di = wi;
        sr = 1, si = 0; // the map's derivative, the product of 2 (Z + d)
        uint32_t at = k;
        for (uint32_t s = 0; s < steps; s++, at = next(at)) {
            const Coefficient &c = z[at];
            const double xr = c.zr + dr, xi = c.zi + di;
            const double pr = 2 * (xr * sr - xi * si);
            si = 2 * (xr * si + xi * sr);
            sr = pr;
            const double tr = (c.zr + c.zr) + dr, ti = (c.zi + c.zi) + di;
            const double nr = (tr * dr - ti * di) + dc.x;
            di = (tr * di + ti * dr) + dc.y;
            dr = nr;
        }
        // w - (f(w) - w) / (f'(w) - 1)
        const double gr = dr - wr, gi = di - wi, hr = sr - 1, hi = si;
        const double h = hr * hr + hi * hi;
        const double mr = (gr * hr + gi * hi) / h, mi = (gi * hr - gr * hi) / h;
        wr -= mr, wi -= mi;
        if (!std::isfinite(wr) || !std::isfinite(wi) || round == 8)
            return false;
        // Near enough for a tube's centre; the multiplier is the one just
        // before the last move, which is as good a guess.
        if (std::fabs(mr) + std::fabs(mi) <= 0x1p-26 * (std::fabs(wr) + std::fabs(wi)) + 0x1p-1000)
            break;
    }
    *x = wr, *y = wi;
    *multiplier = std::hypot(sr, si);
    return *multiplier < 1 - 0x1p-20;
}

// The tube of balls D_0 = (x, y, r) at index k and D_(j+1) = step(D_j),
// when D_steps lies within D_0 and every ball well inside |z| < 2.
bool Orbit::proveRadius(const Ball &dc, double x, double y, uint32_t k, double r, uint32_t steps, Tube *tube) const
{
    Ball b{x, y, r};
    const Ball first = b;
    for (uint32_t j = 0; j < steps; j++, k = next(k)) {
        const double a = size(b, k);
        if (!wellInside(b, k, a))
            return false;
        tube->x[j] = b.x, tube->y[j] = b.y, tube->r[j] = b.r, tube->index[j] = k;
        b = step(b, k, a, dc);
    }
    return within(b, first);
}

// Tries to prove a tube about the cycle that the orbit of d = (x, y) at
// index k is drawn to, for every dc in the ball dc. TUBE_PROVED with *tube
// set when it is proved; otherwise nothing is said, but TUBE_TOO_WIDE
// tells that a cycle was found and a smaller ball of dc may do.
int Orbit::proveTube(const Ball &dc, double x, double y, uint32_t k, Tube *tube) const
{
    tube->period = 0;
    double multiplier;
    uint32_t laps = tube->laps;
    double wx = tube->cycleX, wy = tube->cycleY;
    if (laps == 0 || tube->at != k || !findCycle(dc, &wx, &wy, k, laps * period, &multiplier)) {
        laps = guessLaps(dc, x, y, k);
        wx = x, wy = y;
        if (laps == 0 || !findCycle(dc, &wx, &wy, k, laps * period, &multiplier))
            return TUBE_NONE;
    }
    tube->laps = laps, tube->at = k, tube->cycleX = x = wx, tube->cycleY = y = wy;
    const uint32_t steps = laps * period;
    // Start the tube just after the cycle's point nearest 0, where one
    // step shrinks a ball the most: from there the balls grow along the
    // cycle, and the largest comes just before that point again, so D_0
    // can be as large as the step near 0 allows. On the way, what one lap
    // adds to a ball's radius whatever its size (the losses of each step
    // carried through the later steps' stretching) and the most the steps
    // stretch a ball: the tube's least radius, and where to try.
    double dr = x, di = y, least = INFINITY, sx = x, sy = y;
    uint32_t start = k;
    for (uint32_t s = 0, at = k; s < steps; s++, at = next(at)) {
        const Coefficient &c = z[at];
        const double size = std::fabs(c.zr + dr) + std::fabs(c.zi + di);
        const double tr = (c.zr + c.zr) + dr, ti = (c.zi + c.zi) + di;
        const double nr = (tr * dr - ti * di) + dc.x;
        di = (tr * di + ti * dr) + dc.y;
        dr = nr;
        if (size < least)
            least = size, sx = dr, sy = di, start = next(at);
    }
    double carried = 0, stretch = 1, widest = 1;
    dr = sx, di = sy;
    for (uint32_t s = 0, at = start; s < steps; s++, at = next(at)) {
        const Coefficient &c = z[at];
        const double a = std::hypot(c.zr + dr, c.zi + di), m = std::hypot(dr, di);
        carried = carried * (a + a) + ((a * m) * (16 * U) + (c.e + c.e) * m + dc.r + rho);
        stretch *= a + a;
        widest = std::max(widest, stretch);
        const double tr = (c.zr + c.zr) + dr, ti = (c.zi + c.zi) + di;
        const double nr = (tr * dr - ti * di) + dc.x;
        di = (tr * di + ti * dr) + dc.y;
        dr = nr;
    }
    const double floor = 2 * carried / (1 - multiplier);
    if (!(floor > 0) || !(floor < 0x1p-8))
        return dc.r > 0 ? TUBE_TOO_WIDE : TUBE_NONE;
    // The largest D_0 that can be proved: about where the square of the
    // widest ball on the way, whose points the step near 0 squares, would
    // eat up what one lap shrinks it by; tried from 4 times that down by
    // halves to just above the floor. The larger it is, the sooner
    // an orbit enters the tube.
    double r = 4 * (1 - multiplier) / (widest * widest);
    r = std::min(r, 0x1p-8);
    r = r > floor ? r : 2 * floor;
    if (tube->proved > floor)
        r = std::min(r, 2 * tube->proved);
    tube->x.resize(steps), tube->y.resize(steps), tube->r.resize(steps), tube->index.resize(steps);
    for (int attempt = 0; attempt < 10 && r > floor; attempt++, r *= 0.5) {
        if (proveRadius(dc, sx, sy, start, r, steps, tube)) {
            tube->period = steps;
            tube->proved = r;
            return TUBE_PROVED;
        }
    }
    return dc.r > 0 ? TUBE_TOO_WIDE : TUBE_NONE;
}

// Follows the orbits of every dc in the ball dc from d_0 = 0 together, as
// one ball of d for each n. ORBITS_INSIDE when it is proved that none of
// z_0 .. z_(N - 1) escapes for any of them, so that the count is 0 at
// budget N (once a tube holds the ball, they never escape at all);
// ORBITS_CUT when a smaller ball of dc may be proved; ORBITS_UNKNOWN when
// it is not worth trying (the orbits come near their cycle too slowly to
// be proved within the budget, or within DEEP_INTERIOR_MOST_STEPS).
int Orbit::followOrbits(const Ball &dc, uint32_t budget, Tube *tube) const
{
    tube->period = 0;
    Ball b{0, 0, 0};
    // Tubes are tried two laps into R's cycle, then 8, 32 and 128 laps on.
    uint64_t nextGuess = static_cast<uint64_t>(from) + 2 * static_cast<uint64_t>(period), guessLap = 2 * static_cast<uint64_t>(period);
    int guesses = 0;
    uint32_t phase = 0, lap = 0, k = 0;
    double lastApart = INFINITY;
    const uint32_t steps = std::min(budget, DEEP_INTERIOR_MOST_STEPS);
    for (uint32_t n = 0; n + 1 < steps; n++) {
        // Where the orbit of the centre itself leaves, a pixel near it
        // escapes, and so would one of every smaller square about it: the
        // square is cut only when it is its width that fails.
        const double a = size(b, k);
        if (!wellInside(b, k, a))
            return wellInside(Ball{b.x, b.y, 0}, k, a) ? ORBITS_CUT : ORBITS_UNKNOWN;
        if (tube->period != 0) {
            const Ball disc{tube->x[phase], tube->y[phase], tube->r[phase]};
            if (within(b, disc))
                return ORBITS_INSIDE;
            // Once a lap: is the ball of d narrow enough, and does it come
            // near the tube, fast enough to enter it within the steps left?
            if (phase == lap) {
                if (b.r * 2 > disc.r)
                    return ORBITS_CUT; // a smaller ball of dc gives a narrower one
                const double apart = modulusUp(b.x - disc.x, b.y - disc.y);
                const double rate = apart / lastApart, room = disc.r - b.r;
                // (Where the budget ends first, following on to it
                // proves the count 0 at that budget, which the lanes would
                // take as long to find.)
                if (rate < 1 && steps < budget && std::log(room / apart) / std::log(rate) * tube->period > steps - n)
                    return ORBITS_UNKNOWN;
                if (!(rate < 1) && lastApart != INFINITY)
                    return ORBITS_UNKNOWN;
                lastApart = apart;
            }
            phase = phase + 1 == tube->period ? 0 : phase + 1;
        } else if (guesses == 4 && budget / 2 > n) {
            // No cycle, and too far from the end of the budget.
            return ORBITS_UNKNOWN;
        } else if (n == nextGuess) {
            guesses++;
            guessLap *= 4;
            nextGuess += guessLap;
            const int found = proveTube(dc, b.x, b.y, k, tube);
            if (found == TUBE_TOO_WIDE)
                return ORBITS_CUT;
            if (found == TUBE_PROVED) {
                // The ball of the same index whose centre is nearest (a
                // tube holds a ball of every index of R's cycle).
                double nearest = INFINITY;
                phase = tube->period;
                for (uint32_t j = 0; j < tube->period; j++) {
                    const double apart = std::fabs(b.x - tube->x[j]) + std::fabs(b.y - tube->y[j]);
                    if (tube->index[j] == k && apart < nearest)
                        nearest = apart, phase = j;
                }
                if (phase == tube->period)
                    return ORBITS_UNKNOWN;
                lap = phase;
                if (within(b, Ball{tube->x[phase], tube->y[phase], tube->r[phase]}))
                    return ORBITS_INSIDE;
                phase = phase + 1 == tube->period ? 0 : phase + 1;
            }
        }
        b = step(b, k, a, dc);
        k = next(k);
    }
    // z_0 .. z_(N - 1) all tested inside: the count is 0 at this budget.
    return steps == budget && wellInside(b, k, size(b, k)) ? ORBITS_INSIDE : ORBITS_UNKNOWN;
}

struct Squares {
    const Orbit &orbit;
    const DeepView &view;
    double offRe, offIm, offLoss;
    unsigned char *inside;

    // A ball holding the exact dc of every pixel of columns i0 .. i1 - 1
    // and rows j0 .. j1 - 1. The grid's offsets are exact doubles; the
    // sums with the view's offset from C, the centre and the half-sides
    // each round by at most 2^-53 of the larger ends' magnitudes, and the
    // offset itself is off by offLoss.
    Ball square(int i0, int i1, int j0, int j1) const
    {
        const double s = view.spacing;
        const double x0 = columnOffset(i0, view.width, s), x1 = columnOffset(i1 - 1, view.width, s);
        const double y0 = rowOffset(j0, view.height, s), y1 = rowOffset(j1 - 1, view.height, s);
        const double reLow = offRe + std::min(x0, x1), reHigh = offRe + std::max(x0, x1);
        const double imLow = offIm + std::min(y0, y1), imHigh = offIm + std::max(y0, y1);
        const double cr = 0.5 * (reLow + reHigh), ci = 0.5 * (imLow + imHigh);
        const double hr = std::max(reHigh - cr, cr - reLow), hi = std::max(imHigh - ci, ci - imLow);
        const double ends = (std::fabs(reLow) + std::fabs(reHigh)) + (std::fabs(imLow) + std::fabs(imHigh));
        return Ball{cr, ci, ((modulusUp(hr, hi) + ends * 0x1p-51) + offLoss) * UP + TINY};
    }

    // The square of side `side` from column i and row j, clipped to the
    // frame; cut in four when it cannot be proved whole, each part a task
    // of its own that starts from what this square found (so that the
    // parts of a costly square spread over the team, and what is proved
    // does not depend on which thread took what).
    void prove(int i, int j, int side, const Tube &from) const
    {
        const int i1 = std::min(i + side, view.width), j1 = std::min(j + side, view.height);
        if (i >= i1 || j >= j1)
            return;
        // A square whose centre escapes cannot be proved, nor can smaller
        // ones about it: it is not followed.
        const Ball dc = square(i, i1, j, j1);
        if (!orbit.stays(dc.x, dc.y, view.budget))
            return;
        Tube tube;
        tube.laps = from.laps, tube.at = from.at, tube.cycleX = from.cycleX, tube.cycleY = from.cycleY;
        tube.proved = from.proved;
        const int verdict = orbit.followOrbits(dc, view.budget, &tube);
        if (verdict == ORBITS_INSIDE) {
            for (int row = j; row < j1; row++)
                std::memset(inside + static_cast<size_t>(row) * view.width + i, 1, static_cast<size_t>(i1 - i));
            return;
        }
        if (verdict != ORBITS_CUT || side <= DEEP_LEAST_SIDE)
            return;
        const int half = side / 2;
        for (int part = 0; part < 4; part++) {
            const int pi = i + (part & 1) * half, pj = j + (part >> 1) * half;
#pragma omp task default(none) firstprivate(pi, pj, half) shared(tube)
            tryToProve(pi, pj, half, tube);
        }
#pragma omp taskwait
    }

    // prove(), where a tube too long for memory leaves the square to the
    // lanes.
    void tryToProve(int i, int j, int side, const Tube &from) const
    {
        try {
            prove(i, j, side, from);
        } catch (const std::bad_alloc &) {
        }
    }

    // Whether proving is worth its cost: following a ball costs about as
    // much as iterating a few pixels to the end, and pays only where
    // squares of pixels stay inside. A sparse sample of the frame's pixels
    // must find a quarter of them staying (Orbit::stays).
    bool worthIt() const
    {
        constexpr int ACROSS = 12, DOWN = 7;
        int stay = 0;
        for (int a = 0; a < ACROSS; a++)
            for (int d = 0; d < DOWN; d++) {
                const int i = (2 * a + 1) * view.width / (2 * ACROSS), j = (2 * d + 1) * view.height / (2 * DOWN);
                stay += orbit.stays(offRe + columnOffset(i, view.width, view.spacing),
                                    offIm + rowOffset(j, view.height, view.spacing), view.budget);
            }
        return 4 * stay >= ACROSS * DOWN;
    }
};

} // namespace

DeepBall deepInteriorStep(const DeepBall &d, double zr, double zi, double e, const DeepBall &dc, double rho)
{
    return stepBall(d, Coefficient{zr, zi, e}, modulusUp(zr + d.x, zi + d.y), dc, rho);
}

bool deepInteriorApplies(const DeepReference &ref, const DeepView &view)
{
    return ref.exactLoopLength() != 0 && view.spacingScale == 0 && view.spacing >= DEEP_MIN_SPACING;
}

uint64_t proveDeepInside(const DeepReference &ref, const DeepView &view, double offRe, double offIm,
                         unsigned char *inside, const FrameRows *part)
{
    const size_t pixels = static_cast<size_t>(view.width) * view.height;
    std::memset(inside, 0, pixels);
    Orbit orbit;
    if (!deepInteriorApplies(ref, view) || view.budget < 2 || !buildOrbit(ref, view, &orbit))
        return 0;
    const double offLoss = (std::fabs(offRe) + std::fabs(offIm)) * 0x1p-52 + 0x1p-1072;
    const Squares squares{orbit, view, offRe, offIm, offLoss, inside};
    // The deep values reach the subnormal range, which the bounds allow
    // for only where it is kept.
    GradualUnderflow mode;
    if (!squares.worthIt())
        return 0;
    const int across = (view.width + DEEP_SQUARE_SIDE - 1) / DEEP_SQUARE_SIDE;
    const int down = (view.height + DEEP_SQUARE_SIDE - 1) / DEEP_SQUARE_SIDE;
#pragma omp parallel
    {
        GradualUnderflow threadMode;
        const Tube none;
#pragma omp for schedule(dynamic, 1)
        for (int k = 0; k < across * down; k++) {
            // (A frame taken up again has its rows above `first` drawn.)
            if (part != nullptr &&
                (part->stopped() || part->abandoned() || (k / across + 1) * DEEP_SQUARE_SIDE <= part->first))
                continue;
            squares.tryToProve(k % across * DEEP_SQUARE_SIDE, k / across * DEEP_SQUARE_SIDE, DEEP_SQUARE_SIDE, none);
        }
    }
    uint64_t proved = 0;
    for (size_t p = 0; p < pixels; p++)
        proved += inside[p];
    return proved;
}

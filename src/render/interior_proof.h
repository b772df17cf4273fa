// Pixels proved inside the set, so that they need not run the whole budget.
//
// A pixel may be ended as inside (count 0, what the whole budget gives)
// only when it is proved that none of its later iterates escapes, at any
// budget. The proof here is about an attracting cycle and a chain of
// discs about it, checked with arithmetic whose rounding is bounded:
//
//  1. Find the cycle (not rigorous, only a guess): the period p is the
//     first return of the orbit near where it was; Newton's method on
//     f^p(w) = w, f(z) = z^2 + c, gives a point w of the cycle and its
//     multiplier, which must be below 1 in magnitude.
//  2. Prove a tube about it (rigorous): a disc B_0 about the cycle's
//     point after its point nearest 0 (where a disc can be largest), and
//     B_1 .. B_p its images, each found by ball arithmetic. The discs move
//     with c: for c = c0 + d in the disc |d| <= rc, B(m, a, r) is the disc
//     about m + a d of radius r, and its image under z^2 + c lies within
//     B(m^2 + c0, 2 m a + 1, |a|^2 rc^2 + 2(|m| + |a| rc) r + r^2), since
//     (m + a d + e)^2 + c0 + d = m^2 + c0 + (2 m a + 1) d + (a d)^2
//     + 2(m + a d) e + e^2. So a disc follows how the cycle's point moves
//     with c to first order (B_0's slope a is that motion, dw/dc, guessed;
//     any slope is sound), and a whole square of pixels can share a tube
//     and a disc of z whose radius grows with rc^2, not rc. The
//     centre m^2 + c0 and the slope are computed in double; the bound adds what that
//     computation can have lost (each rounding at most 2^-53 of its
//     result, the slope's times rc, any underflow at most 2^-1022), and what the lanes' own
//     arithmetic (float or double, the loop step of render/step.h) can
//     lose beside the exact map on any point of the disc, so the tube
//     holds the lanes' computed orbits as well as the exact ones. Every
//     radius is rounded up. If B_p lies within B_0 for every c of the
//     disc (|m_p - m_0| + |a_p - a_0| rc + r_p <= r_0), every orbit that
//     enters any B_k stays in the tube for ever: an exact orbit, and an
//     orbit computed in the lanes' arithmetic (whose every step lies
//     within the bound of the exact step). And if every disc lies within
//     |z| < 2 (with room for the lanes' rounding of |z|^2), no iterate in
//     the tube escapes, exactly or as the lanes test it.
//  3. The pixels: the orbits of a whole disc of c (a square of pixels, or
//     one) are followed from z_0 = 0 (centre 0, slope 0, radius 0) as one
//     moving disc of z each step, by the same ball arithmetic, so that the
//     disc holds z_n of every c in it,
//     exact and as the lanes compute it. If every such disc lies well
//     inside |z| < 2 until one of them lies within a disc of a tube
//     proved for the same disc of c, no iterate of any of those pixels
//     ever escapes: their count is 0 for every budget, in exact
//     arithmetic and in the lanes', so the lanes draw what running the
//     whole budget draws. (If the discs stay well inside up to z_(N - 1),
//     the count is 0 at that budget N too.)
//
// No tolerance decides: step 1 can only make the proof fail, never let it
// pass. Proving the orbit of the pixel's own c from 0, rather than taking
// the lanes' iterate on trust, is what makes the proof hold for the exact
// orbit as well as for the lanes'.
#pragma once

#include <cstdint>

// The unit roundoff of the lanes' arithmetic that a tube covers.
constexpr double FLOAT_LANES_UNIT = 0x1p-24;
constexpr double DOUBLE_LANES_UNIT = 0x1p-53;

// The longest cycle looked for.
constexpr uint32_t INTERIOR_MOST_PERIOD = 1024;
// The most steps the orbits of a disc of c are followed before giving up,
// so that a proof costs a bounded time whatever the budget.
constexpr uint32_t INTERIOR_MOST_STEPS = 20000;

// A proved tube: its period, the disc of c it holds for and its discs.
// For c = (cr, ci) + d, |d| <= cRadius, disc k is the disc about
// (x[k], y[k]) + (ax[k], ay[k]) d (complex product) of radius r[k]: its
// centre moves with c as the cycle's point does, to first order.
struct InteriorTube {
    uint32_t period = 0; // 0: none
    double cr = 0, ci = 0, cRadius = 0;
    double x[INTERIOR_MOST_PERIOD], y[INTERIOR_MOST_PERIOD], ax[INTERIOR_MOST_PERIOD], ay[INTERIOR_MOST_PERIOD],
        r[INTERIOR_MOST_PERIOD];
};

// Tries to prove a tube about the cycle that the orbit of z = (x, y) is
// drawn to, under z^2 + c for every c within cRadius of (cr, ci), in lanes
// of unit roundoff `unit`; the period is `period`, or looked for up to
// `mostPeriod` when 0. TUBE_PROVED with *tube set when it is proved;
// otherwise nothing is said, but TUBE_TOO_WIDE tells that a cycle was
// found and a smaller disc of c may do.
constexpr int TUBE_NONE = 0;
constexpr int TUBE_PROVED = 1;
constexpr int TUBE_TOO_WIDE = 2;
int proveTube(double cr, double ci, double cRadius, double x, double y, uint32_t period, uint32_t mostPeriod,
              double unit, InteriorTube *tube);

// Follows the orbits of every c within cRadius of (cr, ci) from z_0 = 0
// together, as one disc of z for each n, exact and in the lanes'
// arithmetic. ORBITS_INSIDE when it is proved that none of z_0 .. z_(N - 1)
// escapes for any of those c, so that the count is 0 at budget N (once a
// tube holds the disc, they never escape at all); ORBITS_CUT when a smaller
// disc of c may be proved; ORBITS_UNKNOWN when it is not worth trying
// (the orbits come near their cycle too slowly to be proved within the
// budget, or INTERIOR_MOST_STEPS). `tube` is room to work in.
constexpr int ORBITS_INSIDE = 0;
constexpr int ORBITS_CUT = 1;
constexpr int ORBITS_UNKNOWN = 2;
int followOrbits(double cr, double ci, double cRadius, uint32_t budget, double unit, InteriorTube *tube);

// The guess at a cycle's length from an orbit's returns: apart[k], k = 1
// .. most, is how far the orbit is after k steps (or laps) from where it
// was. The first k that comes back within twice the nearest return's
// distance, or 0 when no return is much nearer than the size of an orbit
// (2^-6). Not rigorous: a guess only, which can make a proof fail but never
// pass.
uint32_t firstNearReturn(const double *apart, uint32_t most);

// A disc of c that holds every point with real part in [reLow, reHigh]
// and imaginary part in [imLow, imHigh].
void discOfPoints(double reLow, double reHigh, double imLow, double imHigh, double *cr, double *ci, double *radius);

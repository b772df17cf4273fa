// Pixels of a deep frame proved inside the set before the lanes run, so
// that they need not iterate to the budget.
//
// A pixel is ended as inside (count 0) only when it is proved that its
// exact orbit, and the direct MPFR render's (deep/direct.h), never
// escapes. Balls of z about the orbit as the frame keeps it, in doubles,
// are useless this deep: Z_n, the double nearest the reference's point
// R_n, is off by up to 2^-53 |Z_n|, far more than the view is wide. So the
// balls are of d = z - R_n, the difference from the reference orbit in
// MPFR itself, which is what a double holds to its last bits here:
//
//  - The step. The exact orbit of a pixel whose point is C + dc (C the
//    reference's point) obeys d_(n+1) = 2 R_n d_n + d_n^2 + dc - rho_n,
//    where rho_n = R_(n+1) - (R_n^2 + C) is what the reference's own MPFR
//    step rounded off: a few units of its precision p, since |R_n| < 2
//    (at most 32 2^-p, and as much again for the direct render's step on
//    z and for its rounding of c). With Z_n = R_n - e_n in the coefficient
//    the error is only relative to d: if d lies in the ball B(m, r) and dc
//    in B(g, s), d_(n+1) lies in
//        B((2 Z_n + m) m + g,
//          2 |Z_n + m| r + r^2 + 2 |e_n| (|m| + r) + s + |rho_n| + loss)
//    where loss bounds the roundings of the centre computed in double and
//    every radius is rounded up. |e_n| <= 2^-53 (|Re Z_n| + |Im Z_n|) plus
//    the least subnormal: Z_n is R_n rounded to nearest.
//  - The tube. Where the reference's orbit has closed in MPFR on an
//    attracting cycle (R_(A+Q) = R_A as kept, DeepReference::exactLoopFrom),
//    it is periodic from A, and so are the steps above: the map from d_n
//    to d_(n+Q) is the same every lap. A chain of balls D_0 .. D_T over
//    T = kQ steps from a phase of that cycle, each holding the step's
//    image of the one before for every dc of the square, with D_T within
//    D_0, holds every later iterate of any orbit that enters it; if every
//    ball lies well inside |R + d| < 2 (|Z + m| + |e| + r, with room for
//    the direct render's rounding of |z|^2), no such orbit escapes. The
//    cycle the chain is built about is found by Newton's method in
//    double (a guess, which can only make the proof fail).
//  - The pixels. A square of pixels is one ball of dc about its centre,
//    its radius reaching every pixel's exact dc: the offsets of the grid
//    (deepPixelOffsets) are exact doubles, and the view's offset from C,
//    rounded to a double, is off by at most 2^-52 of itself. Their orbits
//    are followed from d_0 = 0 at n = 0, along the reference with no
//    restarts (it never escapes), as one ball, until that ball lies within
//    the tube's ball of the same phase, every ball on the way well inside
//    |z| < 2. Then no iterate of any pixel of the square escapes: its
//    count is 0 at every budget. (If the balls stay well inside up to
//    z_(N - 1), the count is 0 at that budget N too.) A square not proved
//    whole is cut in four, down to the least side.
//
// No tolerance decides, nor anything about the double lanes: the mask
// only says what the direct render would count, and the lanes leave
// those pixels as 0.
#pragma once

#include "deep/deep.h"

#include <cstdint>

struct FrameRows;

// The squares' side in pixels, and the least they are cut down to.
constexpr int DEEP_SQUARE_SIDE = 32;
constexpr int DEEP_LEAST_SIDE = 8;
// The most steps a square's orbits are followed before giving up, so
// that a proof costs a bounded time whatever the budget.
constexpr uint32_t DEEP_INTERIOR_MOST_STEPS = 20000;
// The longest tube tried, in periods of the reference's cycle.
constexpr uint32_t DEEP_INTERIOR_MOST_LAPS = 8;

// A ball of complex numbers: centre (x, y), radius r.
struct DeepBall {
    double x, y, r;
};

// The proof's step, the one a square's ball takes from the reference's
// point Z_n = (zr, zi): a ball that holds 2 R d + d^2 + dc + q for every d
// in the ball d, dc in the ball dc, R within e of Z_n and |q| <= rho.
DeepBall deepInteriorStep(const DeepBall &d, double zr, double zi, double e, const DeepBall &dc, double rho);

// Whether the proof can be tried for the view from this reference: the
// reference closed in MPFR on an attracting cycle, and the view's
// spacing is a double's (deeper views are left to the lanes).
bool deepInteriorApplies(const DeepReference &ref, const DeepView &view);

// inside gets W x H flags, row by row: 1 for a pixel whose count is proved
// 0 at the view's budget (at every budget, for most), 0 for the others.
// offRe and offIm are the view's centre minus the reference's point,
// rounded to double (DeepReference::offset). Returns the number of pixels
// proved. Runs on the OpenMP team; once `part` (when given) is stopped or
// given up, no further square is begun. The answer depends on the view,
// the reference and the budget alone, not on the threads.
uint64_t proveDeepInside(const DeepReference &ref, const DeepView &view, double offRe, double offIm,
                         unsigned char *inside, const FrameRows *part = nullptr);

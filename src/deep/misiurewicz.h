// Misiurewicz points to any precision, for views deeper than any stored
// digits reach: c whose orbit, from its k-th iterate on, is a cycle of
// period p (pre-period k >= 2, p >= 1), such as i (k = 2, p = 2; its orbit
// 0, i, -1 + i, -i, -1 + i, ...). Such a point has detail at every depth,
// and so stands for views of any width.
//
// It is found by Newton's method from a point near it, on
//     g(c) = z_(k-1+p) + z_(k-1) = 0,
// the condition that z_(k-1) and z_(k-1+p) are the two square roots of
// z_k - c with opposite signs: z_(k+p) = z_k, while z_(k-1+p) != z_(k-1)
// keeps out the points of a lower pre-period. The precision doubles from
// step to step, as Newton's method doubles the digits it has right, and
// the last steps are taken at the full precision. The same arguments give
// the same digits on every machine.
#pragma once

#include <mpfr.h>

struct MisiurewiczPoint {
    double re, im; // near the point: Newton's method starts here
    int prePeriod, period;
};

// Sets (re, im), at their own precision, to the Misiurewicz point near
// `near`. False if Newton's method did not settle within a few hundredths
// of a unit of the starting point (it went off to another point).
bool findMisiurewicz(const MisiurewiczPoint &near, mpfr_ptr re, mpfr_ptr im);

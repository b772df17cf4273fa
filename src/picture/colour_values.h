// The continuous colour value of every pixel of a view, from the same
// orbit as its count: the engines hand out the iterate past the escape,
// and a few more iterations in double at a larger radius give
//   value = m + 1 - log2(log2 |z_m|),
// m = n + 5, four iterations after z_(n+1), or the first index beyond with
// |z_m| >= RADIUS
// (count 0 stays inside; value 0). Counts are exactly those of
// drawCounts (explore/frame.h); the extra iterations are not counts.
#pragma once

#include "view/view.h"

#include <cstdint>

// The radius the value is taken at, and the most extra iterations spent
// reaching it.
constexpr double VALUE_RADIUS = 256.0;
constexpr int MOST_EXTRA_ITERATIONS = 64;

// How far a deep view's values may be from those of the direct MPFR
// render of the same pixels, where the counts agree: every pixel, and 99 %
// of them (the tests hold them to it; docs/explore.md gives the
// measurements). Orbits of thousands of iterations beside a minibrot
// carry the perturbation's rounding furthest.
constexpr double DEEP_VALUE_BOUND = 0.25;
constexpr double DEEP_VALUE_MOST_BOUND = 1e-4;

// The value of an escaping pixel of point c whose count is n, from its
// iterate z_(n+1) = x + y i (each lane type's own, widened to double).
double colourValue(uint32_t count, double x, double y, double cre, double cim);

// The values of a frame drawn by `engine` with drawCounts, from the
// iterates it gave in escape (W x H pairs).
void valuesFromEscapes(const ExploreView &view, int W, int H, int engine, const uint32_t *counts,
                       const double *escape, double *values);

// Fills counts and values (W x H, row by row) for the view at budget N, on
// the kernel and the team of the moment, with the engine engineFor
// chooses; returns it (ENGINE_NONE: nothing drawn).
int drawColourValues(const ExploreView &view, int W, int H, uint32_t budget, int kernel, uint32_t *counts,
                     double *values);

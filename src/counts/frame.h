// An explore frame: which engine draws a view, and the escape counts of
// its pixel grid (see view/view.h).
//
// The count of a pixel at budget N is the index n of the first iterate
// z_n of z_0 = 0, z_(k+1) = z_k^2 + c with |z_n|^2 >= 4, for 1 <= n <= N - 1,
// and 0 if there is none; the lanes iterate with the loop step of
// render/step.h, the pixel's point rounded once to their precision.
#pragma once

#include "view/view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameRows;

// The engines, from the shallowest views to the deepest.
constexpr int ENGINE_FLOAT = 0;  // four or eight float lanes a vector
constexpr int ENGINE_DOUBLE = 1; // two or four double lanes
constexpr int ENGINE_DEEP = 2;   // beyond double precision
constexpr int ENGINE_NONE = 3;   // deeper than any engine here draws

// The budgets up to which the float and the double lanes keep the counts
// of a direct high-precision render (on 99.9 % of pixels and more, beside
// the boundary of the set, measured in docs/explore.md): the rounding of
// each iteration, amplified along the orbits near the boundary, changes
// more and more counts as the budget grows, whatever the depth.
constexpr uint32_t FLOAT_LANES_BUDGET = 64;
constexpr uint32_t DOUBLE_LANES_BUDGET = 256;

// Which engine draws the view in a W x H window at budget N: float lanes
// while the pixel spacing is at least 2^-20 of the largest coordinate of
// the view (8 to 16 steps of a float across a pixel) and N is at most
// FLOAT_LANES_BUDGET; double lanes while it is at least 2^-48 of it (16
// to 32 steps of a double) and N is at most DOUBLE_LANES_BUDGET, or more
// than the deep engine holds; and the deep engine otherwise, down to
// DEEP_MIN_SPACING (deep/deep.h), whose perturbation from an orbit kept in
// MPFR loses far fewer counts. Float and double lanes also stop before
// their numbers come near the subnormal range.
int engineFor(const ExploreView &view, int W, int H, uint32_t budget);

// "float", "double", "deep", "none".
const char *engineName(int engine);

// Budgets a frame can have.
constexpr uint32_t MOST_BUDGET = 100000000;

// The real parts of the grid's columns and the imaginary parts of its rows,
// each the exact point rounded once to T (float or double).
void gridColumns(const ExploreView &view, int W, std::vector<float> *re);
void gridColumns(const ExploreView &view, int W, std::vector<double> *re);
void gridRows(const ExploreView &view, int W, int H, std::vector<float> *im);
void gridRows(const ExploreView &view, int W, int H, std::vector<double> *im);

// Fills counts (W x H, row by row) for the view at budget N with the
// engine engineFor chooses, on the kernel (render/kernel_choice.h; one this
// processor can run) and the team of the moment. Returns that engine; with
// ENGINE_NONE nothing is drawn. With `rows`, the frame is drawn in parts
// (render/frame_rows.h): a row at a time on the deep engine, four rows at
// a time on the lanes.
int drawCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
               FrameRows *rows = nullptr);

// The same with the engine given: one that engineFor gives the view at
// budget 1 or a deeper one (the tests hold the lanes to their model at any
// budget this way).
void drawWith(int engine, const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
              FrameRows *rows = nullptr);

// The palette slot of a count: 0 stays 0, 1 .. 255 are their own slots,
// and larger counts go round 1 .. 255 again.
inline unsigned char paletteSlot(uint32_t count)
{
    return static_cast<unsigned char>(count == 0 ? 0 : 1 + (count - 1) % 255);
}

// The slots of `pixels` counts.
void countsToSlots(const uint32_t *counts, size_t pixels, unsigned char *slots);

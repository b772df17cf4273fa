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

// The lanes draw a view in explore mode where their frame, drawn again
// (below), keeps the direct render's counts, and costs less than the deep
// engine's: float lanes while the pixel spacing is at least
// 2^FLOAT_LANES_SPACING of the view's largest coordinate and the budget
// at most FLOAT_LANES_BUDGET; double lanes while it is at least
// 2^doubleLanesSpacing(budget) of it, or the budget is more than the deep
// engine holds. The longer the orbits, the more of them the lanes'
// rounding changes, and the more pixels must be counted afresh: the
// narrowest spacing the double lanes take falls from 2^-38 of the
// coordinates at budgets up to 1000 to 2^-26 at 100 000; past that
// budget the deep engine draws (doubleLanesSpacing is then 1: no spacing).
// docs/accuracy.md has the measurements the limits come from.
constexpr int FLOAT_LANES_SPACING = -12;
constexpr uint32_t FLOAT_LANES_BUDGET = 64;
int doubleLanesSpacing(uint32_t budget);
// Whether the lanes of `engine` (ENGINE_FLOAT or ENGINE_DOUBLE) hold the
// view's grid at all: a pixel spacing of at least 2^-20 (float) or 2^-48
// (double) of the largest coordinate, 8 steps of their precision or more
// across a pixel, and their numbers far from the subnormal range.
bool lanesHoldGrid(int engine, const ExploreView &view, int W, int H);
int engineFor(const ExploreView &view, int W, int H, uint32_t budget);

// Lanes frames are drawn three times, the second and third time from
// points one step of the lanes' precision up and down, and the pixels where
// the frames differ are counted afresh in double-double arithmetic: in
// float or double any engine loses the counts of a few pixels in a
// thousand to the rounding of their orbits (those near the boundary of
// the set for long), and the frames tell which. The second and third
// frames skip the pixels proved inside and those whose eight neighbours
// share their count (docs/accuracy.md). The double lanes draw a
// frame once at budgets up to DOUBLE_ONCE_BUDGET, where they lost none
// (at 256 they lose up to 0.26 % of a small frame beside the start view),
// and past LANES_CHECK_BUDGET, where only budgets the deep engine cannot
// hold come to them.
constexpr uint32_t DOUBLE_ONCE_BUDGET = 64;
constexpr uint32_t LANES_CHECK_BUDGET = 100000;
inline bool lanesChecked(int engine, uint32_t budget)
{
    return engine == ENGINE_FLOAT || (budget > DOUBLE_ONCE_BUDGET && budget <= LANES_CHECK_BUDGET);
}

// The count of pixel (i, j) at budget N, its point (the exact sum of the
// grid) iterated in double-double arithmetic (counts/double_double.h);
// *x and *y get z_n when it escapes. How the frames drawn again count the
// pixels where they differ.
uint32_t doubleDoubleCount(const ExploreView &view, int W, int H, int i, int j, uint32_t budget, double *x,
                           double *y);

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
// engine engineFor chooses (lanes frames drawn again where lanesChecked), on the kernel (render/kernel_choice.h; one this
// processor can run) and the team of the moment. Returns that engine; with
// ENGINE_NONE nothing is drawn. With `rows`, the frame is drawn in parts
// (render/frame_rows.h): a row at a time on the deep engine, four rows at
// a time on the lanes.
// When escape is not null it gets W x H pairs (x, y): for each pixel that
// escapes, an iterate of its orbit, in double, for its colour value: in
// float and double lanes z_(n+1), the one after the escaping z_n; in the
// deep engine z_n itself (Z_m + d). Other pixels' pairs are left as they
// were.
int drawCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
               FrameRows *rows = nullptr, double *escape = nullptr);

// The same with the engine given: the deep engine where it draws the
// view, lanes where they hold its grid (lanesHoldGrid); lanes drawn once unless `checked` (the tests
// hold the lanes to their model at any budget this way).
void drawWith(int engine, const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
              FrameRows *rows = nullptr, double *escape = nullptr, bool checked = false);

// The palette slot of a count: 0 stays 0, 1 .. 255 are their own slots,
// and larger counts go round 1 .. 255 again.
inline unsigned char paletteSlot(uint32_t count)
{
    return static_cast<unsigned char>(count == 0 ? 0 : 1 + (count - 1) % 255);
}

// The slots of `pixels` counts.
void countsToSlots(const uint32_t *counts, size_t pixels, unsigned char *slots);

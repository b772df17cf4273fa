// The pixels of a frame of the float or double lanes that are proved
// inside the set before the lanes run (render/interior_proof.h), so that
// the lanes need not iterate them at all.
//
// The frame is cut into squares of SQUARE_SIDE pixels; each square's
// points (the lanes' own, rounded to float or double, widened by a step of
// that precision on every side so that the exact points of the grid and
// the points the frames drawn again use are held too) are held in one
// disc of c, and their orbits followed together. A square that is not proved
// whole is cut in four, down to squares of LEAST_SIDE pixels. The answer
// depends on the grid and the budget alone, not on the threads.
#pragma once

#include <cstdint>

struct FrameRows;

constexpr int SQUARE_SIDE = 32;
constexpr int LEAST_SIDE = 16;

// inside gets W x H flags, row by row: 1 for a pixel whose count is proved
// 0 at budget N (at every budget, for most), 0 for the others. re and im
// are the grid's columns and rows in the lanes' precision. Returns whether
// any pixel was proved. Once the frame `part` (when given) is stopped or
// given up, no further square is begun: the pixels not proved are only
// left to the lanes.
bool proveInsidePixels(const float *re, const float *im, int W, int H, uint32_t budget, unsigned char *inside,
                       const FrameRows *part = nullptr);
bool proveInsidePixels(const double *re, const double *im, int W, int H, uint32_t budget, unsigned char *inside,
                       const FrameRows *part = nullptr);

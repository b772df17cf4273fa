// A plain scalar model of explore mode's frames, pixel by pixel: the
// grid's point of each pixel, added to the centre in MPFR with room for
// every bit and rounded once, then iterated alone in the lanes' order of
// operations. The tests hold the explore kernels to it bit for bit.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <vector>

// The count of one point at budget N: the first n in 1 .. N - 1 with
// |z_n|^2 >= 4, else 0.
uint32_t modelExploreCount(float re, float im, uint32_t budget);
uint32_t modelExploreCount(double re, double im, uint32_t budget);

// The orbit a colour value is taken from: the count of one point at budget
// N and the iterate after the escaping one, z_(n+1), in the lanes'
// precision (widened); x and y are left for a point that does not escape.
uint32_t modelExploreEscape(float re, float im, uint32_t budget, double *x, double *y);
uint32_t modelExploreEscape(double re, double im, uint32_t budget, double *x, double *y);

// The W x H grid of those, row by row, with the points (re, im) of each
// pixel widened to double, as modelExploreFrame draws its counts.
struct ModelEscape {
    uint32_t count;
    double x, y, re, im;
};
std::vector<ModelEscape> modelExploreEscapes(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                             uint32_t budget, bool doubleLanes);

// The W x H grid of counts, row by row, of the centre (re, im) and width,
// in float lanes (doubleLanes false) or double lanes.
std::vector<uint32_t> modelExploreFrame(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                        uint32_t budget, bool doubleLanes);

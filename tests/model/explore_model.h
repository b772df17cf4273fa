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

// The W x H grid of counts, row by row, of the centre (re, im) and width,
// in float lanes (doubleLanes false) or double lanes.
std::vector<uint32_t> modelExploreFrame(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                        uint32_t budget, bool doubleLanes);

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

// The colour value of one point at budget N, with its count: past the
// escaping iterate z_n one more step in the lanes' precision, then steps
// in double until |z_m| >= 256 (at most 64 of them), and
// m + 1 - log2(log2 |z_m|); 0 for a point that does not escape.
double modelExploreValue(float re, float im, uint32_t budget, uint32_t *count);
double modelExploreValue(double re, double im, uint32_t budget, uint32_t *count);

// The same from an escaping iterate z_n given in double, for the deep
// engine and the direct render: the step past it is taken in double.
double modelValueFromEscape(uint32_t count, double x, double y, double re, double im);

// The W x H grid of colour values (and counts) of a view, as
// modelExploreFrame draws its counts.
std::vector<double> modelExploreValues(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H, uint32_t budget,
                                       bool doubleLanes, std::vector<uint32_t> *counts);

// The W x H grid of counts, row by row, of the centre (re, im) and width,
// in float lanes (doubleLanes false) or double lanes.
std::vector<uint32_t> modelExploreFrame(mpfr_srcptr re, mpfr_srcptr im, double width, int W, int H,
                                        uint32_t budget, bool doubleLanes);

// The direct renderer: a pixel of a deep view iterated from its own point
// in MPFR, one pixel at a time, at the spacing's precision plus a margin.
// Slow, and independent of the engine's reference orbit, perturbation and
// skip steps: the tests and mandel-bench --check hold deep frames to it.
#pragma once

#include "deep/deep.h"

// The count of pixel (i, j) of the view (the grid of deep/deep.h); when x
// and y are given, the escaping iterate z_n rounded to double (left as
// they are for a pixel that does not escape).
uint32_t deepDirectCount(const DeepView &view, int i, int j, double *x = nullptr, double *y = nullptr);

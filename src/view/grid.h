// The pixel grid every engine draws on, and the one place its formula is
// written: the float and double lanes, the deep engine, its direct check,
// the viewer's zoom and pan about the pointer all take their offsets here.
//
// A W x H frame of spacing s about a centre (re, im): pixel (i, j), column
// i from the left and row j from the top, is the point
//   (re + (i - 0.5 W) s,  im + (0.5 H - j) s)
// with the two offsets computed in double and added to the centre exactly.
// Square pixels: the height on the imaginary axis is H s. A position
// between pixels (the pointer's) has its offset by the same formula.
// Below the range of a double s and the offsets are Wide numbers, rounded
// to 53 bits with an exponent of their own by the same formula: the same
// grid wherever doubles hold them.
#pragma once

#include "shared/wide.h"

// s for a view `width` wide on the real axis in a W-pixel-wide window.
inline double pixelSpacing(double width, int W)
{
    return width / W;
}

inline double columnOffset(double i, int W, double s)
{
    return (i - 0.5 * W) * s;
}

inline double rowOffset(double j, int H, double s)
{
    return (0.5 * H - j) * s;
}

inline Wide columnOffset(double i, int W, const Wide &s)
{
    return Wide(i - 0.5 * W) * s;
}

inline Wide rowOffset(double j, int H, const Wide &s)
{
    return Wide(0.5 * H - j) * s;
}

// Explore mode's view: where the window looks, and how wide it is.
//
// The centre is a pair of decimal texts, as given after --at or as the
// viewer last settled them, together with their values in MPFR. The
// values follow from the texts and the width alone (settleCentre), at a
// precision that covers every digit given and 64 bits below the width's
// own scale, so that the offsets of any window up to 65536 pixels wide
// add to the centre to far below a pixel, and so that the viewer and
// `mandel-bench --at` hold the same numbers for the same line.
//
// The pixel grid of a W x H window is that of view/grid.h, about the
// centre, with s = pixelSpacing(width, W). The width is a double down to
// LEAST_DOUBLE_WIDTH; below, a double's mantissa with an exponent of its
// own (shared/wide.h), down to the deep engine's deepest view, and s is
// viewSpacing: width / W rounded to 53 bits with an exponent of its own.
#pragma once

#include "shared/wide.h"
#include "view/grid.h"
#include "view/real.h"

#include <cstdint>
#include <string>

struct ExploreView {
    std::string reText = "0", imText = "0";
    // The width is width 2^widthScale, the scale 0 wherever the width is
    // at least LEAST_DOUBLE_WIDTH (setViewWidth makes it so).
    double width = 1;
    Real re, im;
    int64_t widthScale = 0;
};

constexpr double LEAST_DOUBLE_WIDTH = 0x1p-1000;

Wide viewWidth(const ExploreView &view);
void setViewWidth(ExploreView *view, const Wide &width);
// The grid's spacing s: the width / W rounded to 53 bits.
Wide viewSpacing(const ExploreView &view, int W);
// The window explore mode opens when given no size.
constexpr int START_WIDTH = 480, START_HEIGHT = 360;

// What a view may be: a centre within MOST_COORDINATE of 0 on each axis,
// given with at most MOST_DIGITS significant digits (enough for a centre of
// the deepest view, 1e-10000 wide), and a width above 0
// and at most MOST_WIDTH.
constexpr double MOST_COORDINATE = 1e6;
constexpr double MOST_WIDTH = 1e6;
constexpr int MOST_DIGITS = 12000;

// The precision of a centre given with `digits` significant digits, for a
// view of this width: a multiple of 64 bits.
mpfr_prec_t centrePrecision(int digits, double width);
mpfr_prec_t centrePrecision(int digits, const Wide &width);

// Sets the view from the three texts of --at. Returns false and says why
// in *problem when one of them is not a number the view can have.
bool parseView(const char *re, const char *im, const char *width, ExploreView *view, std::string *problem);

// The whole set in a W x H window: centre -0.75, wide enough for 3.2 units
// across and 2.4 up.
ExploreView startView(int W, int H);

// Works the centre's values out again from its texts and the width.
void settleCentre(ExploreView *view);

// The exact sum centre + offset, in an MPFR number given the precision it
// needs.
void exactSum(mpfr_ptr sum, mpfr_srcptr centre, double offset);
void exactSum(mpfr_ptr sum, mpfr_srcptr centre, const Wide &offset);

// Moves the view so that the point now at the window position (x, y)
// stays there while the width is divided by factor. The new centre is
// settled on a decimal text within 1e-17 of a pixel of the exact one.
void zoomAbout(ExploreView *view, int W, int H, double x, double y, double factor);

// Moves the view by (dx, dy) pixels: the picture follows a pointer that
// moved that far (x to the right, y down).
void panBy(ExploreView *view, int W, double dx, double dy);

// The width as text that reads back as the same double.
std::string widthText(double width);
std::string widthText(const Wide &width);

// "RE IM WIDTH": the view as --at takes it.
std::string viewArguments(const ExploreView &view);

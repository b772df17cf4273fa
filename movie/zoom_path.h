// The path of a zoom movie: from the whole set down to the target view,
// frame by frame.
//
// The width falls at a constant rate in log-width, with eased ends: the
// rate rises linearly from 0 over the first `ease` seconds and falls back
// to 0 over the last ones, so that the film starts and stops without a
// jolt. With u in [0, 1] the frame's place in time and a the eased share
// of each end (ease / seconds, at most 1/2), the share of the way in
// log-width travelled is
//   u^2 / (2a(1-a))                  for u < a,
//   (u - a/2) / (1-a)                in the middle,
//   1 - (1-u)^2 / (2a(1-a))          for u > 1 - a.
//
// Widths below the range of a double (a target narrower than about
// 1e-300) are worked out from their logarithms, so that a path reaches down
// to the deep engine's deepest view.
//
// The centre moves from the whole set's centre S to the target T as
//   c = T + (S - T) (w / w0)^2,
// so that the target drifts to the middle of the picture as the zoom
// goes in and, from the depth where the difference is far below a pixel,
// the centre is the target's own text: deep frames then share one centre
// and the reference orbits that serve them.
//
// The budget is the automatic rule's for the frame's width, or, when the
// target has a budget of its own, rises geometrically with the depth from
// the rule's budget at the start to the target's, though never below the
// rule's for the width (held to the target's); either way rounded up
// to four significant bits (steppedBudget), so that it rises in steps of
// at most an eighth and runs of deep frames ask for the same orbit.
#pragma once

#include "view/view.h"

#include <cstdint>
#include <string>

struct ZoomEnds {
    ExploreView start, target; // the start: the whole set at the movie's size
    uint32_t targetBudget = 0; // 0: the automatic rule for every frame
    int width = 0, height = 0; // pixels
    int frames = 0;            // at least 2
    double easeShare = 0;      // a, in [0, 0.5]
};

// The share of the way in log-width at u in [0, 1].
double easedShare(double u, double a);

// The view and budget of frame `index`, 0 .. frames - 1.
ExploreView frameView(const ZoomEnds &ends, int index);
uint32_t frameBudget(const ZoomEnds &ends, const ExploreView &frame);

// The natural logarithm of the view's width, whatever its scale.
double logWidth(const ExploreView &view);
// The width whose natural logarithm is `logarithm`: a double wherever a
// double holds it, as exp() gives it; below, with an exponent of its own.
Wide widthOfLog(double logarithm);

// The least m 2^k >= budget with m < 16.
uint32_t steppedBudget(uint32_t budget);

// x + d f as a decimal text, x an MPFR number, d and f doubles: with
// enough digits that the text is within a small part of `spacing` of the
// exact value.
std::string shiftedCentreText(mpfr_srcptr x, double d, double f, double spacing);

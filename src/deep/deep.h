// The deep engine: frames of views far narrower than double precision can
// resolve, down to about 1e-10000 of width, drawn from one high-precision
// reference orbit by perturbation.
//
// The grid (view/grid.h, shared with explore mode and mandel-bench --at):
// a W x H frame of spacing s about the centre (RE, IM), kept in MPFR. Pixel
// (i, j) is the point c = (RE + dx, IM + dy), dx = (i - 0.5 W) s,
// dy = (0.5 H - j) s, with dx and dy computed in double and added to the
// centre exactly. Below the range of a double (a spacing under 2^-1010)
// s, dx and dy are rounded to 53 bits just the same, each with an exponent
// of its own (shared/wide.h): the same grid wherever doubles hold them.
// Its count is the first n >= 1 with |z_n|^2 >= 4, n <= N - 1, or 0 if
// there is none within the budget N. Counts are uint32_t, row j at j * W.
//
// The method (docs/deep-zoom.md has the details and the measurements):
// - DeepReference iterates one orbit Z_n of a point C near the view in MPFR
//   and keeps it in doubles. It costs tens of milliseconds and can be
//   built on any thread, and one serves every frame of a zoom while
//   serves() says so.
// - Every pixel iterates its difference d = z - Z in double:
//   d <- (2 Z_m + d) d + dc, dc = c - C. When |Z_m + d| < |d|, or when the
//   reference runs out (it escaped, or its budget ended), the pixel goes on
//   from the start of the orbit: d <- Z_m + d, m <- 0.
// - Runs of iterations where d is small against Z are skipped with a table
//   of bilinear steps d <- A d + B dc of 2^k iterations from every m, built
//   for a bound on the frame's |dc| and kept while the frames of a zoom
//   stay within it.
// - Below a spacing of 2^-1010 the offsets dc and the pixels' first d are
//   too small for a double. Each pixel then starts in scalar code with d
//   and dc as Wide numbers (a double mantissa with an exponent of its own),
//   from the frame's leading steps, and goes on in Wide until |d| is large
//   enough (2^-600) that dc, rounded to a double, no longer changes any
//   step: from there the double lanes take it over as at any other depth,
//   and give it back to Wide where the orbit comes near 0
//   (render/deep_job.h, render/deep_wide.cpp).
//
// Frames are identical bit for bit for every kernel and every number of
// threads: each pixel does the same double operations in the same order
// whichever lane, vector or thread iterates it, and the deep work clears
// flush-to-zero and denormals-are-zero on every thread while it runs (the
// viewer's start-up thread has them set, and deep values reach the
// subnormal range), restoring them after.
#pragma once

#include "render/deep_job.h"
#include "shared/wide.h"
#include "view/real.h"

#include <mpfr.h>

#include "render/frame_rows.h"

#include <cstdint>
#include <vector>

// Below this spacing, 2^-1010 (about 9e-305: a width of 1e-300 at up to
// 10 000 pixels), the pixel offsets come close to the subnormal range of
// double, where they lose their digits, and the engine takes them in Wide.
// It is the narrowest spacing of a view whose width is a double.
constexpr double DEEP_MIN_SPACING = 0x1p-1010;
// The narrowest spacing the engine draws is 2^DEEP_MIN_SPACING_EXPONENT,
// about 1.3e-10025: a width of 1e-10000 at up to 10 000 pixels. Its
// reference orbit then takes about 33 400 bits.
constexpr int64_t DEEP_MIN_SPACING_EXPONENT = -33300;
// The largest budget the engine holds: an orbit of N iterations takes
// 48 N bytes, and its table of skip steps at most 160 MB.
constexpr uint32_t DEEP_MAX_BUDGET = 10000000;

// A view as the engine draws it.
struct DeepView {
    mpfr_srcptr re, im; // the centre
    // s, the distance between neighbouring pixels, is spacing 2^spacingScale:
    // the scale is 0 wherever a double holds s (deepViewAt makes it so).
    double spacing;
    int width, height;  // W, H
    uint32_t budget;    // N >= 1
    int64_t spacingScale = 0;
};

// The view with spacing s, held as a double wherever it is at least
// DEEP_MIN_SPACING.
DeepView deepViewAt(mpfr_srcptr re, mpfr_srcptr im, const Wide &s, int width, int height, uint32_t budget);
inline Wide deepSpacing(const DeepView &view)
{
    return Wide::scaled(view.spacing, view.spacingScale);
}
// Whether the engine draws the view: its spacing is at least
// 2^DEEP_MIN_SPACING_EXPONENT.
bool deepDraws(const DeepView &view);

// The offsets of pixel (i, j) from the centre, dx = (i - W/2) s and
// dy = (H/2 - j) s, each rounded to 53 bits.
void deepPixelOffsets(const DeepView &view, int i, int j, Wide *dx, Wide *dy);

// The precision, in bits, to build a reference orbit with for views of
// this spacing: enough to tell neighbouring pixels apart, with a margin for
// the orbit's growing error, and 64 bits more, so that the orbit goes on
// serving while the view zooms in by up to 2^64.
mpfr_prec_t deepPrecision(double spacing);
mpfr_prec_t deepPrecision(const Wide &spacing);

// What a reference orbit under way tells and is told from other threads:
// how far it is, and that it should stop.
struct DeepOrbitControl {
    std::atomic<bool> cancel{false};
    std::atomic<uint32_t> iterations{0}; // done so far
    std::atomic<uint32_t> budget{0};     // the most it will do
    // Done so far, from 0 to 1.
    double fraction() const
    {
        const uint32_t most = budget.load(std::memory_order_relaxed);
        return most ? static_cast<double>(iterations.load(std::memory_order_relaxed)) / most : 0.0;
    }
};

// Whether an orbit of the point (re, im) at `precision` bits serves the
// view: the precision is enough for the spacing (deepPrecision of a
// spacing up to 2^64 times as large), its budget for the view's (an orbit
// that escaped or closed serves any: anyBudget), and the view's centre lies
// within 2^20 spacings of the point. DeepReference::serves, and the wait
// for an orbit still being computed, both ask this.
bool orbitServes(mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t precision, uint32_t budget, bool anyBudget,
                 const DeepView &view);

// One point of a reference orbit, rounded to double.
struct DeepPoint {
    double re, im;
};


class DeepReference {
public:
    // Iterates the orbit of (re, im) at `precision` bits, or at the
    // precision of re or im if more (the point is kept exactly), for at
    // most `budget` iterations, stopping where it escapes. Throws
    // std::bad_alloc if memory runs out (MPFR's own allocations go through
    // GMP: see deep/memory.h).
    // If `control` is given, its budget is set and its iterations follow
    // the orbit, and when its cancel becomes true the orbit stops early:
    // the reference is then not complete() and serves no view.
    DeepReference(mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t precision, uint32_t budget,
                  DeepOrbitControl *control = nullptr);
    DeepReference(const DeepReference &) = delete;
    DeepReference &operator=(const DeepReference &) = delete;

    // Whether frames of the view can be drawn from this orbit: it is
    // complete, and orbitServes says so for its point, precision and
    // budget.
    bool serves(const DeepView &view) const;

    bool complete() const { return done; }
    // Whether the orbit, as kept in doubles, has closed on a cycle: from
    // Z_F on it repeats with period P, bit for bit, to its end (P = 0 when
    // it does not). An orbit attracted to a cycle, such as that of a point
    // inside a minibrot near its nucleus, closes once it is as near the
    // cycle as a double tells, and then goes on for ever as Z_F .. Z_(F+P):
    // past its end it serves any budget. An orbit on an attracting cycle is
    // kept to Z_(F+P), one on a repelling cycle (a Misiurewicz point given
    // exactly) to its last whole period.
    uint32_t loopFrom() const { return from; }
    uint32_t loopLength() const { return period; }
    // Whether the orbit closed in MPFR itself: R_(A+Q) is R_A value for
    // value, so that every later step repeats one taken and the exact
    // orbit of the reference is periodic from A on (Q = 0 when it did not
    // close so). Then A + Q <= length() or the orbit's points up to A + Q
    // are those of its loop, and the proof of inside pixels
    // (deep/interior.h) may build on it.
    uint32_t exactLoopFrom() const { return exactFrom; }
    uint32_t exactLoopLength() const { return exactPeriod; }
    // L: the orbit holds Z_0 .. Z_L; L is where it escaped, its budget,
    // or, where it closed, F plus a whole number of periods.
    uint32_t length() const { return last; }
    bool escaped() const { return escapedAt; }
    mpfr_prec_t precision() const { return prec; }
    // The point the orbit is of, exactly.
    mpfr_srcptr pointRe() const { return cre.get(); }
    mpfr_srcptr pointIm() const { return cim.get(); }
    uint32_t budget() const { return maxBudget; }
    // The wall-clock seconds the orbit took.
    double seconds() const { return took; }
    // A number no other reference of this run has.
    uint64_t serial() const { return id; }

    // The view's centre minus the reference point, rounded to double.
    void offset(const DeepView &view, double *re, double *im) const;
    // The same rounded to 53 bits with an exponent of its own.
    void wideOffset(const DeepView &view, Wide *re, Wide *im) const;

    const std::vector<DeepPoint> &orbit() const { return points; }
    // The points of the orbit nearer 0 than 2^-300, in order of m.
    const std::vector<DeepNearZero> &nearZero() const { return near; }

private:
    // Fills the orbit from Z_(n+1) to Z_budget from its last period, once
    // Z_n is found equal to Z_(n-period).
    void repeatTo(uint32_t period, uint32_t budget);

    Real cre, cim;
    mpfr_prec_t prec;
    uint32_t maxBudget, last = 0, from = 0, period = 0, exactFrom = 0, exactPeriod = 0;
    bool done = false, escapedAt = false;
    double took = 0;
    uint64_t id;
    std::vector<DeepPoint> points;
    std::vector<DeepNearZero> near;
};

// What one frame did, summed over its pixels.
struct DeepStats {
    uint64_t pixels = 0;
    uint64_t iterations = 0; // what a direct render needs: counts, the budget for 0
    uint64_t perturbed = 0;  // perturbed steps taken
    uint64_t skipped = 0;    // iterations passed over by skip-table steps
    uint64_t rebases = 0;    // restarts from the start of the orbit
    uint64_t closed = 0;     // pixels found inside when their orbit closed
    uint64_t proved = 0;     // pixels proved inside before the lanes ran
    uint64_t wide = 0;       // of the perturbed steps, those taken in Wide
    uint64_t handedOver = 0; // pixels the double lanes took over from Wide
    int levels = 0;          // of the skip table; steps up to 2^(levels - 1)
};

// The calm radius of the orbit's point Z = zr + i zi (DeepEntry::calm): a
// lane whose computed |dr| + |di| is below it neither escapes at Z nor goes
// back to the start there, rounding included; 0 where that cannot be told.
double deepCalmRadius(double zr, double zi);

// Draws deep frames. It keeps the skip table between frames, so use one
// per thread that draws.
class DeepRenderer {
public:
    DeepRenderer();
    ~DeepRenderer();
    DeepRenderer(const DeepRenderer &) = delete;
    DeepRenderer &operator=(const DeepRenderer &) = delete;

    // Fills counts (W * H) for the view from the reference, which must
    // serve it, on the OpenMP team with the given kernel (KERNEL_SSE,
    // KERNEL_SSE_MULTI or KERNEL_AVX2; AVX2 only where the processor has
    // it). Throws std::bad_alloc if the table cannot be allocated. With
    // `part`, draws that part of the frame only, a row at a time
    // (render/frame_rows.h).
    // When escape is not null it gets W * H pairs (x, y): the escaping
    // iterate Z_m + d of each pixel that escapes, for its colour value.
    DeepStats draw(const DeepReference &ref, const DeepView &view, int kernel, uint32_t *counts,
                   FrameRows *part = nullptr, double *escape = nullptr);

    // Whether skip-table steps are taken (on by default), and their
    // relative bound: a step starting at Z_m holds while |d| is below
    // epsilon |2 Z_m|, merged steps correspondingly.
    bool skipping = true;
    double epsilon;
    // Whether pixels are proved inside before the lanes run (deep/interior.h;
    // on by default). The counts are the same either way.
    bool provingInside = true;

    struct Table;

private:
    Table *table;
};

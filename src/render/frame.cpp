#include "render/frame.h"

#include "mandel/globals.h"
#include "render/kernel_choice.h"
#include "render/passes.h"
#include "render/wide.h"
#include "shared/team.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void startView(double *xld, double *yld, double *xru, double *yru)
{
    // The integer quotient is intended: 480 x 360 starts 3.2 units wide,
    // not at the window's true aspect ratio.
    const int q = MAXX / MAXY;
    *xld = -2.2;
    *yld = -1.1;
    *xru = 3.0 * q - 2.0;
    *yru = 1.1;
}

int precisionFor(double xld, double xru)
{
    return xru - xld < DOUBLE_PRECISION_WIDTH ? PRECISION_DOUBLE : PRECISION_FLOAT;
}

void drawFrame(int kernel, int precision, double xld, double yld, double xru, double yru)
{
    prepareTeam();
    const KernelRow &row = kernelRow(kernel);
    if (row.wide) {
        drawWideFrame(*row.wide, precision, xld, yld, xru, yru);
        return;
    }
    preMandel(xld, yld, xru, yru);
    if (precision == PRECISION_DOUBLE)
        mandelDouble(xld, yld, xru, yru);
    else
        mandelFloat(xld, yld, xru, yru);
}

// Each edge a zoom step moves is rounded to the nearest double, which can
// take back up to half the spacing of doubles there. Once a view is only
// about a hundred such spacings wide, a zoom-out step grows it by no more
// than that rounding takes away, and it can never be zoomed out of again.
// So zooming in stops while the view is still this many spacings wide and
// high: from there a zoom-out step still grows it by at least
// 1 % - 1/256 (0.6 %), or 0.4 % as an edge crosses into the next power of
// two, and holding the right button brings it back as fast as it went in.
static constexpr double RESOLVED_STEPS = 256.0;

// Zooming out stops before any edge lies further than this from 0: far
// beyond the set, where the picture has long been one colour, and far
// enough inside single precision (up to 3.4e38) that the float lanes never
// overflow to infinity.
static constexpr double LARGEST_EDGE = 1e38;

// The distance from |edge| to the next double. Below DBL_MIN it counts as
// DBL_MIN: the viewer flushes results that small to zero, so that is the
// grid it really has there (and the answer is the same with flushing off).
static double spacingAt(double edge)
{
    const double e = std::fabs(edge);
    return std::max(std::nextafter(e, HUGE_VAL) - e, DBL_MIN);
}

static bool resolved(double low, double high)
{
    return high - low >= RESOLVED_STEPS * std::max(spacingAt(low), spacingAt(high));
}

static bool withinBounds(double edge)
{
    return std::fabs(edge) <= LARGEST_EDGE; // false for NaN too
}

static bool zoomStepAllowed(int result, double xld, double yld, double xru, double yru)
{
    if (!(withinBounds(xld) && withinBounds(yld) && withinBounds(xru) && withinBounds(yru)))
        return false;
    return result != ZOOM_IN || (resolved(xld, xru) && resolved(yld, yru));
}

void zoomView(int result, int x, int y, double *xld, double *yld, double *xru, double *yru)
{
    const double direction = result == ZOOM_IN ? 1.0 : -1.0;
    const double ratiox = static_cast<double>(x) / MAXX;
    const double ratioy = static_cast<double>(y) / MAXY;
    const double xrange = *xru - *xld;
    const double yrange = *yru - *yld;
    // Screen y grows downwards and the imaginary axis upwards: the top
    // edge moves by the share ratioy, the bottom edge by 1 - ratioy.
    const double newXld = ratiox * (xrange * 0.01) * direction + *xld;
    const double newXru = (ratiox - 1.0) * (xrange * 0.01) * direction + *xru;
    const double newYld = (1.0 - ratioy) * (0.01 * yrange) * direction + *yld;
    const double newYru = *yru - (0.01 * yrange) * ratioy * direction;
    if (!zoomStepAllowed(result, newXld, newYld, newXru, newYru))
        return;
    *xld = newXld;
    *xru = newXru;
    *yld = newYld;
    *yru = newYru;
}

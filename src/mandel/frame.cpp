#include "mandel/frame.h"

#include "mandel/globals.h"
#include "mandel/team.h"
#include "render/passes.h"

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

void drawFrame(int precision, double xld, double yld, double xru, double yru)
{
    prepareTeam();
    preMandel(xld, yld, xru, yru);
    if (precision == PRECISION_DOUBLE)
        mandelDouble(xld, yld, xru, yru);
    else
        mandelFloat(xld, yld, xru, yru);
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
    *xld = ratiox * (xrange * 0.01) * direction + *xld;
    *xru = (ratiox - 1.0) * (xrange * 0.01) * direction + *xru;
    *yld = (1.0 - ratioy) * (0.01 * yrange) * direction + *yld;
    *yru = *yru - (0.01 * yrange) * ratioy * direction;
}

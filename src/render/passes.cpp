// The full-resolution passes. The real coordinate is carried along each
// row by repeated addition, never recomputed from the column, so its
// rounding builds up from left to right exactly as the viewer always drew
// it: a skipped group adds 4 xstep once, a computed double-precision group
// adds 2 xstep twice.
#include "render/passes.h"

#include "mandel/globals.h"
#include "render/kernels.h"
#include "shared/team.h"

#include <SDL.h>

#include <cstring>

void mandelFloat(double xld, double yld, double xru, double yru)
{
    const double xstep = (xru - xld) / MAXX;
    const double ystep = (yru - yld) / MAXY;

#pragma omp parallel
    {
        countFrameTeam();
#pragma omp for schedule(dynamic, 4) nowait
        for (int j = 0; j < MAXY; j++) {
            double xcur = xld;
            const double ycur = yru - j * ystep;
            unsigned char *p = buffer + j * MAXX;
            unsigned offset = (MAXX / 4) * (j / 4);
            for (int i = 0; i < MAXX; i += 4) {
                if (previewBufferFiltered[offset] == 0) {
                    std::memset(p, 0, 4);
                    p += 4;
                } else {
                    CoreLoopFloat(xcur, ycur, xstep, &p);
                }
                xcur = xstep * 4.0 + xcur;
                offset++;
            }
        }
    }

    showFrame();
}

void mandelDouble(double xld, double yld, double xru, double yru)
{
    const double xstep = (xru - xld) / MAXX;
    const double ystep = (yru - yld) / MAXY;

#pragma omp parallel
    {
        countFrameTeam();
#pragma omp for schedule(dynamic, 4) nowait
        for (int j = 0; j < MAXY; j++) {
            double xcur = xld;
            const double ycur = yru - j * ystep;
            unsigned char *p = buffer + j * MAXX;
            unsigned offset = (MAXX / 4) * (j / 4);
            for (int i = 0; i < MAXX; i += 4) {
                if (previewBufferFiltered[offset] == 0) {
                    std::memset(p, 0, 4);
                    p += 4;
                    xcur = xstep * 4.0 + xcur;
                } else {
                    CoreLoopDouble(xcur, ycur, xstep, &p);
                    xcur = (xstep + xstep) + xcur;
                    CoreLoopDouble(xcur, ycur, xstep, &p);
                    xcur = (xstep + xstep) + xcur;
                }
                offset++;
            }
        }
    }

    showFrame();
}

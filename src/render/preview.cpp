// The quarter-resolution preview and its dilation.
//
// Cell (i, j) of the grid is the point (xld + i xstep, yru - j ystep) with
// xstep, ystep four times the full image's: up to rounding, the top-left
// pixel of the 4x4 block it stands for. A filtered cell is 0 only if the
// cell and its four edge neighbours all failed to escape, which is what
// lets the full pass fill the block with 0 unseen.
#include "render/passes.h"

#include "mandel/globals.h"
#include "render/kernels.h"

void dilatePreviewRow(int j, int MINI_MAXX, int MINI_MAXY)
{
    const unsigned char *pSrc = previewBufferOriginal + j * MINI_MAXX;
    unsigned char *pDst = previewBufferFiltered + j * MINI_MAXX;
    for (int i = 0; i < MINI_MAXX; i++) {
        unsigned char v = *pSrc;
        if (j > 0)
            v |= pSrc[-MINI_MAXX]; // up
        if (j < MINI_MAXY - 1)
            v |= pSrc[MINI_MAXX]; // down
        if (i > 0)
            v |= pSrc[-1]; // left
        if (i < MINI_MAXX - 1)
            v |= pSrc[1]; // right
        *pDst = v;
        pSrc++;
        pDst++;
    }
}

void dilatePreview(int MINI_MAXX, int MINI_MAXY)
{
    for (int j = 0; j < MINI_MAXY; j++)
        dilatePreviewRow(j, MINI_MAXX, MINI_MAXY);
}

void preMandel(double xld, double yld, double xru, double yru)
{
    // MAXX is a multiple of 16, so every grid row is whole groups of four.
    const int MINI_MAXX = MAXX / 4;
    const int MINI_MAXY = MAXY / 4;
    const double xstep = (xru - xld) / MINI_MAXX;
    const double ystep = (yru - yld) / MINI_MAXY;

#pragma omp parallel
    {
#pragma omp for schedule(dynamic, 4) nowait
        for (int j = 0; j < MINI_MAXY; j++) {
            double xcur = xld;
            const double ycur = yru - j * ystep;
            unsigned char *p = previewBufferOriginal + j * MINI_MAXX;
            for (int i = 0; i < MINI_MAXX; i += 4) {
                CoreLoopDouble(xcur, ycur, xstep, &p);
                xcur = (xstep + xstep) + xcur;
                CoreLoopDouble(xcur, ycur, xstep, &p);
                xcur = (xstep + xstep) + xcur;
            }
        }
    }

    dilatePreview(MINI_MAXX, MINI_MAXY);
}

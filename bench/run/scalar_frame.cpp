/*
 * Draws a whole frame in plain scalar code while keeping the vector kernels' grouping of pixels
 * into lanes. A quarter-size preview in double precision comes first and is dilated; the full pass
 * then fills a 4x4 block with 0 where its dilated cell is 0, and computes the others in groups of
 * four floats or two doubles. The preview must therefore be complete before the full pass starts.
 */
#include "run/scalar_frame.h"

#include "mandel/globals.h"
#include "render/frame.h"
#include "render/kernels.h"
#include "render/passes.h"
#include "shared/team.h"

#include <cstring>

namespace {

// The test in step() looks at the point as it was before the pass, so the first pass, from 0,
// always counts. With c = 2 the second pass sees 4, which is not below 4: counter 1, passes 2. An
// escaped pixel thus never has count 0.
template <typename T>
struct Lane {
    T x = 0, y = 0;
    int counter = 0;
    int passes = 0;
    bool inside = false;

    // One loop pass, in the kernels' order of operations.
    void step(T re, T im)
    {
        const T t = x * y;
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        x = (xx - yy) + re;
        y = (t + t) + im;
        inside = m < T(4);
        counter += inside ? 1 : 0;
        passes++;
    }
};

// Runs each lane alone until it escapes or spends the budget, then steps the shorter ones up to
// the longest, so that all end after the same number of passes as in a vector group.
template <typename T, int N>
void scalarGroup(const T (&re)[N], T im, unsigned char *out)
{
    Lane<T> lane[N];
    int groupPasses = 0;
    for (int k = 0; k < N; k++) {
        Lane<T> &l = lane[k];
        do
            l.step(re[k], im);
        while (l.inside && l.passes < ITERATION_BUDGET);
        if (l.passes > groupPasses)
            groupPasses = l.passes;
    }
    bool anyInside = false;
    for (int k = 0; k < N; k++) {
        Lane<T> &l = lane[k];
        while (l.passes < groupPasses)
            l.step(re[k], im);
        anyInside = anyInside || l.inside;
    }
    // The group goes on while any lane is inside; that is only possible here
    // if a lane that had escaped came back, which the arithmetic rules out,
    // but the rule is kept whole rather than relied upon.
    while (anyInside && groupPasses < ITERATION_BUDGET) {
        groupPasses++;
        anyInside = false;
        for (int k = 0; k < N; k++) {
            lane[k].step(re[k], im);
            anyInside = anyInside || lane[k].inside;
        }
    }
    for (int k = 0; k < N; k++) {
        // 0 marks a lane still inside when the budget ran out; a neighbour that escaped earlier in
        // the same group keeps its own count.
        const bool cleared = groupPasses == ITERATION_BUDGET && lane[k].inside;
        out[k] = static_cast<unsigned char>(cleared ? 0 : lane[k].counter);
    }
}

void scalarFloat(double xcur, double ycur, double xstep, unsigned char *out)
{
    // Positions are worked out in double and rounded to float once each, so no float error builds
    // up along the row.
    const float re[4] = {
        static_cast<float>(xcur),
        static_cast<float>(xstep + xcur),
        static_cast<float>((xstep + xstep) + xcur),
        static_cast<float>(xstep * 3.0 + xcur),
    };
    scalarGroup(re, static_cast<float>(ycur), out);
}

void scalarDouble(double xcur, double ycur, double xstep, unsigned char *out)
{
    const double re[2] = {xcur, xstep + xcur};
    scalarGroup(re, ycur, out);
}

void scalarPreview(double xld, double yld, double xru, double yru)
{
    const int MINI_MAXX = MAXX / 4;
    const int MINI_MAXY = MAXY / 4;
    const double xstep = (xru - xld) / MINI_MAXX;
    const double ystep = (yru - yld) / MINI_MAXY;
#pragma omp parallel for schedule(dynamic, 4)
    for (int j = 0; j < MINI_MAXY; j++) {
        double xcur = xld;
        const double ycur = yru - j * ystep;
        unsigned char *p = previewBufferOriginal + j * MINI_MAXX;
        for (int i = 0; i < MINI_MAXX; i += 2) {
            scalarDouble(xcur, ycur, xstep, p + i);
            // The position is carried on by addition, since xld + i * xstep could round
            // differently and change a count. Each row restarts at xld, which leaves the rows
            // independent for the threads.
            xcur = (xstep + xstep) + xcur;
        }
    }
    dilatePreview(MINI_MAXX, MINI_MAXY);
}

void scalarPass(int precision, double xld, double yld, double xru, double yru)
{
    const double xstep = (xru - xld) / MAXX;
    const double ystep = (yru - yld) / MAXY;
#pragma omp parallel
    {
        countFrameTeam();
#pragma omp for schedule(dynamic, 4)
        for (int j = 0; j < MAXY; j++) {
            double xcur = xld;
            const double ycur = yru - j * ystep;
            unsigned char *p = buffer + j * MAXX;
            // Four image rows share a row of cells: with MAXX = 640, row 10 starts at cell 160 * 2
            // = 320, and the pointer moves on once per four pixels.
            const unsigned char *cell = previewBufferFiltered + (MAXX / 4) * (j / 4);
            for (int i = 0; i < MAXX; i += 4, cell++) {
                if (*cell == 0) {
                    std::memset(p + i, 0, 4);
                    xcur = xstep * 4.0 + xcur;
                } else if (precision == PRECISION_FLOAT) {
                    scalarFloat(xcur, ycur, xstep, p + i);
                    xcur = xstep * 4.0 + xcur;
                } else {
                    scalarDouble(xcur, ycur, xstep, p + i);
                    xcur = (xstep + xstep) + xcur;
                    scalarDouble(xcur, ycur, xstep, p + i + 2);
                    xcur = (xstep + xstep) + xcur;
                }
            }
        }
    }
}

} // namespace

void drawScalarFrame(int precision, double xld, double yld, double xru, double yru)
{
    scalarPreview(xld, yld, xru, yru);
    scalarPass(precision, xld, yld, xru, yru);
    showFrame();
}

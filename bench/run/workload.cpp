/*
 * Turns the options into the list of views to draw, either one view repeated or a zoom in followed
 * by a zoom out. Both phases step the same four corner variables, so the order of the loop decides
 * every view.
 */
#include "run/workload.h"

#include "options.h"

#include "mandel/globals.h"
#include "render/frame.h"

const char *phaseName(int phase)
{
    switch (phase) {
    case PHASE_ZOOM_IN:
        return "zoom in";
    case PHASE_ZOOM_OUT:
        return "zoom out";
    default:
        return "fixed view";
    }
}

void tourCursor(int *x, int *y)
{
    *x = 3 * MAXX / 10;
    *y = 9 * MAXY / 20;
}

// A negative forcedPrecision leaves the choice to each view's width, so a tour may change
// precision on the way.
static FrameView frameOf(int phase, int forcedPrecision, double xld, double yld, double xru, double yru)
{
    const int precision = forcedPrecision >= 0 ? forcedPrecision : precisionFor(xld, xru);
    return FrameView{phase, precision, xld, yld, xru, yru};
}

Workload buildWorkload(const BenchOptions &o)
{
    Workload w;
    double xld, yld, xru, yru;
    startView(&xld, &yld, &xru, &yru);
    if (!runsTour(o)) {
        xld = o.xld;
        yld = o.yld;
        xru = o.xru;
        yru = o.yru;
    }
    const FrameView first = frameOf(runsTour(o) ? PHASE_ZOOM_IN : PHASE_FIXED, o.precision, xld, yld, xru, yru);
    w.warmup.assign(o.warmup, first);

    if (!runsTour(o)) {
        w.frames.assign(o.frames, first);
        return w;
    }

    w.tour = true;
    tourCursor(&w.cursorX, &w.cursorY);
    w.frames.reserve(2 * static_cast<size_t>(o.frames));
    const int phases[2] = {PHASE_ZOOM_IN, PHASE_ZOOM_OUT};
    const int steps[2] = {ZOOM_IN, ZOOM_OUT};
    for (int k = 0; k < 2; k++) {
        for (int n = 0; n < o.frames; n++) {
            // Recorded before zooming: with 3 frames, zoom in draws the views after 0, 1 and 2
            // steps, and zoom out starts from the view after 3.
            w.frames.push_back(frameOf(phases[k], o.precision, xld, yld, xru, yru));
            zoomView(steps[k], w.cursorX, w.cursorY, &xld, &yld, &xru, &yru);
        }
    }
    return w;
}

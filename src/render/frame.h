// One frame and one zoom step, exactly as the viewer does them. The
// benchmark calls these same functions so the two can never drift apart.
#pragma once

// Precision of a frame: 0 single (four float lanes), 1 double (two lanes).
constexpr int PRECISION_FLOAT = 0;
constexpr int PRECISION_DOUBLE = 1;

// Views narrower than this on the real axis are drawn in double precision.
constexpr double DOUBLE_PRECISION_WIDTH = 2e-5;

// Results of the input poll that move the view.
constexpr int ZOOM_IN = 2;
constexpr int ZOOM_OUT = 3;

// The view the viewer starts with for the current MAXX x MAXY.
void startView(double *xld, double *yld, double *xru, double *yru);

// The precision the viewer chooses for a view: only its width counts.
int precisionFor(double xld, double xru);

// preMandel, then the full pass of the given precision, shown on screen,
// drawn by the given kernel (render/kernel_choice.h; one this processor
// can run). Every kernel draws the same frame.
void drawFrame(int kernel, int precision, double xld, double yld, double xru, double yru);

// One zoom step about the cursor (x, y) in window pixels for the poll
// result ZOOM_IN or ZOOM_OUT: ZOOM_IN shrinks the view by 1 % of its size,
// ZOOM_OUT grows it by as much, keeping the point under the cursor in
// place. At the ends of double precision the step is not taken and the
// view stays as it is: zooming in stops while the view is still at least
// 256 steps between neighbouring doubles wide and high, so that zooming
// out always works again, and either step stops before an edge would lie
// further than 1e38 from 0.
void zoomView(int result, int x, int y, double *xld, double *yld, double *xru, double *yru);

// Escape-time kernels: several horizontally adjacent points of one row at
// once, one point per SSE lane.
//
// For a point c the iterates are z0 = 0, z(n+1) = zn^2 + c. A lane's count
// is the index n (1..238) of the first iterate with |zn|^2 >= 4, or 0 when
// none of z0..z238 escapes. All lanes iterate together and the loop ends
// as soon as no lane is still inside, or after 239 passes.
//
// Both take the coordinates as doubles, write their counts at *p (one byte
// per lane, lane 0 first) and advance *p by the number of lanes.
#pragma once

// Four lanes in single precision: re = xcur, xcur + xstep, xcur + 2 xstep,
// xcur + 3 xstep (formed in double, then rounded), im = ycur.
void CoreLoopFloat(double xcur, double ycur, double xstep, unsigned char **p);

// Two lanes in double precision: re = xcur, xcur + xstep, im = ycur.
void CoreLoopDouble(double xcur, double ycur, double xstep, unsigned char **p);

// The iteration budget: iterates z0 .. z(ITERATION_BUDGET - 1) are tested.
constexpr int ITERATION_BUDGET = 239;

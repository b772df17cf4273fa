// The benchmark's scalar baseline: the same frames as the vector code, bit
// for bit, computed one point at a time with plain scalar arithmetic.
//
// A vector kernel iterates its lanes together until the last of them has
// escaped, so a lane that escapes early goes on being iterated. The
// baseline keeps that rule exactly: it iterates each point of a group on
// its own until the point escapes, then carries every point that stopped
// early on to the group's pass count. It thus performs the same
// floating-point operations in the same order as the vector code, only one
// at a time, and the speed-up over it is what the vector unit itself buys.
// (A scalar program that stopped each point at its own escape would do the
// "useful" share of that work; mandel-bench reports that share as lane use.)
//
// One point at a time matters: iterating the lanes of a group interleaved
// would give the processor several independent dependency chains per pass
// and hide most of the difference in a latency-bound loop.
#pragma once

// One frame into buffer and the preview buffers, rows shared among the
// OpenMP threads in the same way as the vector passes.
void drawScalarFrame(int precision, double xld, double yld, double xru, double yru);

// The loop step on several independent vectors at once, for the
// throughput floor: SETS sets of the wide kernels' four vectors, each on a
// point that never escapes, with the wide kernels' escape test.
//
// Compiled into an SSE file and into an AVX2 one, so everything here has
// internal linkage (see render/step.h).
#pragma once

#include "render/step.h"

#include <cstring>

namespace {

// Runs `passes` passes of loopStep4 on SETS sets of four vectors with the
// real parts re[0 .. 4 SETS - 1]; leaves the byte counters in counters.
template <int SETS, typename V, typename Bytes>
__attribute__((noinline)) void independentChains(int passes, const V *re, V im, V four, Bytes *counters)
{
    V x[4 * SETS] = {}, y[4 * SETS] = {}, ims[4 * SETS];
    Bytes counter[SETS] = {};
    for (int k = 0; k < 4 * SETS; k++)
        ims[k] = im;
    for (int n = passes; n > 0; n--) {
        bool out = false;
#pragma GCC unroll 4
        for (int set = 0; set < SETS; set++)
            out |= someGroupOut(packedSigns(loopStep4(x + 4 * set, y + 4 * set, re + 4 * set, ims + 4 * set, four, counter[set])));
        if (out)
            break;
    }
    for (int set = 0; set < SETS; set++)
        counters[set] = counter[set];
}

volatile int chainSink;

// SETS sets on V vectors, points just inside the main cardioid.
template <int SETS, typename V, typename Bytes>
void chainSets(int passes)
{
    V re[4 * SETS];
    Bytes counters[SETS];
    for (int k = 0; k < 4 * SETS; k++)
        re[k] = vfill(V(), -0.1 - 0.01 * k);
    independentChains<SETS>(passes, re, vfill(V(), 0.1), vfill(V(), 4.0), counters);
    int first;
    std::memcpy(&first, &counters[SETS - 1], sizeof first);
    chainSink = first;
}

// `vectors` (4 or 8) vectors in flight for `passes` passes, in float
// (precision 0) or double.
template <typename Float, typename Double, typename Bytes>
void runChains(int precision, int vectors, int passes)
{
    if (vectors == 4)
        return precision == 0 ? chainSets<1, Float, Bytes>(passes) : chainSets<1, Double, Bytes>(passes);
    return precision == 0 ? chainSets<2, Float, Bytes>(passes) : chainSets<2, Double, Bytes>(passes);
}

} // namespace

/*
 * Times a chain of z = z² + c steps in which every pass needs the result of the one before, so
 * that the latency of the chain sets the pace. measureChainFloor runs the float and the double
 * chain through fastestSecondsPerPass and keeps the seconds per pass of each, and secondsFor picks
 * one of them by precision. The time is divided by CHAIN_PASSES, so a figure holds only if its
 * chain runs to the end.
 */
#include "chain_floor.h"

#include "mandel/frame.h"
#include "render/constants.h"

#include <chrono>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace {

constexpr int CHAIN_PASSES = 1 << 21;
constexpr int TRIALS = 7;

// The loop of CoreLoopFloat without its budget: the same instructions,
// the escape test included, for `passes` passes. Returns the counters so
// that nothing can be left out.
__attribute__((noinline)) __m128 chainFloat(int passes)
{
    // With c = -0.1 + 0.1i, |c| is about 0.141 and |z| stays below 0.18 from z = 0 on, so the
    // orbit remains bounded and the loop is not cut short.
    const __m128 vre = _mm_set1_ps(-0.1f);
    const __m128 vim = _mm_set1_ps(0.1f);
    const __m128 four = _mm_load_ps(foursf);
    const __m128 one = _mm_load_ps(onesf);
    __m128 x = _mm_setzero_ps(), y = _mm_setzero_ps(), counter = _mm_setzero_ps();
    for (int n = passes; n > 0; n--) {
        const __m128 t = _mm_mul_ps(x, y);
        const __m128 xx = _mm_mul_ps(x, x);
        const __m128 yy = _mm_mul_ps(y, y);
        const __m128 m = _mm_add_ps(xx, yy);
        x = _mm_add_ps(_mm_sub_ps(xx, yy), vre);
        y = _mm_add_ps(_mm_add_ps(t, t), vim);
        const __m128 mask = _mm_cmplt_ps(m, four);
        counter = _mm_add_ps(counter, _mm_and_ps(mask, one));
        if (_mm_movemask_ps(mask) == 0)
            break;
    }
    return counter;
}

__attribute__((noinline)) __m128d chainDouble(int passes)
{
    const __m128d vre = _mm_set1_pd(-0.1);
    const __m128d vim = _mm_set1_pd(0.1);
    const __m128d four = _mm_load_pd(fours);
    const __m128d one = _mm_load_pd(ones);
    __m128d x = _mm_setzero_pd(), y = _mm_setzero_pd(), counter = _mm_setzero_pd();
    for (int n = passes; n > 0; n--) {
        const __m128d t = _mm_mul_pd(x, y);
        const __m128d xx = _mm_mul_pd(x, x);
        const __m128d yy = _mm_mul_pd(y, y);
        const __m128d m = _mm_add_pd(xx, yy);
        x = _mm_add_pd(_mm_sub_pd(xx, yy), vre);
        y = _mm_add_pd(_mm_add_pd(t, t), vim);
        const __m128d mask = _mm_cmplt_pd(m, four);
        counter = _mm_add_pd(counter, _mm_and_pd(mask, one));
        if (_mm_movemask_pd(mask) == 0)
            break;
    }
    return counter;
}

// Storing to a volatile is a side effect the compiler must keep, so the chains' results count as
// used.
volatile float floatSink;
volatile double doubleSink;

template <typename Chain>
double fastestSecondsPerPass(Chain chain)
{
    double best = 0;
    for (int trial = 0; trial < TRIALS; trial++) {
        const auto start = std::chrono::steady_clock::now();
        chain();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double perPass = elapsed.count() / CHAIN_PASSES;
        // The fastest trial is kept because interruptions only add time; the first one replaces
        // the 0 that best starts with.
        if (trial == 0 || perPass < best)
            best = perPass;
    }
    return best;
}

} // namespace

double ChainFloor::secondsFor(int precision) const
{
    return precision == PRECISION_DOUBLE ? doubleSeconds : floatSeconds;
}

ChainFloor measureChainFloor()
{
    ChainFloor floor;
    floor.floatSeconds = fastestSecondsPerPass([] { floatSink = _mm_cvtss_f32(chainFloat(CHAIN_PASSES)); });
    floor.doubleSeconds = fastestSecondsPerPass([] { doubleSink = _mm_cvtsd_f64(chainDouble(CHAIN_PASSES)); });
    return floor;
}

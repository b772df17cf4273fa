/*
 * Times one pass of the kernels' loop when each pass must wait for the last. Two loops kept out of
 * line repeat loopStep, in float and in double, on one fixed point; measureChainFloor divides the
 * fastest timed call by the number of passes.
 */
#include "floors/chain_floor.h"

#include "floors/fastest.h"

#include "render/constants.h"
#include "render/frame.h"
#include "render/step.h"

namespace {

constexpr int CHAIN_PASSES = 1 << 21;

// The loop of CoreLoopFloat without its budget: the same step, the escape
// test included, for `passes` passes. Returns the counters so that nothing
// can be left out.
__attribute__((noinline)) __m128 chainFloat(int passes)
{
    // The point -0.1 + 0.1i lies in the main cardioid, so no lane escapes and the break below is
    // not taken. The division by CHAIN_PASSES relies on all passes having run.
    const __m128 vre = _mm_set1_ps(-0.1f);
    const __m128 vim = _mm_set1_ps(0.1f);
    const __m128 four = _mm_load_ps(foursf);
    __m128 x = _mm_setzero_ps(), y = _mm_setzero_ps();
    FloatLaneCounter counter = {_mm_setzero_ps(), _mm_load_ps(onesf)};
    for (int n = passes; n > 0; n--) {
        const __m128 mask = loopStep(x, y, vre, vim, four, counter);
        if (_mm_movemask_ps(mask) == 0)
            break;
    }
    return counter.value;
}

__attribute__((noinline)) __m128d chainDouble(int passes)
{
    const __m128d vre = _mm_set1_pd(-0.1);
    const __m128d vim = _mm_set1_pd(0.1);
    const __m128d four = _mm_load_pd(fours);
    __m128d x = _mm_setzero_pd(), y = _mm_setzero_pd();
    DoubleLaneCounter counter = {_mm_setzero_pd(), _mm_load_pd(ones)};
    for (int n = passes; n > 0; n--) {
        const __m128d mask = loopStep(x, y, vre, vim, four, counter);
        if (_mm_movemask_pd(mask) == 0)
            break;
    }
    return counter.value;
}

// A store to a volatile must happen, so the compiler cannot drop the timed calls.
volatile float floatSink;
volatile double doubleSink;

} // namespace

double ChainFloor::secondsFor(int precision) const
{
    return precision == PRECISION_DOUBLE ? doubleSeconds : floatSeconds;
}

ChainFloor measureChainFloor()
{
    ChainFloor floor;
    floor.floatSeconds = fastestSeconds([] { floatSink = _mm_cvtss_f32(chainFloat(CHAIN_PASSES)); }) / CHAIN_PASSES;
    floor.doubleSeconds =
        fastestSeconds([] { doubleSink = _mm_cvtsd_f64(chainDouble(CHAIN_PASSES)); }) / CHAIN_PASSES;
    return floor;
}

// The two SSE kernels. Each pass is loopStep (render/step.h) with a float
// counter that gains mask AND 1.0; the loop leaves when no lane's mask is
// set, or when the budget runs out, in which case lanes still inside are
// cleared to 0. An escaped lane keeps iterating (towards inf and NaN) and
// counts again only if its iterate comes back inside.
#include "render/kernels.h"

#include "render/constants.h"
#include "render/step.h"

void CoreLoopFloat(double xcur, double ycur, double xstep, unsigned char **p)
{
    alignas(16) float re[4] = {
        static_cast<float>(xcur),
        static_cast<float>(xstep + xcur),
        static_cast<float>((xstep + xstep) + xcur),
        static_cast<float>(xstep * 3.0 + xcur),
    };
    const float imf = static_cast<float>(ycur);
    alignas(16) float im[4] = {imf, imf, imf, imf};
    alignas(16) float outputs[4];

    const __m128 vre = _mm_load_ps(re);
    const __m128 vim = _mm_load_ps(im);
    const __m128 four = _mm_load_ps(foursf);
    const __m128 one = _mm_load_ps(onesf);
    __m128 x = _mm_setzero_ps();
    __m128 y = _mm_setzero_ps();
    FloatLaneCounter counter = {_mm_setzero_ps(), one};
    int budget = ITERATION_BUDGET;
    for (;;) {
        const __m128 mask = loopStep(x, y, vre, vim, four, counter);
        if (_mm_movemask_ps(mask) == 0)
            break;
        if (--budget == 0) {
            const __m128 all = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(allbits)));
            counter.value = _mm_and_ps(counter.value, _mm_xor_ps(mask, all));
            break;
        }
    }
    _mm_store_ps(outputs, counter.value);

    unsigned char *out = *p;
    for (int k = 0; k < 4; k++)
        out[k] = static_cast<unsigned char>(static_cast<int>(outputs[k]));
    *p = out + 4;
}

void CoreLoopDouble(double xcur, double ycur, double xstep, unsigned char **p)
{
    alignas(16) double re[2] = {xcur, xstep + xcur};
    alignas(16) double im[2] = {ycur, ycur};
    alignas(16) double outputs[2];

    const __m128d vre = _mm_load_pd(re);
    const __m128d vim = _mm_load_pd(im);
    const __m128d four = _mm_load_pd(fours);
    const __m128d one = _mm_load_pd(ones);
    __m128d x = _mm_setzero_pd();
    __m128d y = _mm_setzero_pd();
    DoubleLaneCounter counter = {_mm_setzero_pd(), one};
    int budget = ITERATION_BUDGET;
    for (;;) {
        const __m128d mask = loopStep(x, y, vre, vim, four, counter);
        if (_mm_movemask_pd(mask) == 0)
            break;
        if (--budget == 0) {
            const __m128d all = _mm_castsi128_pd(_mm_load_si128(reinterpret_cast<const __m128i *>(allbits)));
            counter.value = _mm_and_pd(counter.value, _mm_xor_pd(mask, all));
            break;
        }
    }
    _mm_store_pd(outputs, counter.value);

    unsigned char *out = *p;
    out[0] = static_cast<unsigned char>(static_cast<int>(outputs[0]));
    out[1] = static_cast<unsigned char>(static_cast<int>(outputs[1]));
    *p = out + 2;
}

// One pass of the escape-time loop, written once for every vector width:
// the SSE kernels, the wide kernels and the benchmark's floors all iterate
// with loopStep. On all lanes at once:
//   t = x*y; xx = x*x; yy = y*y; m = xx + yy       (m = |z|^2 of the iterate)
//   x = (xx - yy) + re; y = (t + t) + im            (the next iterate)
//   mask = m < 4; the counter counts the lanes whose mask is set
// The order of operations fixes the results bit for bit; the build forbids
// contraction into FMA.
//
// Everything here is forced inline and has internal linkage. This header is
// also compiled for AVX2 (where __AVX2__ adds the 256-bit overloads), and a
// function emitted out of line there would carry VEX code that the linker
// could then hand to callers on processors without AVX2.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>
#ifdef __AVX2__
#include <immintrin.h>
#endif

#define MANDEL_INLINE inline __attribute__((always_inline))

namespace {

MANDEL_INLINE __m128 vmul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
MANDEL_INLINE __m128 vadd(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
MANDEL_INLINE __m128 vsub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
MANDEL_INLINE __m128 vless(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
MANDEL_INLINE int vmovemask(__m128 a) { return _mm_movemask_ps(a); }

MANDEL_INLINE __m128d vmul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
MANDEL_INLINE __m128d vadd(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
MANDEL_INLINE __m128d vsub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
MANDEL_INLINE __m128d vless(__m128d a, __m128d b) { return _mm_cmplt_pd(a, b); }
MANDEL_INLINE int vmovemask(__m128d a) { return _mm_movemask_pd(a); }

#ifdef __AVX2__
// _CMP_LT_OS is the predicate of cmpltps: false for NaN.
MANDEL_INLINE __m256 vmul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
MANDEL_INLINE __m256 vadd(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
MANDEL_INLINE __m256 vsub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
MANDEL_INLINE __m256 vless(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
MANDEL_INLINE int vmovemask(__m256 a) { return _mm256_movemask_ps(a); }

MANDEL_INLINE __m256d vmul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
MANDEL_INLINE __m256d vadd(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
MANDEL_INLINE __m256d vsub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
MANDEL_INLINE __m256d vless(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
MANDEL_INLINE int vmovemask(__m256d a) { return _mm256_movemask_pd(a); }
#endif

// The SSE kernels' counters: lanes in the kernel's own precision, gaining
// (mask AND 1.0) on every pass.
struct FloatLaneCounter {
    __m128 value, one;
};
struct DoubleLaneCounter {
    __m128d value, one;
};

MANDEL_INLINE void countInside(FloatLaneCounter &c, __m128 mask) { c.value = _mm_add_ps(c.value, _mm_and_ps(mask, c.one)); }
MANDEL_INLINE void countInside(DoubleLaneCounter &c, __m128d mask) { c.value = _mm_add_pd(c.value, _mm_and_pd(mask, c.one)); }

// The wide kernels' counter: integer lanes as wide as the mask's, which
// gain 1 by subtracting the mask (all ones is -1). A count never exceeds
// 239, so it equals the float counter's exactly.
MANDEL_INLINE void countInside(__m128i &c, __m128 mask) { c = _mm_sub_epi32(c, _mm_castps_si128(mask)); }
MANDEL_INLINE void countInside(__m128i &c, __m128d mask) { c = _mm_sub_epi64(c, _mm_castpd_si128(mask)); }
#ifdef __AVX2__
MANDEL_INLINE void countInside(__m256i &c, __m256 mask) { c = _mm256_sub_epi32(c, _mm256_castps_si256(mask)); }
MANDEL_INLINE void countInside(__m256i &c, __m256d mask) { c = _mm256_sub_epi64(c, _mm256_castpd_si256(mask)); }
#endif

// One pass: iterates x, y, counts the lanes whose current iterate is inside
// and returns the mask of those lanes. The mask is taken before x and y
// move on (it depends on m alone), which saves the SSE loop a register copy.
template <typename V, typename Counter>
MANDEL_INLINE V loopStep(V &x, V &y, V re, V im, V four, Counter &counter)
{
    const V t = vmul(x, y);
    const V xx = vmul(x, x);
    const V yy = vmul(y, y);
    const V m = vadd(xx, yy);
    const V mask = vless(m, four);
    x = vadd(vsub(xx, yy), re);
    y = vadd(vadd(t, t), im);
    countInside(counter, mask);
    return mask;
}

} // namespace

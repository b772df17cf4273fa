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

// vfill(V(), v): every lane v.
MANDEL_INLINE __m128 vfill(__m128, double v) { return _mm_set1_ps(static_cast<float>(v)); }
MANDEL_INLINE __m128d vfill(__m128d, double v) { return _mm_set1_pd(v); }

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
MANDEL_INLINE __m256 vfill(__m256, double v) { return _mm256_set1_ps(static_cast<float>(v)); }
MANDEL_INLINE __m256d vfill(__m256d, double v) { return _mm256_set1_pd(v); }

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

// One pass: iterates x, y and returns the mask of the lanes whose current
// iterate is inside. The mask is taken before x and y move on (it depends
// on m alone), which saves the SSE loop a register copy.
template <typename V>
MANDEL_INLINE V iterate(V &x, V &y, V re, V im, V four)
{
    const V t = vmul(x, y);
    const V xx = vmul(x, x);
    const V yy = vmul(y, y);
    const V m = vadd(xx, yy);
    const V mask = vless(m, four);
    x = vadd(vsub(xx, yy), re);
    y = vadd(vadd(t, t), im);
    return mask;
}

// The SSE kernels' pass: one vector, its own counter.
template <typename V, typename Counter>
MANDEL_INLINE V loopStep(V &x, V &y, V re, V im, V four, Counter &counter)
{
    const V mask = iterate(x, y, re, im, four);
    countInside(counter, mask);
    return mask;
}

// The wide kernels' pass, loopStep4: four vectors at once. Their masks are
// packed with signed saturation into one byte per float lane (two equal
// bytes per double lane), and one byte counter counts them all by
// subtracting the packed mask (all ones is -1). Counts never exceed 239,
// so bytes hold them exactly. Packing works within each 128-bit half, so
// byte 4s + b holds lane b of group s, where group s is half s / 4 of
// vector s % 4 (four float lanes, or two double lanes each doubled).
// loopStep4 returns the packed mask; its sign bits (packedSigns) have
// group s's lanes in bits 4s .. 4s + 3. The light batches count the packed
// mask only where a group is still live; the slots count all of it.
MANDEL_INLINE __m128i packMasks(__m128 m0, __m128 m1, __m128 m2, __m128 m3)
{
    return _mm_packs_epi16(_mm_packs_epi32(_mm_castps_si128(m0), _mm_castps_si128(m1)),
                           _mm_packs_epi32(_mm_castps_si128(m2), _mm_castps_si128(m3)));
}
MANDEL_INLINE __m128i packMasks(__m128d m0, __m128d m1, __m128d m2, __m128d m3)
{
    return _mm_packs_epi16(_mm_packs_epi32(_mm_castpd_si128(m0), _mm_castpd_si128(m1)),
                           _mm_packs_epi32(_mm_castpd_si128(m2), _mm_castpd_si128(m3)));
}
MANDEL_INLINE void countPacked(__m128i &c, __m128i packed) { c = _mm_sub_epi8(c, packed); }
// Four SSE vectors hold four groups: the fields of the other four read as
// inside.
MANDEL_INLINE unsigned packedSigns(__m128i packed) { return static_cast<unsigned>(_mm_movemask_epi8(packed)) | 0xffff0000u; }
#ifdef __AVX2__
MANDEL_INLINE __m256i packMasks(__m256 m0, __m256 m1, __m256 m2, __m256 m3)
{
    return _mm256_packs_epi16(_mm256_packs_epi32(_mm256_castps_si256(m0), _mm256_castps_si256(m1)),
                              _mm256_packs_epi32(_mm256_castps_si256(m2), _mm256_castps_si256(m3)));
}
MANDEL_INLINE __m256i packMasks(__m256d m0, __m256d m1, __m256d m2, __m256d m3)
{
    return _mm256_packs_epi16(_mm256_packs_epi32(_mm256_castpd_si256(m0), _mm256_castpd_si256(m1)),
                              _mm256_packs_epi32(_mm256_castpd_si256(m2), _mm256_castpd_si256(m3)));
}
MANDEL_INLINE void countPacked(__m256i &c, __m256i packed) { c = _mm256_sub_epi8(c, packed); }
MANDEL_INLINE unsigned packedSigns(__m256i packed) { return static_cast<unsigned>(_mm256_movemask_epi8(packed)); }
#endif

template <typename V>
MANDEL_INLINE auto loopStep4(V *x, V *y, const V *re, const V *im, V four)
{
    const V m0 = iterate(x[0], y[0], re[0], im[0], four);
    const V m1 = iterate(x[1], y[1], re[1], im[1], four);
    const V m2 = iterate(x[2], y[2], re[2], im[2], four);
    const V m3 = iterate(x[3], y[3], re[3], im[3], four);
    return packMasks(m0, m1, m2, m3);
}

// The same, counted: every lane inside gains one.
template <typename V, typename Bytes>
MANDEL_INLINE Bytes loopStep4(V *x, V *y, const V *re, const V *im, V four, Bytes &counter)
{
    const Bytes packed = loopStep4(x, y, re, im, four);
    countPacked(counter, packed);
    return packed;
}

// Some group's four bits of packedSigns are all zero: the classic test for
// a zero byte, on fields of four bits. It may flag more groups than are
// out, but never none when one is.
MANDEL_INLINE bool someGroupOut(unsigned w)
{
    return ((w - 0x11111111u) & ~w & 0x88888888u) != 0;
}

// Lane-wise AND, for masks and for values selected by a mask (the
// explore kernels count with it).
MANDEL_INLINE __m128 vand(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
MANDEL_INLINE __m128d vand(__m128d a, __m128d b) { return _mm_and_pd(a, b); }
#ifdef __AVX2__
MANDEL_INLINE __m256 vand(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
MANDEL_INLINE __m256d vand(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
#endif

} // namespace

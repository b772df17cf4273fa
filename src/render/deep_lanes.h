// The deep kernels' vector operations, for the SSE2 and AVX2 widths. The
// intrinsics come from render/step.h, the one place that includes them;
// everything here is forced inline with internal linkage for the same
// reason as there.
#pragma once

#include "render/deep_job.h"
#include "render/step.h"

namespace {

struct SseDouble {
    using V = __m128d;
    static constexpr int WIDTH = 2;

    // Z, the gate and the calm radius of the entries p[0][t], p[1][t], one
    // lane each.
    static MANDEL_INLINE void load(const DeepEntry *const *p, uint32_t t, V &zr, V &zi, V &gate, V &calm)
    {
        const V a = _mm_loadu_pd(&p[0][t].twoRe), b = _mm_loadu_pd(&p[1][t].twoRe);
        zr = _mm_unpacklo_pd(a, b);
        zi = _mm_unpackhi_pd(a, b);
        const V g = _mm_loadu_pd(&p[0][t].gate), h = _mm_loadu_pd(&p[1][t].gate);
        gate = _mm_unpacklo_pd(g, h);
        calm = _mm_unpackhi_pd(g, h);
    }
    static MANDEL_INLINE V set(const double *v) { return _mm_loadu_pd(v); }
    // All ones in lane l alone, and a with x in the lanes of such a mask.
    static MANDEL_INLINE V lane(int l) { return _mm_castsi128_pd(_mm_set_epi64x(-(l == 1), -(l == 0))); }
    static MANDEL_INLINE V blend(V a, double x, V mask) { return _mm_or_pd(_mm_andnot_pd(mask, a), _mm_and_pd(mask, _mm_set1_pd(x))); }
    static MANDEL_INLINE void put(double *v, V a) { _mm_storeu_pd(v, a); }
    static MANDEL_INLINE V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static MANDEL_INLINE V orv(V a, V b) { return _mm_or_pd(a, b); }
    static MANDEL_INLINE V notLess(V a, V b) { return _mm_cmpnlt_pd(a, b); }
    static MANDEL_INLINE int bits(V a) { return _mm_movemask_pd(a); }
    static MANDEL_INLINE bool any(V a) { return _mm_movemask_pd(a) != 0; }
};

#ifdef __AVX2__
struct Avx2Double {
    using V = __m256d;
    static constexpr int WIDTH = 4;

    static MANDEL_INLINE void load(const DeepEntry *const *p, uint32_t t, V &zr, V &zi, V &gate, V &calm)
    {
        const V r0 = _mm256_loadu_pd(&p[0][t].twoRe), r1 = _mm256_loadu_pd(&p[1][t].twoRe);
        const V r2 = _mm256_loadu_pd(&p[2][t].twoRe), r3 = _mm256_loadu_pd(&p[3][t].twoRe);
        const V t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
        const V t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
        zr = _mm256_permute2f128_pd(t0, t2, 0x20);
        gate = _mm256_permute2f128_pd(t0, t2, 0x31);
        zi = _mm256_permute2f128_pd(t1, t3, 0x20);
        calm = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    static MANDEL_INLINE V set(const double *v) { return _mm256_loadu_pd(v); }
    static MANDEL_INLINE V lane(int l)
    {
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_set1_epi64x(l), _mm256_set_epi64x(3, 2, 1, 0)));
    }
    static MANDEL_INLINE V blend(V a, double x, V mask) { return _mm256_blendv_pd(a, _mm256_set1_pd(x), mask); }
    static MANDEL_INLINE void put(double *v, V a) { _mm256_storeu_pd(v, a); }
    static MANDEL_INLINE V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static MANDEL_INLINE V orv(V a, V b) { return _mm256_or_pd(a, b); }
    // _CMP_NLT_US: true where a < b is false, NaN included.
    static MANDEL_INLINE V notLess(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLT_US); }
    static MANDEL_INLINE int bits(V a) { return _mm256_movemask_pd(a); }
    static MANDEL_INLINE bool any(V a) { return !_mm256_testz_pd(a, a); }
};
#endif

// The deep work's floating-point mode on the calling thread, for as long
// as it lives: no flush-to-zero, no denormals-are-zero (on ARM, FPCR's FZ
// bit clear; SIMDe's _mm_setcsr sets only the rounding there).
#if defined(__aarch64__)
class GradualUnderflow {
public:
    GradualUnderflow()
    {
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        asm volatile("msr fpcr, %0" : : "r"(saved & ~FZ));
    }
    ~GradualUnderflow() { asm volatile("msr fpcr, %0" : : "r"(saved)); }

private:
    static constexpr uint64_t FZ = 1u << 24;
    uint64_t saved;
};
#else
class GradualUnderflow {
public:
    GradualUnderflow() : saved(_mm_getcsr()) { _mm_setcsr(saved & ~(FTZ | DAZ)); }
    ~GradualUnderflow() { _mm_setcsr(saved); }

private:
    static constexpr unsigned FTZ = 1u << 15, DAZ = 1u << 6;
    unsigned saved;
};
#endif

} // namespace

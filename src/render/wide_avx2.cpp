// The avx2 kernel: four 256-bit vectors in flight, each holding two groups
// (one per 128-bit half). This file alone is compiled for AVX2, and it is
// only called once the processor has been seen to have it.
#include "render/wide_engine.h"

namespace {

// The byte counter on AVX2: slot s's counts are its dword s.
struct Avx2Counter {
    // The counts of every slot, with the lanes inside in `packed` read as 0.
    static MANDEL_INLINE void storeFinal(uint32_t *counts, __m256i counter, __m256i packed)
    {
        _mm256_store_si256(reinterpret_cast<__m256i *>(counts), _mm256_andnot_si256(packed, counter));
    }

    template <int S>
    static MANDEL_INLINE void clearCounts(__m256i &counter)
    {
        counter = _mm256_blend_epi32(counter, _mm256_setzero_si256(), 1 << S);
    }

    // All ones in the dwords of the first n slots.
    static MANDEL_INLINE __m256i firstSlots(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }

    static MANDEL_INLINE __m256i andBytes(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }

    // live without the slots whose lanes are all out in packed.
    static MANDEL_INLINE __m256i withoutOut(__m256i packed, __m256i live)
    {
        return _mm256_andnot_si256(_mm256_cmpeq_epi32(packed, _mm256_setzero_si256()), live);
    }

    static MANDEL_INLINE bool none(__m256i live) { return _mm256_testz_si256(live, live); }
};

// The blend masks of one half: four 32-bit elements, or two 64-bit ones.
template <int H>
constexpr int HALF_FLOATS = H ? 0xf0 : 0x0f;
template <int H>
constexpr int HALF_DOUBLES = H ? 0xc : 0x3;

struct Avx2FloatLanes : Avx2Counter {
    using V = __m256;
    using Bytes = __m256i;
    using Group = FloatGroup;
    static constexpr int SLOTS = 2;

    static MANDEL_INLINE V fours() { return _mm256_set1_ps(4.0f); }

    // Vector k of a batch: groups k and k + 4.
    template <int K>
    static MANDEL_INLINE void join(const Group *g, V &re, V &im)
    {
        re = _mm256_set_m128(g[K + 4].re, g[K].re);
        im = _mm256_set_m128(_mm_set1_ps(g[K + 4].im), _mm_set1_ps(g[K].im));
    }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, V &re, V &im, const Group &g)
    {
        x = _mm256_blend_ps(x, _mm256_setzero_ps(), HALF_FLOATS<H>);
        y = _mm256_blend_ps(y, _mm256_setzero_ps(), HALF_FLOATS<H>);
        re = _mm256_insertf128_ps(re, g.re, H);
        im = _mm256_insertf128_ps(im, _mm_set1_ps(g.im), H);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, V &re, V &im)
    {
        x = _mm256_blend_ps(x, _mm256_setzero_ps(), HALF_FLOATS<H>);
        y = _mm256_blend_ps(y, _mm256_setzero_ps(), HALF_FLOATS<H>);
        re = _mm256_blend_ps(re, _mm256_setzero_ps(), HALF_FLOATS<H>);
        im = _mm256_blend_ps(im, _mm256_setzero_ps(), HALF_FLOATS<H>);
    }

    static MANDEL_INLINE void store(unsigned char *out, uint32_t counts) { std::memcpy(out, &counts, 4); }
};

struct Avx2DoubleLanes : Avx2Counter {
    using V = __m256d;
    using Bytes = __m256i;
    using Group = DoubleGroup;
    static constexpr int SLOTS = 2;

    static MANDEL_INLINE V fours() { return _mm256_set1_pd(4.0); }

    template <int K>
    static MANDEL_INLINE void join(const Group *g, V &re, V &im)
    {
        re = _mm256_set_m128d(g[K + 4].re, g[K].re);
        im = _mm256_set_m128d(_mm_set1_pd(g[K + 4].im), _mm_set1_pd(g[K].im));
    }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, V &re, V &im, const Group &g)
    {
        x = _mm256_blend_pd(x, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        y = _mm256_blend_pd(y, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        re = _mm256_insertf128_pd(re, g.re, H);
        im = _mm256_insertf128_pd(im, _mm_set1_pd(g.im), H);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, V &re, V &im)
    {
        x = _mm256_blend_pd(x, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        y = _mm256_blend_pd(y, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        re = _mm256_blend_pd(re, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        im = _mm256_blend_pd(im, _mm256_setzero_pd(), HALF_DOUBLES<H>);
    }

    // Each double lane's count is in two bytes: 0 and 2.
    static MANDEL_INLINE void store(unsigned char *out, uint32_t counts)
    {
        out[0] = static_cast<unsigned char>(counts);
        out[1] = static_cast<unsigned char>(counts >> 16);
    }
};

} // namespace

void previewAvx2(WideJob *job)
{
    PreviewWork work(job);
    runWide<Avx2DoubleLanes>(work);
}

void floatPassAvx2(WideJob *job)
{
    FloatWork work(job);
    runWide<Avx2FloatLanes>(work);
}

void doublePassAvx2(WideJob *job)
{
    DoubleWork work(job);
    runWide<Avx2DoubleLanes>(work);
}

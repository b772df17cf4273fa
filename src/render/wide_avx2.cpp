// The avx2 kernel: 256-bit vectors holding two groups each (the low and
// the high 128 bits), several in flight. This file alone is compiled for
// AVX2, and it is only called once the processor has been seen to have it.
#include "render/wide_engine.h"

namespace {

constexpr int AVX2_VECTORS = 4;

// The blend mask of one half: four 32-bit elements, or two 64-bit ones.
template <int H>
constexpr int HALF_WORDS = H ? 0xf0 : 0x0f;
template <int H>
constexpr int HALF_DOUBLES = H ? 0xc : 0x3;

struct Avx2FloatLanes {
    using V = __m256;
    using C = __m256i;
    using Group = FloatGroup;
    static constexpr int SLOTS = 2, FIELD = 4;

    static MANDEL_INLINE V fours() { return _mm256_set1_ps(4.0f); }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, C &c, V &re, V &im, const Group &g)
    {
        x = _mm256_blend_ps(x, _mm256_setzero_ps(), HALF_WORDS<H>);
        y = _mm256_blend_ps(y, _mm256_setzero_ps(), HALF_WORDS<H>);
        c = _mm256_blend_epi32(c, _mm256_setzero_si256(), HALF_WORDS<H>);
        re = _mm256_insertf128_ps(re, g.re, H);
        im = _mm256_insertf128_ps(im, _mm_set1_ps(g.im), H);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, C &c, V &re, V &im)
    {
        x = _mm256_blend_ps(x, _mm256_setzero_ps(), HALF_WORDS<H>);
        y = _mm256_blend_ps(y, _mm256_setzero_ps(), HALF_WORDS<H>);
        c = _mm256_blend_epi32(c, _mm256_setzero_si256(), HALF_WORDS<H>);
        re = _mm256_blend_ps(re, _mm256_setzero_ps(), HALF_WORDS<H>);
        im = _mm256_blend_ps(im, _mm256_setzero_ps(), HALF_WORDS<H>);
    }

    template <int H>
    static MANDEL_INLINE uint32_t counts(C c)
    {
        const __m128i half = _mm256_extracti128_si256(c, H);
        const __m128i words = _mm_packs_epi32(half, half);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }

    static MANDEL_INLINE void store(unsigned char *out, uint32_t bytes) { std::memcpy(out, &bytes, 4); }
};

struct Avx2DoubleLanes {
    using V = __m256d;
    using C = __m256i;
    using Group = DoubleGroup;
    static constexpr int SLOTS = 2, FIELD = 2;

    static MANDEL_INLINE V fours() { return _mm256_set1_pd(4.0); }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, C &c, V &re, V &im, const Group &g)
    {
        x = _mm256_blend_pd(x, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        y = _mm256_blend_pd(y, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        c = _mm256_blend_epi32(c, _mm256_setzero_si256(), HALF_WORDS<H>);
        re = _mm256_insertf128_pd(re, g.re, H);
        im = _mm256_insertf128_pd(im, _mm_set1_pd(g.im), H);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, C &c, V &re, V &im)
    {
        x = _mm256_blend_pd(x, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        y = _mm256_blend_pd(y, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        c = _mm256_blend_epi32(c, _mm256_setzero_si256(), HALF_WORDS<H>);
        re = _mm256_blend_pd(re, _mm256_setzero_pd(), HALF_DOUBLES<H>);
        im = _mm256_blend_pd(im, _mm256_setzero_pd(), HALF_DOUBLES<H>);
    }

    template <int H>
    static MANDEL_INLINE uint32_t counts(C c)
    {
        const __m128i half = _mm256_extracti128_si256(c, H);
        const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(half)) & 0xff;
        const uint32_t high = static_cast<uint32_t>(_mm_extract_epi16(half, 4)) & 0xff;
        return low | high << 8;
    }

    static MANDEL_INLINE void store(unsigned char *out, uint32_t bytes)
    {
        out[0] = static_cast<unsigned char>(bytes);
        out[1] = static_cast<unsigned char>(bytes >> 8);
    }
};

} // namespace

void previewAvx2(WideJob *job)
{
    PreviewWork work(job);
    runWide<Avx2DoubleLanes, AVX2_VECTORS>(work);
}

void floatPassAvx2(WideJob *job)
{
    FloatWork work(job);
    runWide<Avx2FloatLanes, AVX2_VECTORS>(work);
}

void doublePassAvx2(WideJob *job)
{
    DoubleWork work(job);
    runWide<Avx2DoubleLanes, AVX2_VECTORS>(work);
}

// The kernel set of AVX2, for the row avx2 of the kernel table
// (render/kernel_choice.cpp): every engine's body compiled for 256-bit
// vectors. This file alone is compiled for AVX2, and what it defines is
// only called once the processor has been seen to have it.
// - the frame passes: four 256-bit vectors in flight, each holding two
//   groups (one per 128-bit half);
// - the throughput floor's chains on them;
// - explore lanes: four vectors in flight;
// - deep lanes: two vectors of four lanes in flight.
#include "render/deep_engine.h"
#include "render/explore_lanes.h"
#include "render/independent_chains.h"
#include "render/kernel_sets.h"
#include "render/wide.h"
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

// A vector from its two halves, half h replaced, half h cleared.
MANDEL_INLINE __m256 halves(__m128 high, __m128 low) { return _mm256_set_m128(high, low); }
MANDEL_INLINE __m256d halves(__m128d high, __m128d low) { return _mm256_set_m128d(high, low); }
template <int H>
MANDEL_INLINE __m256 withHalf(__m256 v, __m128 half) { return _mm256_insertf128_ps(v, half, H); }
template <int H>
MANDEL_INLINE __m256d withHalf(__m256d v, __m128d half) { return _mm256_insertf128_pd(v, half, H); }
template <int H>
MANDEL_INLINE __m256 clearHalf(__m256 v) { return _mm256_blend_ps(v, _mm256_setzero_ps(), H ? 0xf0 : 0x0f); }
template <int H>
MANDEL_INLINE __m256d clearHalf(__m256d v) { return _mm256_blend_pd(v, _mm256_setzero_pd(), H ? 0xc : 0x3); }

// Slot s is half s / 4 of vector s % 4: two groups per vector.
template <typename G>
struct Avx2Lanes : Avx2Counter {
    using Group = G;
    using V = decltype(halves(G::re, G::re));
    using Bytes = __m256i;
    static constexpr int SLOTS = 2;

    // Vector k of a batch: groups k and k + 4.
    template <int K>
    static MANDEL_INLINE void join(const Group *g, V &re, V &im)
    {
        re = halves(g[K + 4].re, g[K].re);
        im = halves(broadcast(g[K + 4].im), broadcast(g[K].im));
    }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, V &re, V &im, const Group &g)
    {
        x = clearHalf<H>(x);
        y = clearHalf<H>(y);
        re = withHalf<H>(re, g.re);
        im = withHalf<H>(im, broadcast(g.im));
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, V &re, V &im)
    {
        x = clearHalf<H>(x);
        y = clearHalf<H>(y);
        re = clearHalf<H>(re);
        im = clearHalf<H>(im);
    }
};

using Avx2FloatLanes = Avx2Lanes<FloatGroup>;
using Avx2DoubleLanes = Avx2Lanes<DoubleGroup>;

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

void runChainsAvx2(int precision, int vectors, int passes)
{
    runChains<__m256, __m256d, __m256i>(precision, vectors, passes);
}

void exploreFloatAvx2(ExploreJob *job)
{
    runLanes<__m256, float, 4>(job);
}

void exploreDoubleAvx2(ExploreJob *job)
{
    runLanes<__m256d, double, 4>(job);
}

void deepRowsAvx2(DeepJob *job, DeepCounters *c)
{
    runDeep<Avx2Double, 2>(*job, *c);
}

// The kernel set of SSE2 (NEON on 64-bit ARM, through render/sse.h): every
// engine's body compiled for the baseline vectors, for the rows sse and
// sse-multi of the kernel table (render/kernel_choice.cpp):
// - sse-multi's frame passes: four SSE2 vectors in flight, one group each
//   (sse's own frame is the viewer's passes, render/passes.cpp);
// - the throughput floor's chains on sse-multi's vectors;
// - explore lanes: one vector (sse) or four in flight (sse-multi);
// - deep lanes: one vector of two lanes (sse), three in flight (sse-multi).
#include "render/deep_engine.h"
#include "render/explore_lanes.h"
#include "render/independent_chains.h"
#include "render/kernel_sets.h"
#include "render/wide.h"
#include "render/wide_engine.h"

namespace {

// The byte counter on SSE2: slot s's counts are its dword s.
struct SseCounter {
    // The counts of every slot, with the lanes inside in `packed` read as 0.
    static MANDEL_INLINE void storeFinal(uint32_t *counts, __m128i counter, __m128i packed)
    {
        _mm_store_si128(reinterpret_cast<__m128i *>(counts), _mm_andnot_si128(packed, counter));
    }

    template <int S>
    static MANDEL_INLINE void clearCounts(__m128i &counter)
    {
        const __m128i keep = _mm_set_epi32(S == 3 ? 0 : -1, S == 2 ? 0 : -1, S == 1 ? 0 : -1, S == 0 ? 0 : -1);
        counter = _mm_and_si128(counter, keep);
    }

    // All ones in the dwords of the first n slots.
    static MANDEL_INLINE __m128i firstSlots(int n) { return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_set_epi32(3, 2, 1, 0)); }

    static MANDEL_INLINE __m128i andBytes(__m128i a, __m128i b) { return _mm_and_si128(a, b); }

    // live without the slots whose lanes are all out in packed.
    static MANDEL_INLINE __m128i withoutOut(__m128i packed, __m128i live)
    {
        return _mm_andnot_si128(_mm_cmpeq_epi32(packed, _mm_setzero_si128()), live);
    }

    static MANDEL_INLINE bool none(__m128i live) { return _mm_movemask_epi8(live) == 0; }
};

// Slot s is vector s: a group fills a whole vector.
template <typename G>
struct SseLanes : SseCounter {
    using Group = G;
    using V = decltype(G::re);
    using Bytes = __m128i;
    static constexpr int SLOTS = 1;

    // Vector k of a batch: group k.
    template <int K>
    static MANDEL_INLINE void join(const Group *g, V &re, V &im)
    {
        re = g[K].re;
        im = broadcast(g[K].im);
    }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, V &re, V &im, const Group &g)
    {
        x = y = V();
        re = g.re;
        im = broadcast(g.im);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, V &re, V &im)
    {
        x = y = re = im = V();
    }
};

using SseFloatLanes = SseLanes<FloatGroup>;
using SseDoubleLanes = SseLanes<DoubleGroup>;

} // namespace

void previewSseMulti(WideJob *job)
{
    PreviewWork work(job);
    runWide<SseDoubleLanes>(work);
}

void floatPassSseMulti(WideJob *job)
{
    FloatWork work(job);
    runWide<SseFloatLanes>(work);
}

void doublePassSseMulti(WideJob *job)
{
    DoubleWork work(job);
    runWide<SseDoubleLanes>(work);
}

void runChainsSse(int precision, int vectors, int passes)
{
    runChains<__m128, __m128d, __m128i>(precision, vectors, passes);
}

void exploreFloatSse(ExploreJob *job)
{
    runLanes<__m128, float, 1>(job);
}

void exploreDoubleSse(ExploreJob *job)
{
    runLanes<__m128d, double, 1>(job);
}

void exploreFloatSseMulti(ExploreJob *job)
{
    runLanes<__m128, float, 4>(job);
}

void exploreDoubleSseMulti(ExploreJob *job)
{
    runLanes<__m128d, double, 4>(job);
}

void deepRowsSse(DeepJob *job, DeepCounters *c)
{
    runDeep<SseDouble, 1>(*job, *c);
}

void deepRowsSseMulti(DeepJob *job, DeepCounters *c)
{
    runDeep<SseDouble, 3>(*job, *c);
}

// The sse-multi kernel: SSE2 vectors, one group each, several in flight.
#include "render/wide_engine.h"

namespace {

// Vectors in flight: enough independent chains to cover the latency of
// one pass, few enough to stay in the sixteen registers.
constexpr int SSE_VECTORS = 4;

// One group fills the whole register, so the half index H goes unused, and load and idle overwrite
// x, y, re and im outright where the AVX2 lanes must blend.
struct SseFloatLanes {
    using V = __m128;
    using C = __m128i;
    using Group = FloatGroup;
    static constexpr int SLOTS = 1, FIELD = 4;

    static MANDEL_INLINE V fours() { return _mm_set1_ps(4.0f); }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, C &c, V &re, V &im, const Group &g)
    {
        x = _mm_setzero_ps();
        y = _mm_setzero_ps();
        c = _mm_setzero_si128();
        re = g.re;
        im = _mm_set1_ps(g.im);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, C &c, V &re, V &im)
    {
        // With re and im zero too, x and y stay 0 and |z|^2 stays below 4, so an empty slot never
        // reports an exit.
        x = y = re = im = _mm_setzero_ps();
        c = _mm_setzero_si128();
    }

    template <int H>
    static MANDEL_INLINE uint32_t counts(C c)
    {
        const __m128i words = _mm_packs_epi32(c, c);
        // The second pack must be unsigned: a signed one would cap counts at 127, and they reach
        // 239. Lanes 5, 239, 0, 12 give 0x0c00ef05, which store writes lane 0 first.
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }

    static MANDEL_INLINE void store(unsigned char *out, uint32_t bytes) { std::memcpy(out, &bytes, 4); }
};

struct SseDoubleLanes {
    using V = __m128d;
    using C = __m128i;
    using Group = DoubleGroup;
    static constexpr int SLOTS = 1, FIELD = 2;

    static MANDEL_INLINE V fours() { return _mm_set1_pd(4.0); }

    template <int H>
    static MANDEL_INLINE void load(V &x, V &y, C &c, V &re, V &im, const Group &g)
    {
        x = _mm_setzero_pd();
        y = _mm_setzero_pd();
        c = _mm_setzero_si128();
        re = g.re;
        im = _mm_set1_pd(g.im);
    }

    template <int H>
    static MANDEL_INLINE void idle(V &x, V &y, C &c, V &re, V &im)
    {
        x = y = re = im = _mm_setzero_pd();
        c = _mm_setzero_si128();
    }

    template <int H>
    static MANDEL_INLINE uint32_t counts(C c)
    {
        const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(c)) & 0xff;
        // Word 4 is the bottom of the upper 64-bit lane. Counts 7 and 200 give 0xc807, adjacent
        // bytes, unlike the AVX2 layout with its gap.
        const uint32_t high = static_cast<uint32_t>(_mm_extract_epi16(c, 4)) & 0xff;
        return low | high << 8;
    }

    static MANDEL_INLINE void store(unsigned char *out, uint32_t bytes)
    {
        out[0] = static_cast<unsigned char>(bytes);
        out[1] = static_cast<unsigned char>(bytes >> 8);
    }
};

} // namespace

// The preview runs in double lanes whatever the frame's precision. The work object is the thread's
// own cursor; only the chunk counter in job is shared.
void previewSseMulti(WideJob *job)
{
    PreviewWork work(job);
    runWide<SseDoubleLanes, SSE_VECTORS>(work);
}

void floatPassSseMulti(WideJob *job)
{
    FloatWork work(job);
    runWide<SseFloatLanes, SSE_VECTORS>(work);
}

// Each group covers two pixels, so a computed block of four takes two groups.
void doublePassSseMulti(WideJob *job)
{
    DoubleWork work(job);
    runWide<SseDoubleLanes, SSE_VECTORS>(work);
}

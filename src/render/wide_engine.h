// The wide kernels' engine: four vectors in flight, each holding SLOTS
// groups of lanes (one per 128 bits), fed from a thread's work in the order
// the SSE passes walk it.
//
// Every group runs as if it ran alone. Its slot starts it at x = y = 0 with
// a zero count and its own budget end, 239 passes after it came in. Each
// pass is loopStep4: all four vectors iterate, and the masks of all lanes
// come back as one word w, four bits per slot (render/step.h). A group
// leaves at the first pass on which its own bits are all zero, whatever
// the other slots do, or at the end of its own budget, where the lanes
// still inside are cleared, exactly the SSE kernel's rule; its counts are
// read at that pass. The slot then takes the next group of the work at
// once. A slot with no work left iterates the point 0, which never leaves.
//
// Included by one source file per instruction set, and everything here has
// internal linkage (see render/step.h).
#pragma once

#include "mandel/globals.h"
#include "render/kernels.h"
#include "render/passes.h"
#include "render/step.h"
#include "render/wide.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// A group of the float pass: four lanes, one row.
struct FloatGroup {
    __m128 re;
    float im;
    unsigned char *out;
    bool light; // its block's preview count says it will be short
};

// A group of the preview or of the double pass: two lanes.
struct DoubleGroup {
    __m128d re;
    double im;
    unsigned char *out;
    bool light;
};

// A group's im in every lane of its 128 bits.
MANDEL_INLINE __m128 broadcast(float v) { return _mm_set1_ps(v); }
MANDEL_INLINE __m128d broadcast(double v) { return _mm_set1_pd(v); }

// A group's counts from its dword of the byte counter: four bytes, or two
// (bytes 0 and 2) for two double lanes, each counted in two bytes.
MANDEL_INLINE void storeCounts(const FloatGroup &, unsigned char *out, uint32_t counts)
{
    std::memcpy(out, &counts, 4);
}
MANDEL_INLINE void storeCounts(const DoubleGroup &, unsigned char *out, uint32_t counts)
{
    out[0] = static_cast<unsigned char>(counts);
    out[1] = static_cast<unsigned char>(counts >> 16);
}

// A preview count 1 .. limit, in one comparison (0 wraps round).
MANDEL_INLINE bool escapesWithin(unsigned char count, unsigned limit)
{
    return count - 1u < limit;
}

// Calls f(std::integral_constant<int, I>()) for I = 0 .. N - 1, so that the
// vector and slot indices are constants in the code it generates.
template <int... I, typename F>
MANDEL_INLINE void unrolled(std::integer_sequence<int, I...>, F &&f)
{
    (f(std::integral_constant<int, I>()), ...);
}

template <int N, typename F>
MANDEL_INLINE void forEach(F &&f)
{
    unrolled(std::make_integer_sequence<int, N>(), f);
}

// The next chunk of four rows for this thread.
MANDEL_INLINE int takeChunk(int *next)
{
    return __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
}

// The preview's groups, row by row: two cells each at xcur and
// xstep + xcur, xcur moving on by (xstep + xstep) as in preMandel.
class PreviewWork {
public:
    explicit PreviewWork(WideJob *job)
        : job(job), cols(MAXX / 4), rows(MAXY / 4), xstep((job->xru - job->xld) / cols),
          ystep((job->yru - job->yld) / rows), xstep2(xstep + xstep), i(cols)
    {
    }

    MANDEL_INLINE bool next(DoubleGroup *g)
    {
        if (i == cols && !nextRow())
            return false;
        g->re = _mm_set_pd(xstep + xcur, xcur);
        g->im = ycur;
        g->out = row + i;
        g->light = false;
        xcur = xstep2 + xcur;
        i += 2;
        return true;
    }

private:
    bool nextRow()
    {
        if (++j >= chunkEnd) {
            if (exhausted)
                return false;
            j = 4 * takeChunk(&job->previewChunk);
            exhausted = j >= rows;
            if (exhausted)
                return false;
            chunkEnd = j + 4 < rows ? j + 4 : rows;
        }
        xcur = job->xld;
        ycur = job->yru - j * ystep;
        row = previewBufferOriginal + j * cols;
        i = 0;
        return true;
    }

    WideJob *job;
    const int cols, rows;
    const double xstep, ystep, xstep2;
    int i, j = -1, chunkEnd = 0;
    bool exhausted = false;
    double xcur = 0, ycur = 0;
    unsigned char *row = nullptr;
};

// The image rows of a chunk, and the filtered preview row they consult,
// which the thread taking the chunk writes first.
class ImageRows {
public:
    explicit ImageRows(WideJob *job)
        : job(job), xstep((job->xru - job->xld) / MAXX), ystep((job->yru - job->yld) / MAXY),
          xstep2(xstep + xstep), xstep3(xstep * 3.0), xstep4(xstep * 4.0)
    {
    }

protected:
    // Moves to the next row of the thread's work; false once there is none.
    bool nextRow()
    {
        if (++j >= chunkEnd) {
            if (exhausted)
                return false;
            const int chunk = takeChunk(&job->passChunk);
            j = 4 * chunk;
            exhausted = j >= MAXY;
            if (exhausted)
                return false;
            chunkEnd = j + 4 < MAXY ? j + 4 : MAXY;
            if (chunk < MAXY / 4)
                dilatePreviewRow(chunk, MAXX / 4, MAXY / 4);
        }
        xcur = job->xld;
        ycur = job->yru - j * ystep;
        row = buffer + j * MAXX;
        cell = previewBufferFiltered + (MAXX / 4) * (j / 4);
        i = 0;
        return true;
    }

    WideJob *job;
    const double xstep, ystep, xstep2, xstep3, xstep4;
    int j = -1, chunkEnd = 0, i = MAXX;
    bool exhausted = false;
    double xcur = 0, ycur = 0;
    unsigned char *row = nullptr;
    const unsigned char *cell = nullptr;
};

// mandelFloat's groups: lanes xcur, xstep + xcur, (xstep + xstep) + xcur,
// xstep * 3.0 + xcur formed in double and rounded; xcur moves on by
// xstep * 4.0 past every block, computed or skipped.
class FloatWork : public ImageRows {
public:
    explicit FloatWork(WideJob *job) : ImageRows(job), low(_mm_set_pd(xstep, -0.0)), high(_mm_set_pd(xstep3, xstep2))
    {
    }

    MANDEL_INLINE bool next(FloatGroup *g)
    {
        for (;;) {
            if (i == MAXX) {
                if (!nextRow())
                    return false;
                ycurf = static_cast<float>(ycur);
            }
            const bool isLight = escapesWithin(previewBufferOriginal[cell - previewBufferFiltered], job->lightCount);
            const bool culled = *cell++ == 0;
            unsigned char *p = row + i;
            const __m128d x = _mm_set1_pd(xcur);
            xcur = xstep4 + xcur;
            i += 4;
            if (culled) {
                std::memset(p, 0, 4);
                continue;
            }
            // -0.0 + xcur is xcur itself, whatever its sign.
            g->re = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(low, x)), _mm_cvtpd_ps(_mm_add_pd(high, x)));
            g->im = ycurf;
            g->out = p;
            g->light = isLight;
            return true;
        }
    }

private:
    const __m128d low, high;
    float ycurf = 0;
};

// mandelDouble's groups: two per computed block, at xcur and at
// (xstep + xstep) + xcur, each moving xcur on by (xstep + xstep); a skipped
// block moves it on by xstep * 4.0.
class DoubleWork : public ImageRows {
public:
    explicit DoubleWork(WideJob *job) : ImageRows(job) {}

    MANDEL_INLINE bool next(DoubleGroup *g)
    {
        if (second) {
            second = false;
            take(g, row + i - 2);
            return true;
        }
        for (;;) {
            if (i == MAXX && !nextRow())
                return false;
            unsigned char *p = row + i;
            i += 4;
            isLight = escapesWithin(previewBufferOriginal[cell - previewBufferFiltered], job->lightCount);
            if (*cell++ == 0) {
                std::memset(p, 0, 4);
                xcur = xstep4 + xcur;
                continue;
            }
            take(g, p);
            second = true;
            return true;
        }
    }

private:
    MANDEL_INLINE void take(DoubleGroup *g, unsigned char *p)
    {
        g->re = _mm_set_pd(xstep + xcur, xcur);
        g->im = ycur;
        g->out = p;
        g->light = isLight;
        xcur = xstep2 + xcur;
    }

    bool second = false, isLight = false;
};

// Light groups run in batches of their own, a whole set of slots at a
// time, each batch to its end with no exit branch per group: a group is
// frozen by the live mask at the pass it leaves (its counter stops; after
// 239 passes the lanes still inside read 0), and the batch is looked at
// only every four passes. Most light groups leave within a few passes,
// where a mispredicted exit each would cost more than their arithmetic.
template <typename Lanes>
class LightBatch {
public:
    using Group = typename Lanes::Group;
    static constexpr int N = 4 * Lanes::SLOTS;

    MANDEL_INLINE void add(const Group &g)
    {
        groups[count++] = g;
        if (count == N)
            run();
    }

    // Runs the groups added so far.
    __attribute__((noinline)) void run()
    {
        using V = typename Lanes::V;
        using Bytes = typename Lanes::Bytes;
        if (count == 0)
            return;
        for (int s = count; s < N; s++)
            std::memset(&groups[s], 0, sizeof groups[s]);
        V x[4] = {}, y[4] = {}, re[4], im[4];
        forEach<4>([&](auto k) __attribute__((always_inline)) { Lanes::template join<k>(groups, re[k], im[k]); });
        const V four = vfill(V(), 4.0);
        Bytes counter = {}, live = Lanes::firstSlots(count), packed = {};
        auto pass = [&]() __attribute__((always_inline)) {
            packed = loopStep4(x, y, re, im, four);
            countPacked(counter, Lanes::andBytes(packed, live));
            live = Lanes::withoutOut(packed, live);
        };
        int passes = 0;
        while (passes + 4 <= ITERATION_BUDGET) {
            pass(), pass(), pass(), pass();
            passes += 4;
            if (Lanes::none(live))
                break;
        }
        while (passes < ITERATION_BUDGET && !Lanes::none(live)) {
            pass();
            passes++;
        }
        alignas(32) uint32_t counts[8];
        Lanes::storeFinal(counts, counter, Lanes::andBytes(packed, live));
        for (int s = 0; s < count; s++)
            storeCounts(groups[s], groups[s].out, counts[s]);
        count = 0;
    }

private:
    Group groups[N];
    int count = 0;
};

// The engine. Lanes describes one vector type: V, the byte counter Bytes,
// Group, SLOTS groups per vector, how a slot takes a group (load), stops
// (idle) and gives its counts (storeFinal), and what LightBatch needs
// (join, firstSlots, andBytes, withoutOut, none).
//
// Which slot leaves cannot be predicted, but the code of each slot is its
// own, with the vector index a constant: the vectors whose groups go on
// are not touched and keep iterating while a slot is refilled.
template <typename Lanes, typename Work>
void runWide(Work &work)
{
    using V = typename Lanes::V;
    using Bytes = typename Lanes::Bytes;
    using Group = typename Lanes::Group;
    constexpr int N = 4 * Lanes::SLOTS;

    LightBatch<Lanes> batch;
    V x[4] = {}, y[4] = {}, re[4] = {}, im[4] = {};
    Bytes counter = {};
    unsigned char *out[N] = {};
    int end[N];
    int live = 0, pass = 0;

    // Slot s takes the next group of the work that is not light, or the
    // point 0 once there is none; light groups on the way go to the batch.
    auto fill = [&](auto s) __attribute__((always_inline)) {
        constexpr int k = decltype(s)::value % 4, h = decltype(s)::value / 4;
        Group g;
        bool got;
        while ((got = work.next(&g)) && g.light)
            batch.add(g);
        if (got) {
            Lanes::template load<h>(x[k], y[k], re[k], im[k], g);
            Lanes::template clearCounts<decltype(s)::value>(counter);
            out[s] = g.out;
            end[s] = pass + ITERATION_BUDGET;
            live++;
        } else {
            batch.run();
            Lanes::template idle<h>(x[k], y[k], re[k], im[k]);
            end[s] = INT_MAX;
        }
    };
    forEach<N>([&](auto s) __attribute__((always_inline)) { fill(s); });

    const V four = vfill(V(), 4.0);
    while (live > 0) {
        int nextEnd = INT_MAX;
        forEach<N>([&](auto s) __attribute__((always_inline)) { nextEnd = end[s] < nextEnd ? end[s] : nextEnd; });
        for (;;) {
            const Bytes packed = loopStep4(x, y, re, im, four, counter);
            const unsigned w = packedSigns(packed);
            pass++;
            if (__builtin_expect(someGroupOut(w) | (pass == nextEnd), 0)) {
                // Exactly the groups that are out: the top bit of each
                // field of w that is zero; then those at their budget's end.
                unsigned leaving = ~(((w & 0x77777777u) + 0x77777777u) | w) & 0x88888888u;
                if (pass == nextEnd)
                    forEach<N>([&](auto s) __attribute__((always_inline)) {
                        leaving |= static_cast<unsigned>(end[s] == pass) << (4 * s + 3);
                    });
                // At the budget's end the lanes still inside read 0; a
                // group that is out has none.
                alignas(32) uint32_t counts[8];
                Lanes::storeFinal(counts, counter, packed);
                forEach<N>([&](auto s) __attribute__((always_inline)) {
                    if (leaving >> (4 * decltype(s)::value + 3) & 1) {
                        storeCounts(Group(), out[s], counts[s]);
                        live--;
                        fill(s);
                    }
                });
                break;
            }
        }
    }
}

} // namespace

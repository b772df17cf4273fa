// The wide kernels' engine: four vectors in flight, each holding SLOTS
// groups of lanes (one per 128 bits), fed from a thread's work in the order
// the SSE passes walk it (render/wide_work.h).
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
// Groups the preview marks light take another way, through LightBatch.
//
// Included by one source file per instruction set, and everything here has
// internal linkage (see render/step.h).
#pragma once

#include "render/kernels.h"
#include "render/step.h"
#include "render/wide_work.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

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

// The explore kernels' engine: every lane of several vectors in flight
// iterates a pixel of its own, and a lane that is done takes the next
// pixel of the thread's work at once, so the vectors stay full however
// far apart the counts of neighbouring pixels are.
//
// A lane starts at z = 0 on pass `start`. Pass p (one iterate() of
// render/step.h for every vector) tests its iterate z_(p - start - 1); the
// first pass whose mask is clear gives the count p - start - 1, the index
// of the first iterate with |z|^2 >= 4. A lane whose mask is still set
// after `budget` passes has tested z_0 .. z_(budget - 1) and reads 0. The
// count of a pixel thus depends on its own point and the budget alone:
// every kernel, vector width and thread count gives the same grid.
//
// Between two exits the vectors stay in registers and each pass costs one
// mask test; at an exit they are stored, the lanes that are done are
// written and refilled one by one, and the vectors loaded again. Idle
// lanes, once the work has run out, iterate the point 0, which never
// leaves.
//
// Included by one source file per instruction set; everything here has
// internal linkage (see render/step.h).
#pragma once

#include "explore/job.h"
#include "render/step.h"

#include <cstdint>
#include <cstring>

namespace {

// The pixels of a thread's share in the order it walks them: chunks of
// four rows taken on demand, each row from left to right.
template <typename T>
class RowWalk {
public:
    explicit RowWalk(ExploreJob *job)
        : job(job), re(static_cast<const T *>(job->re)), im(static_cast<const T *>(job->im)), i(job->width)
    {
    }

    // The next pixel: its place in the grid and its point.
    MANDEL_INLINE bool next(uint32_t **out, T *x, T *y)
    {
        if (i == job->width && !nextRow())
            return false;
        *out = job->counts + static_cast<size_t>(j) * job->width + i;
        *x = re[i];
        *y = im[j];
        i++;
        return true;
    }

private:
    bool nextRow()
    {
        if (++j >= chunkEnd) {
            if (exhausted)
                return false;
            j = 4 * __atomic_fetch_add(&job->nextChunk, 1, __ATOMIC_RELAXED);
            exhausted = j >= job->height;
            if (exhausted)
                return false;
            chunkEnd = j + 4 < job->height ? j + 4 : job->height;
        }
        i = 0;
        return true;
    }

    ExploreJob *job;
    const T *re, *im;
    int i, j = -1, chunkEnd = 0;
    bool exhausted = false;
};

// Calls f(I) for I = 0 .. N - 1 with I a constant.
template <int I, int N, typename F>
MANDEL_INLINE void everyVector(F &&f)
{
    if constexpr (I < N) {
        f(I);
        everyVector<I + 1, N>(f);
    }
}

// K vectors of type V, each of lanes of type T.
template <typename V, typename T, int K>
void runLanes(ExploreJob *job)
{
    constexpr int L = static_cast<int>(sizeof(V) / sizeof(T));
    constexpr int LANES = K * L;
    static_assert(LANES <= 32, "one bit a lane in a 32-bit word");
    constexpr uint32_t ALL_INSIDE = LANES == 32 ? 0xffffffffu : (1u << LANES) - 1;
    const uint64_t budget = job->budget;

    RowWalk<T> work(job);
    alignas(64) T xs[LANES], ys[LANES], res[LANES], ims[LANES];
    uint32_t *out[LANES];
    uint64_t start[LANES], end[LANES];
    uint64_t pass = 0;
    int live = 0;

    auto fill = [&](int l) {
        xs[l] = ys[l] = 0;
        if (work.next(&out[l], &res[l], &ims[l])) {
            start[l] = pass;
            end[l] = pass + budget;
            live++;
        } else {
            res[l] = ims[l] = 0;
            out[l] = nullptr;
            end[l] = UINT64_MAX;
        }
    };
    for (int l = 0; l < LANES; l++)
        fill(l);

    V x[K], y[K], re[K], im[K];
    const V four = vfill(V(), 4.0);
    while (live > 0) {
        uint64_t nextEnd = UINT64_MAX;
        for (int l = 0; l < LANES; l++)
            nextEnd = end[l] < nextEnd ? end[l] : nextEnd;
        everyVector<0, K>([&](int k) __attribute__((always_inline)) {
            std::memcpy(&x[k], xs + k * L, sizeof(V));
            std::memcpy(&y[k], ys + k * L, sizeof(V));
            std::memcpy(&re[k], res + k * L, sizeof(V));
            std::memcpy(&im[k], ims + k * L, sizeof(V));
        });
        uint32_t inside;
        do {
            inside = ALL_INSIDE;
            everyVector<0, K>([&](int k) __attribute__((always_inline)) {
                const V mask = iterate(x[k], y[k], re[k], im[k], four);
                inside &= static_cast<uint32_t>(vmovemask(mask)) << (k * L) | ~(((1u << L) - 1) << (k * L));
            });
            pass++;
        } while (inside == ALL_INSIDE && pass != nextEnd);
        everyVector<0, K>([&](int k) __attribute__((always_inline)) {
            std::memcpy(xs + k * L, &x[k], sizeof(V));
            std::memcpy(ys + k * L, &y[k], sizeof(V));
        });
        for (int l = 0; l < LANES; l++) {
            if (!(inside >> l & 1)) {
                *out[l] = static_cast<uint32_t>(pass - start[l] - 1);
            } else if (pass == end[l]) {
                *out[l] = 0;
            } else {
                continue;
            }
            live--;
            fill(l);
        }
    }
}

} // namespace

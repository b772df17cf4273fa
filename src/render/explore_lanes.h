// The explore kernels' engine. The count of a pixel depends on its own
// point and the budget alone, so the lanes are scheduled freely: every
// kernel, vector width and thread count gives the same grid.
//
// First round (ChunkWalk): a segment of adjacent pixels of a row fills K
// vectors, which run FIRST_PASSES passes together; each lane counts the
// passes on which its mask stayed set. Most pixels that escape at all do
// so here, with no per-lane work.
//
// Second round (runLanes): the pixels still inside go on from the iterate
// they reached, every lane a pixel of its own. A lane of age a tests z_a
// on its next pass; the first pass whose mask is clear gives the count a,
// and a lane still inside after `budget` passes in all (z_0 .. z_(N - 1)
// tested) reads 0. Between two exits the vectors stay in registers and a
// pass costs one mask test; at an exit they are stored, the lanes that
// are done are written and refilled, and the vectors loaded again. Idle
// lanes, once the work has run out, iterate the point 0, which never
// leaves.
//
// Points inside the set would run the whole budget. Most of them settle on
// a cycle that the arithmetic repeats exactly, and an iterate equal to an
// earlier one (signs of zeros aside, which never change a magnitude) means
// that every later iterate repeats one already tested inside: the count is
// 0, as the whole budget would find, without running it. So every
// CHECK_PASSES passes each lane compares its iterate with a snapshot of
// its own: the iterate it came into the second round with, then taken
// again whenever its age has doubled (Brent's way of finding a cycle): a cycle of p iterates is found once the lane is about
// 2 CHECK_PASSES p passes old. 60 is divisible by 1 to 6, so fixed points
// and short cycles are found early; in processor time on one thread it did
// better than 12 and 24 (budget 10 000 on the start view: 0.16 s against
// 0.20 and 0.25 for 40 frames, the same within noise at 256).
//
// Included by one source file per instruction set; everything here has
// internal linkage (see render/step.h).
#pragma once

#include "render/explore_job.h"
#include "render/step.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t CHECK_PASSES = 60;
// Passes of the first round, in which most pixels that escape at all do.
constexpr uint32_t FIRST_PASSES = 32;

// A pixel that is still inside after the first round: where its count
// goes, its point, and its iterate z_age.
template <typename T>
struct Survivor {
    uint32_t *out;
    T re, im, x, y;
    uint32_t age;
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

// A thread's share of the frame in two rounds. It takes chunks of four
// rows on demand; each row goes through the first round in segments of
// K vectors of adjacent pixels, all starting together and running
// FIRST_PASSES passes with no exit but one every four passes once all are
// out: each lane's count is the passes its mask stayed set. The pixels
// that escape there are written at once; the others, with their iterates,
// are handed to the second round (runLanes) one by one.
template <typename V, typename T, int K>
class ChunkWalk {
public:
    static constexpr int L = static_cast<int>(sizeof(V) / sizeof(T));

    // `kept` holds the survivors of a chunk: room for four rows.
    ChunkWalk(ExploreJob *job, Survivor<T> *kept)
        : job(job), re(static_cast<const T *>(job->re)), im(static_cast<const T *>(job->im)), kept(kept)
    {
    }

    MANDEL_INLINE bool next(Survivor<T> *s)
    {
        if (job->part->abandoned())
            return false;
        while (head == count)
            if (!nextChunk())
                return false;
        *s = kept[head++];
        return true;
    }

private:
    bool nextChunk()
    {
        // Checked before a chunk is taken, so that every chunk taken is
        // finished.
        if (job->part->stopped())
            return false;
        const int j = 4 * job->nextChunk->fetch_add(1, std::memory_order_relaxed);
        if (j >= job->height)
            return false;
        head = count = 0;
        for (int row = j; row < j + 4 && row < job->height; row++)
            for (int i = 0; i < job->width; i += K * L) {
                if (job->escape)
                    firstRound<true>(row, i);
                else
                    firstRound<false>(row, i);
            }
        return true;
    }

    // With Keep, every pass's iterates are kept, so that a pixel that
    // escapes here has the one after its escaping iterate.
    template <bool Keep>
    void firstRound(int j, int i0)
    {
        const int n = job->width - i0 < K * L ? job->width - i0 : K * L;
        uint32_t *out = job->counts + static_cast<size_t>(j) * job->width + i0;
        const unsigned char *proved = job->inside ? job->inside + static_cast<size_t>(j) * job->width + i0 : nullptr;
        if (proved != nullptr && std::memchr(proved, 0, static_cast<size_t>(n)) == nullptr) {
            for (int l = 0; l < n; l++)
                out[l] = 0;
            return;
        }
        alignas(64) T lanes[K * L], xs[K * L], ys[K * L], counted[K * L];
        alignas(64) T keptX[Keep ? FIRST_PASSES : 1][K * L], keptY[Keep ? FIRST_PASSES : 1][K * L];
        for (int l = 0; l < K * L; l++)
            lanes[l] = l < n ? re[i0 + l] : T(0);
        const V one = vfill(V(), 1.0), four = vfill(V(), 4.0), imv = vfill(V(), im[j]);
        const V everyLane = vless(vfill(V(), 0.0), one);
        V x[K], y[K], r[K], counter[K], alive[K];
        everyVector<0, K>([&](int k) __attribute__((always_inline)) {
            std::memcpy(&r[k], lanes + k * L, sizeof(V));
            x[k] = y[k] = counter[k] = vfill(V(), 0.0);
            alive[k] = everyLane;
        });
        const uint32_t passes = job->budget < FIRST_PASSES ? job->budget : FIRST_PASSES;
        for (uint32_t p = 0; p < passes; p++) {
            int any = 0;
            everyVector<0, K>([&](int k) __attribute__((always_inline)) {
                alive[k] = vand(alive[k], iterate(x[k], y[k], r[k], imv, four));
                counter[k] = vadd(counter[k], vand(alive[k], one));
                any |= vmovemask(alive[k]);
                if constexpr (Keep) {
                    std::memcpy(keptX[p] + k * L, &x[k], sizeof(V));
                    std::memcpy(keptY[p] + k * L, &y[k], sizeof(V));
                }
            });
            if ((p & 3) == 3 && any == 0)
                break;
        }
        uint32_t aliveBits = 0;
        everyVector<0, K>([&](int k) __attribute__((always_inline)) {
            std::memcpy(counted + k * L, &counter[k], sizeof(V));
            std::memcpy(xs + k * L, &x[k], sizeof(V));
            std::memcpy(ys + k * L, &y[k], sizeof(V));
            aliveBits |= static_cast<uint32_t>(vmovemask(alive[k])) << (k * L);
        });
        for (int l = 0; l < n; l++) {
            if (proved != nullptr && proved[l])
                out[l] = 0;
            else if (!(aliveBits >> l & 1)) {
                const uint32_t c = static_cast<uint32_t>(counted[l]);
                out[l] = c;
                if constexpr (Keep) {
                    double *e = job->escape + 2 * (static_cast<size_t>(j) * job->width + i0 + l);
                    e[0] = keptX[c][l];
                    e[1] = keptY[c][l];
                }
            } else if (passes == job->budget)
                out[l] = 0;
            else
                kept[count++] = Survivor<T>{out + l, lanes[l], im[j], xs[l], ys[l], passes};
        }
    }

    ExploreJob *job;
    const T *re, *im;
    Survivor<T> *kept;
    int head = 0, count = 0;
};

// K vectors of type V, each of lanes of type T.
// The second round: K vectors of type V, each of lanes of type T.
template <typename V, typename T, int K>
void runLanes(ExploreJob *job)
{
    constexpr int L = static_cast<int>(sizeof(V) / sizeof(T));
    constexpr int LANES = K * L;
    static_assert(LANES <= 32, "one bit a lane in a 32-bit word");
    constexpr uint32_t ALL_INSIDE = LANES == 32 ? 0xffffffffu : (1u << LANES) - 1;
    const uint64_t budget = job->budget;

    // No destructor here: this is compiled for AVX2, where the clean-up
    // tables an exception would need are not wanted (see render/step.h).
    auto *kept = static_cast<Survivor<T> *>(std::malloc(sizeof(Survivor<T>) * 4 * static_cast<size_t>(job->width)));
    if (kept == nullptr) {
        __atomic_store_n(&job->failed, 1, __ATOMIC_RELAXED);
        return;
    }
    ChunkWalk<V, T, K> work(job, kept);
    alignas(64) T xs[LANES], ys[LANES], res[LANES], ims[LANES];
    T snapX[LANES], snapY[LANES];
    uint32_t *out[LANES];
    uint64_t start[LANES], end[LANES], snapAt[LANES];
    // Far from 0, so that a lane's start (pass - age) never wraps.
    uint64_t pass = uint64_t(1) << 40, nextSnap = UINT64_MAX;
    int live = 0;
    const T FAR_OUT = T(1e30);

    auto fill = [&](int l) {
        snapX[l] = snapY[l] = FAR_OUT;
        snapAt[l] = pass + CHECK_PASSES;
        nextSnap = snapAt[l] < nextSnap ? snapAt[l] : nextSnap;
        Survivor<T> s;
        if (work.next(&s)) {
            out[l] = s.out;
            res[l] = s.re;
            ims[l] = s.im;
            xs[l] = snapX[l] = s.x;
            ys[l] = snapY[l] = s.y;
            start[l] = pass - s.age;
            end[l] = start[l] + budget;
            live++;
        } else {
            xs[l] = ys[l] = res[l] = ims[l] = 0;
            out[l] = nullptr;
            end[l] = UINT64_MAX;
        }
    };
    for (int l = 0; l < LANES; l++)
        fill(l);

    V x[K], y[K], re[K], im[K];
    const V four = vfill(V(), 4.0);
    uint64_t nextCheck = pass + CHECK_PASSES;
    while (live > 0) {
        uint64_t nextEnd = UINT64_MAX;
        for (int l = 0; l < LANES; l++)
            nextEnd = end[l] < nextEnd ? end[l] : nextEnd;
        const uint64_t stop = nextEnd < nextCheck ? nextEnd : nextCheck;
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
        } while (inside == ALL_INSIDE && pass != stop);
        everyVector<0, K>([&](int k) __attribute__((always_inline)) {
            std::memcpy(xs + k * L, &x[k], sizeof(V));
            std::memcpy(ys + k * L, &y[k], sizeof(V));
        });
        // The lanes that escaped on this pass (idle ones never do).
        for (uint32_t out_ = ~inside & ALL_INSIDE; out_ != 0; out_ &= out_ - 1) {
            const int l = __builtin_ctz(out_);
            *out[l] = static_cast<uint32_t>(pass - start[l] - 1);
            if (job->escape) {
                double *e = job->escape + 2 * static_cast<size_t>(out[l] - job->counts);
                e[0] = xs[l];
                e[1] = ys[l];
            }
            live--;
            fill(l);
        }
        if (pass == nextEnd) {
            for (int l = 0; l < LANES; l++) {
                if (end[l] == pass) {
                    *out[l] = 0;
                    live--;
                    fill(l);
                }
            }
        }
        if (pass == nextCheck) {
            nextCheck = pass + CHECK_PASSES;
            // Lanes back at their snapshot: neither below nor above it on
            // either axis. Snapshots start far out, where no iterate of a
            // lane still inside can be.
            uint32_t same = 0;
            everyVector<0, K>([&](int k) __attribute__((always_inline)) {
                V sx, sy;
                std::memcpy(&sx, snapX + k * L, sizeof(V));
                std::memcpy(&sy, snapY + k * L, sizeof(V));
                const int apart = vmovemask(vless(x[k], sx)) | vmovemask(vless(sx, x[k])) |
                                  vmovemask(vless(y[k], sy)) | vmovemask(vless(sy, y[k]));
                same |= static_cast<uint32_t>(~apart & ((1 << L) - 1)) << (k * L);
            });
            for (; same != 0; same &= same - 1) {
                const int l = __builtin_ctz(same);
                if (out[l] == nullptr)
                    continue; // idle
                *out[l] = 0;
                live--;
                fill(l);
            }
            if (pass >= nextSnap) {
                nextSnap = UINT64_MAX;
                for (int l = 0; l < LANES; l++) {
                    if (out[l] != nullptr && pass >= snapAt[l]) {
                        snapX[l] = xs[l];
                        snapY[l] = ys[l];
                        snapAt[l] = pass + (pass - start[l]);
                    }
                    nextSnap = snapAt[l] < nextSnap ? snapAt[l] : nextSnap;
                }
            }
        }
    }
    std::free(kept);
}

} // namespace

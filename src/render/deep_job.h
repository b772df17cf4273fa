// What the deep kernels share for one frame, and one pixel's way through
// it in plain scalar code: the kernels' lanes do exactly these operations,
// in this order, so every kernel draws the same frame (deep/deep.h).
//
// A pixel's state is its difference d from the reference orbit at index m,
// its iteration n and dc = c - C. Each perturbed step is
//     d <- ((Z_m + Z_m) + d) d + dc, m <- m + 1, n <- n + 1
// and after every step the pixel is settled: it escapes when
// |Z_m + d|^2 >= 4 (count n), reads 0 at n = N - 1, goes on from the start
// of the orbit when |Z_m + d|^2 < |d|^2 or m = L, and takes the longest
// skip step that holds, if any, before settling again.
#pragma once

#include "render/frame_rows.h"
#include "view/grid.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A point of the orbit as the kernels read it: 2 Z_m and the gate at m, the
// largest radius among the skip steps that start at m (0 if none). The
// step takes 2 Z_m; stored doubled, it costs the vectors no addition, and
// Z_m itself is its half (doubling and halving are exact). A lane
// whose |dr| + |di| is below the gate is handed to settle(). Below the range
// of a double, nearZero is 1 + the index of Z_m among the orbit's points
// near 0 (DeepJob::nearZero), 0 for the others, and such a point's gate is
// infinite: the lanes stop there and the step from it is taken in Wide.
//
// calm is a radius about Z_m: a pixel at m whose computed |dr| + |di| is
// below it neither escapes there (its computed |Z_m + d|^2 is below 4) nor
// goes back to the start (that |Z_m + d|^2 is not below |d|^2), rounding
// included (deepCalmRadius in deep/deep.h). So the vectors compute those
// two squares only for the lanes at or above it.
struct DeepEntry {
    double twoRe, twoIm, gate, calm, nearZero;
    double re() const { return 0.5 * twoRe; }
    double im() const { return 0.5 * twoIm; }
};

// A skip step of 2^k iterations: d <- A d + B dc while |dr| + |di| < radius.
struct DeepSkip {
    double ar, ai, br, bi, radius;
};

// A point Z_m (m >= 1) of a reference orbit nearer 0 than 2^-300 on both
// axes, rounded to 53 bits with an exponent of its own: where a pixel's
// orbit too comes near 0 once a period, as about the nucleus of a minibrot,
// views below the range of a double need Z_m beyond it.
struct DeepNearZero {
    uint32_t m;
    Wide re, im;
};

struct DeepCounters {
    uint64_t iterations = 0, perturbed = 0, skipped = 0, rebases = 0, closed = 0, wide = 0, handedOver = 0;
};

struct DeepJob {
    const DeepEntry *orbit; // Z_0 .. Z_L
    uint32_t last;          // L
    // When the orbit has closed, Z_L is Z_F, and a pixel at m = L goes on
    // at m = F (DeepReference::loopFrom); otherwise it restarts there.
    bool loops;
    uint32_t loopFrom;
    uint32_t budget;        // N
    // Level k (1 <= k < levels) holds the steps of 2^k iterations from
    // m = 1 + j, j < size[k]. At a given m their radii never grow with k.
    const DeepSkip *const *skips;
    const uint32_t *size;
    int levels;
    // The radii of the steps from m = 1 + j side by side, so that finding
    // the longest step that holds reads one or two cache lines rather than
    // a line of each level: radii[j * levels + k] is skips[k][j].radius, 0
    // where j >= size[k] (for j < size[1]).
    const double *radii;
    double offRe, offIm, spacing;
    // The skip steps every pixel of the frame takes first, composed: each
    // pixel starts at m = n = lead with d = (leadRe + i leadIm) dc, or at
    // m = n = 0 with d = 0 when lead is 0 (see leadingSteps in frame.cpp).
    uint32_t lead;
    double leadRe, leadIm;
    int width, height;
    uint32_t *counts;
    double *escape; // null, or a pair for each pixel: its escaping iterate
    // Views below the range of a double: each pixel starts in Wide
    // (deepWideStart), from the leading steps taken in Wide, for which
    // d = (wideLeadRe + i wideLeadIm) dc at m = n = wideLead (or d = 0 at
    // m = n = 0 when wideLead is 0), and lead is then 0.
    bool wide;
    const DeepNearZero *nearZero;
    Wide wideOffRe, wideOffIm, wideSpacing;
    uint32_t wideLead;
    Wide wideLeadRe, wideLeadIm;
    // Null, or W x H flags: 1 for a pixel proved inside (deep/interior.h),
    // whose count is 0 without a step.
    const unsigned char *inside;
    // The next row to hand out, and the part of the frame that is drawn
    // (render/frame_rows.h), or null for the whole frame at once.
    std::atomic<int> *nextRow;
    FrameRows *part;
};

struct DeepLane {
    double dr, di, cr, ci;
    uint32_t m, n;
    uint32_t *out;
    // The m and d of the pixel's last restart or loop, of the last one
    // numbered a power of two, and the number of the next such, to find a
    // pixel whose orbit has closed (closed()).
    uint64_t lastRe, lastIm, heldRe, heldIm;
    uint32_t lastM, heldM, restarts, holdAt;
};

// Pixel (i, j) of a view below the range of a double, from its start
// until the double lanes can take it: its steps in Wide, until |d| is
// large enough or the pixel ends. True when *lane (whose out is set) is
// then ready for the lanes, at its m and n before a step; false when its
// count is written. The same code for every kernel (deep/frame.cpp).
bool deepWideStart(const DeepJob &job, int i, int j, DeepLane *lane, DeepCounters &c);
// The lane of a view below the range of a double taken back to Wide, where
// a double step would lose its digits: at a point of the orbit near 0
// (settleFirst: the lane has just stepped there), or before a step from
// m = 0 or a loop's start with a small d. True when its count is written;
// else the lane is ready for the lanes again, before a step.
bool deepWideResume(const DeepJob &job, DeepLane &lane, bool settleFirst, DeepCounters &c);
// Sets the job's wide lead for a frame whose |Re dc| + |Im dc| are at
// most dcSum: the single steps every pixel takes first while they hold
// for it, composed, with the skip table's bound epsilon.
void deepWideLeadingSteps(DeepJob &job, const Wide &dcSum, double epsilon);

// The pixels of rows handed out one at a time to whichever thread asks.
class DeepWork {
public:
    DeepWork(DeepJob &frame, DeepCounters &counters) : job(frame), c(counters), i(frame.width) {}

    // Starts the next pixel in *lane; false when no pixel is left. Forced
    // inline, as everything here that the kernel sets call: an out-of-line
    // copy compiled for AVX2 could be the one the linker keeps for all.
    __attribute__((always_inline)) bool next(DeepLane *lane)
    {
        if (job.part != nullptr && job.part->abandoned())
            return false;
        for (;;) {
            if (i == job.width) {
                // Checked before a row is taken, so that every row taken is
                // finished.
                if (job.part != nullptr && job.part->stopped())
                    j = job.height;
                else
                    j = job.nextRow->fetch_add(1, std::memory_order_relaxed);
                i = 0;
            }
            if (j >= job.height)
                return false;
            lane->out = job.counts + static_cast<std::size_t>(j) * job.width + i;
            // A pixel proved inside is 0 at once (deep/interior.h).
            if (job.inside != nullptr && job.inside[lane->out - job.counts]) {
                *lane->out = 0;
                c.iterations += job.budget;
                i++;
                continue;
            }
            if (!job.wide) {
                startDouble(lane);
                break;
            }
            if (deepWideStart(job, i, j, lane, c))
                break;
            i++;
        }
        // A NaN: no d is ever like it.
        lane->lastRe = lane->lastIm = lane->heldRe = lane->heldIm = ~uint64_t(0);
        lane->lastM = lane->heldM = 0;
        lane->restarts = 0;
        lane->holdAt = 1;
        i++;
        return true;
    }

private:
    __attribute__((always_inline)) void startDouble(DeepLane *lane)
    {
        lane->cr = job.offRe + columnOffset(i, job.width, job.spacing);
        lane->ci = job.offIm + rowOffset(j, job.height, job.spacing);
        if (job.lead) {
            lane->dr = job.leadRe * lane->cr - job.leadIm * lane->ci;
            lane->di = job.leadRe * lane->ci + job.leadIm * lane->cr;
        } else {
            lane->dr = lane->di = 0.0;
        }
        lane->m = lane->n = job.lead;
    }

    DeepJob &job;
    DeepCounters &c;
    int i, j = 0;
};

namespace {

inline __attribute__((always_inline)) void perturbedStep(const DeepJob &job, DeepLane &p)
{
    const DeepEntry &z = job.orbit[p.m];
    const double tr = z.twoRe + p.dr, ti = z.twoIm + p.di;
    const double nr = (tr * p.dr - ti * p.di) + p.cr;
    const double ni = (tr * p.di + ti * p.dr) + p.ci;
    p.dr = nr;
    p.di = ni;
    p.m++;
    p.n++;
}

// The longest skip step that starts at m, holds for d and stays within the
// budget, or false. The radii at m shrink as the steps grow, so the longest
// that holds is found by halving the range of levels.
inline bool skip(const DeepJob &job, DeepLane &p, DeepCounters &c)
{
    if (p.m == 0)
        return false;
    const uint32_t j = p.m - 1, left = job.budget - 1 - p.n;
    const double size = __builtin_fabs(p.dr) + __builtin_fabs(p.di);
    // Levels lo .. hi may hold; lo - 1 is the longest known to hold.
    int lo = 1, hi = job.levels - 1;
    while (hi >= 1 && ((1u << hi) > left || j >= job.size[hi]))
        hi--;
    const double *radius = job.radii + static_cast<std::size_t>(j) * job.levels;
    while (lo <= hi) {
        const int k = (lo + hi) / 2;
        if (size < radius[k])
            lo = k + 1;
        else
            hi = k - 1;
    }
    const int k = lo - 1;
    if (k < 1)
        return false;
    const DeepSkip &s = job.skips[k][j];
    const uint32_t length = 1u << k;
    const double nr = (s.ar * p.dr - s.ai * p.di) + (s.br * p.cr - s.bi * p.ci);
    const double ni = (s.ar * p.di + s.ai * p.dr) + (s.br * p.ci + s.bi * p.cr);
    p.dr = nr;
    p.di = ni;
    p.m += length;
    p.n += length;
    c.skipped += length;
    return true;
}

// After a restart (m = 0) or a loop (m = F), what the pixel does depends
// only on m and d (and its own dc) until its budget is nearly spent. So
// when m and d are bit for bit those of an earlier restart or loop, the
// pixel goes round the same iterations for ever and never escapes: it is
// inside, and its count is 0 without iterating to the budget. This finds
// the pixels inside a minibrot once their orbits have settled on its
// cycle, whether the reference restarts them each time round (it is not
// inside) or loops (it is). Each event is compared with the one before
// it, which finds at once a pixel that comes back to the same place every
// time round (its cycle has the period of the loop, as in the minibrot's
// own cardioid), and, for longer cycles, with the one held of the events
// numbered 1, 2, 4, 8, ... (Brent's way). True when the count is written.
inline bool closed(const DeepJob &job, DeepLane &p, DeepCounters &c)
{
    uint64_t re, im;
    __builtin_memcpy(&re, &p.dr, sizeof re);
    __builtin_memcpy(&im, &p.di, sizeof im);
    const bool again = re == p.lastRe && im == p.lastIm && p.m == p.lastM;
    if (__builtin_expect(again || (re == p.heldRe && im == p.heldIm && p.m == p.heldM), 0)) {
        *p.out = 0;
        c.iterations += job.budget;
        c.closed++;
        return true;
    }
    p.lastRe = re, p.lastIm = im, p.lastM = p.m;
    if (++p.restarts == p.holdAt) {
        p.heldRe = re, p.heldIm = im, p.heldM = p.m;
        p.holdAt = p.holdAt < (1u << 31) ? 2 * p.holdAt : 0;
    }
    return false;
}

// Settles the pixel after a step; true when its count is written.
inline bool settle(const DeepJob &job, DeepLane &p, DeepCounters &c)
{
    for (;;) {
        const DeepEntry &z = job.orbit[p.m];
        if (__builtin_expect(z.nearZero != 0, 0) && job.wide)
            return deepWideResume(job, p, true, c);
        const double xr = z.re() + p.dr, xi = z.im() + p.di;
        const double mag = xr * xr + xi * xi;
        if (!(mag < 4.0)) {
            *p.out = p.n;
            if (job.escape) {
                double *e = job.escape + 2 * static_cast<std::size_t>(p.out - job.counts);
                e[0] = xr;
                e[1] = xi;
            }
            c.iterations += p.n;
            return true;
        }
        if (p.n >= job.budget - 1) {
            *p.out = 0;
            c.iterations += job.budget;
            return true;
        }
        const double dmag = p.dr * p.dr + p.di * p.di;
        if (mag < dmag || p.m == job.last) {
            if (mag < dmag || !job.loops) {
                p.dr = xr;
                p.di = xi;
                p.m = 0;
                c.rebases++;
                if (job.wide && !(__builtin_fabs(xr) + __builtin_fabs(xi) >= 0x1p-300))
                    return deepWideResume(job, p, false, c);
            } else {
                p.m = job.loopFrom;
                if (job.wide && job.orbit[p.m].nearZero != 0)
                    return deepWideResume(job, p, false, c);
            }
            return closed(job, p, c);
        }
        if (!(__builtin_fabs(p.dr) + __builtin_fabs(p.di) < z.gate) || !skip(job, p, c))
            return false;
    }
}

// The pixel in scalar code for as long as its settling takes skip steps:
// while it does, a vector would stop for it at almost every step. True
// when its count is written.
inline bool whileSkipping(const DeepJob &job, DeepLane &p, DeepCounters &c)
{
    for (;;) {
        perturbedStep(job, p);
        c.perturbed++;
        const uint64_t skipped = c.skipped;
        if (settle(job, p, c))
            return true;
        if (c.skipped == skipped)
            return false;
    }
}

// The pixel from where it is to its count.
inline void finish(const DeepJob &job, DeepLane &p, DeepCounters &c)
{
    do {
        perturbedStep(job, p);
        c.perturbed++;
    } while (!settle(job, p, c));
}

} // namespace

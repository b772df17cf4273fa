// The deep kernels' engine: K vectors of Lanes::WIDTH lanes in flight, one
// pixel per lane, each lane at its own place m of the orbit. All lanes take
// perturbed steps together until one of them needs settling (it escaped,
// should go back to the start of the orbit, or may take a skip step) or
// one reaches its budget or the end of the orbit; then every lane that
// needs it is settled in scalar code (render/deep_job.h), the lanes that are done
// take the next pixels, and the vectors go on. A pixel whose settling takes
// skip steps goes on in scalar code until it takes none, so that the
// vectors mostly run the perturbed steps that no skip can replace. When
// the work runs out the lanes left are finished one at a time.
//
// Included by one source file per instruction set (see render/step.h).
#pragma once

#include "render/deep_lanes.h"

#include <climits>

namespace {

template <typename Lanes, int K>
void runDeep(DeepJob &job, DeepCounters &c)
{
    using V = typename Lanes::V;
    constexpr int W = Lanes::WIDTH, N = K * W;
    DeepWork work(job, c);
    DeepLane lane[N];
    // The next pixel that is past its first skip steps, in lane s; false
    // when the work has run out. Where the frame has leading steps they
    // are those, and the pixel goes straight to the vectors, which stop
    // for it at once if a step of its own holds.
    auto take = [&](int s) {
        while (work.next(&lane[s]))
            if (job.lead || !whileSkipping(job, lane[s], c))
                return true;
        return false;
    };
    for (int s = 0; s < N; s++)
        if (!take(s)) {
            for (int r = 0; r < s; r++)
                finish(job, lane[r], c);
            return;
        }

    // The lanes as the vectors read them. Lane s's DeepLane is brought up
    // to date (its d) only when the lane is settled; its m and n move on
    // with every run of steps.
    alignas(32) double dr[N], di[N], cr[N], ci[N];
    const DeepEntry *p[N];
    uint32_t left[N]; // steps lane s may take before it must be settled
    auto load = [&](int s) {
        const DeepLane &q = lane[s];
        dr[s] = q.dr, di[s] = q.di, cr[s] = q.cr, ci[s] = q.ci;
        p[s] = job.orbit + q.m;
        const uint32_t toBudget = job.budget - 1 - q.n, toEnd = job.last - q.m;
        left[s] = toBudget < toEnd ? toBudget : toEnd;
    };
    for (int s = 0; s < N; s++)
        load(s);
    const V four = vfill(V(), 4.0);
    for (;;) {
        uint32_t limit = UINT_MAX;
        for (int s = 0; s < N; s++)
            limit = left[s] < limit ? left[s] : limit;
        V vdr[K], vdi[K], vcr[K], vci[K], vzr[K], vzi[K];
        for (int k = 0; k < K; k++) {
            V gate;
            vdr[k] = Lanes::set(dr + k * W), vdi[k] = Lanes::set(di + k * W);
            vcr[k] = Lanes::set(cr + k * W), vci[k] = Lanes::set(ci + k * W);
            Lanes::load(p + k * W, 0, vzr[k], vzi[k], gate);
        }
        uint32_t t = 0;
        int events = 0;
        do {
            t++;
            for (int k = 0; k < K; k++) {
                const V tr = vadd(vadd(vzr[k], vzr[k]), vdr[k]), ti = vadd(vadd(vzi[k], vzi[k]), vdi[k]);
                const V nr = vadd(vsub(vmul(tr, vdr[k]), vmul(ti, vdi[k])), vcr[k]);
                const V ni = vadd(vadd(vmul(tr, vdi[k]), vmul(ti, vdr[k])), vci[k]);
                V gate;
                Lanes::load(p + k * W, t, vzr[k], vzi[k], gate);
                const V xr = vadd(vzr[k], nr), xi = vadd(vzi[k], ni);
                const V mag = vadd(vmul(xr, xr), vmul(xi, xi));
                const V dmag = vadd(vmul(nr, nr), vmul(ni, ni));
                const V size = vadd(Lanes::abs(nr), Lanes::abs(ni));
                const V event = Lanes::orv(Lanes::orv(Lanes::notLess(mag, four), vless(mag, dmag)), vless(size, gate));
                events |= Lanes::bits(event) << (k * W);
                vdr[k] = nr, vdi[k] = ni;
            }
        } while (events == 0 && t < limit);

        for (int k = 0; k < K; k++)
            Lanes::put(dr + k * W, vdr[k]), Lanes::put(di + k * W, vdi[k]);
        c.perturbed += static_cast<uint64_t>(t) * N;
        // The lanes that need settling: those with an event, and those at
        // their budget or the end of the orbit. Settling any other would
        // change nothing.
        unsigned settling = static_cast<unsigned>(events), done = 0;
        for (int s = 0; s < N; s++) {
            lane[s].m += t, lane[s].n += t;
            p[s] += t;
            left[s] -= t;
            if (left[s] == 0)
                settling |= 1u << s;
        }
        for (int s = 0; s < N; s++) {
            if (!((settling >> s) & 1))
                continue;
            DeepLane &q = lane[s];
            q.dr = dr[s], q.di = di[s];
            const uint64_t skipped = c.skipped;
            if (settle(job, q, c) || (c.skipped != skipped && whileSkipping(job, q, c)))
                done |= 1u << s;
            else
                load(s);
        }
        for (int s = 0; s < N; s++) {
            if (!((done >> s) & 1))
                continue;
            if (take(s)) {
                load(s);
                continue;
            }
            // The work has run out: the lanes still going end one at a time.
            for (int r = 0; r < N; r++)
                if (r < s || (r > s && !((done >> r) & 1))) {
                    lane[r].dr = dr[r], lane[r].di = di[r];
                    finish(job, lane[r], c);
                }
            return;
        }
    }
}

} // namespace

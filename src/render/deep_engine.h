// The deep kernels' engine: K vectors of Lanes::WIDTH lanes in flight, one
// pixel per lane, each lane at its own place m of the orbit. Every vector
// takes perturbed steps until one of its lanes needs settling (it escaped,
// should go back to the start of the orbit, or may take a skip step) or
// reaches its budget or the end of the orbit; then the lanes of that
// vector that need it are settled in scalar code (render/deep_job.h), those
// that are done take the next pixels, and the vector goes on with only
// those lanes changed, while the other vectors never stopped. A lane needs
// the squares |Z_m + d|^2 and |d|^2 only outside the calm radius at m
// (DeepEntry::calm), so most steps do without them. A pixel whose settling takes skip steps goes on in
// scalar code until it takes none, so that the vectors mostly run the
// perturbed steps that no skip can replace. When the work runs out the
// lanes left are finished one at a time.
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

    // The lanes as the vectors read them. Each vector k has its own count
    // t[k] of the steps since it was last loaded: its lanes are at
    // p[s] + t[k] of the orbit, and lane s's DeepLane (its d, m and n) is
    // brought up to date only when the lane is settled. So a vector's stop
    // leaves the others as they are.
    alignas(32) double dr[N], di[N], cr[N], ci[N];
    const DeepEntry *p[N];
    uint32_t left[N];   // steps lane s may take before it must be settled
    uint32_t t[K], limit[K];
    V vdr[K], vdi[K], vcr[K], vci[K], vzr[K], vzi[K];
    auto load = [&](int s) {
        const DeepLane &q = lane[s];
        dr[s] = q.dr, di[s] = q.di, cr[s] = q.cr, ci[s] = q.ci;
        p[s] = job.orbit + q.m;
        const uint32_t toBudget = job.budget - 1 - q.n, toEnd = job.last - q.m;
        left[s] = toBudget < toEnd ? toBudget : toEnd;
    };
    // Vector k from its lanes, its count back at 0.
    auto vector = [&](int k) {
        V gate, calm;
        vdr[k] = Lanes::set(dr + k * W), vdi[k] = Lanes::set(di + k * W);
        vcr[k] = Lanes::set(cr + k * W), vci[k] = Lanes::set(ci + k * W);
        Lanes::load(p + k * W, 0, vzr[k], vzi[k], gate, calm);
        t[k] = 0;
        limit[k] = UINT_MAX;
        for (int s = k * W; s < (k + 1) * W; s++)
            limit[k] = left[s] < limit[k] ? left[s] : limit[k];
    };
    for (int s = 0; s < N; s++)
        load(s);
    for (int k = 0; k < K; k++)
        vector(k);
    // Lane l of vector k from lane s as load() left it, the vector's other
    // lanes as they are. Built in the registers: reading the lane's new
    // values back as a whole vector from where load() has just stored them
    // one by one would wait for those stores.
    auto patch = [&](int k, int l, int s) {
        const V mask = Lanes::lane(l);
        vdr[k] = Lanes::blend(vdr[k], dr[s], mask), vdi[k] = Lanes::blend(vdi[k], di[s], mask);
        vcr[k] = Lanes::blend(vcr[k], cr[s], mask), vci[k] = Lanes::blend(vci[k], ci[s], mask);
        vzr[k] = Lanes::blend(vzr[k], p[s]->twoRe, mask), vzi[k] = Lanes::blend(vzi[k], p[s]->twoIm, mask);
    };
    const V four = vfill(V(), 4.0), half = vfill(V(), 0.5);
    const DeepEntry *at[N]; // where each lane is when the run starts
    for (;;) {
        // A run of steps of every vector together, until a lane needs
        // settling (a bit each in events: it escaped, should go back to
        // the start or may take a skip step) or a vector's lane reaches
        // its budget or the end of the orbit.
        uint32_t run = UINT_MAX;
        for (int k = 0; k < K; k++) {
            run = limit[k] - t[k] < run ? limit[k] - t[k] : run;
            for (int s = k * W; s < (k + 1) * W; s++)
                at[s] = p[s] + t[k];
        }
        unsigned events = 0;
        uint32_t u = 0;
        do {
            u++;
            for (int k = 0; k < K; k++) {
                const V tr = vadd(vzr[k], vdr[k]), ti = vadd(vzi[k], vdi[k]);
                const V nr = vadd(vsub(vmul(tr, vdr[k]), vmul(ti, vdi[k])), vcr[k]);
                const V ni = vadd(vadd(vmul(tr, vdi[k]), vmul(ti, vdr[k])), vci[k]);
                V gate, calm;
                Lanes::load(at + k * W, u, vzr[k], vzi[k], gate, calm);
                const V size = vadd(Lanes::abs(nr), Lanes::abs(ni));
                const V skips = vless(size, gate);
                // Only a lane outside its calm radius can escape or go
                // back to the start: the squares are needed for no other.
                if (__builtin_expect(Lanes::any(Lanes::orv(Lanes::notLess(size, calm), skips)), 0)) {
                    const V xr = vadd(vmul(half, vzr[k]), nr), xi = vadd(vmul(half, vzi[k]), ni);
                    const V mag = vadd(vmul(xr, xr), vmul(xi, xi));
                    const V dmag = vadd(vmul(nr, nr), vmul(ni, ni));
                    const V event = Lanes::orv(Lanes::orv(Lanes::notLess(mag, four), vless(mag, dmag)), skips);
                    events |= static_cast<unsigned>(Lanes::bits(event)) << (k * W);
                }
                vdr[k] = nr, vdi[k] = ni;
            }
        } while (events == 0 && u < run);
        unsigned stops = 0;
        for (int k = 0; k < K; k++) {
            t[k] += u;
            stops |= static_cast<unsigned>(t[k] >= limit[k]) << k;
        }

        // Each vector that stops: its lanes with an event, or at their
        // budget or the end of the orbit, are settled, those done take the
        // next pixels, and only those lanes change in the vector, whose
        // count starts again at 0. Settling any other lane would change
        // nothing.
        for (int k = 0; k < K; k++) {
            unsigned settling = (events >> (k * W)) & ((1u << W) - 1);
            if (settling == 0 && !((stops >> k) & 1))
                continue;
            Lanes::put(dr + k * W, vdr[k]), Lanes::put(di + k * W, vdi[k]);
            c.perturbed += static_cast<uint64_t>(t[k]) * W;
            for (int l = 0; l < W; l++) {
                const int s = k * W + l;
                lane[s].m += t[k], lane[s].n += t[k];
                p[s] += t[k];
                left[s] -= t[k];
                if (left[s] == 0)
                    settling |= 1u << l;
            }
            t[k] = 0;
            for (int l = 0; l < W; l++) {
                if (!((settling >> l) & 1))
                    continue;
                const int s = k * W + l;
                DeepLane &q = lane[s];
                q.dr = dr[s], q.di = di[s];
                const uint64_t skipped = c.skipped;
                if ((!settle(job, q, c) && !(c.skipped != skipped && whileSkipping(job, q, c))) || take(s)) {
                    load(s);
                    patch(k, l, s);
                    continue;
                }
                // The work has run out: the lanes still going end one at a
                // time, each from where its vector left it. Those settled
                // in this round are before a step, the others after one
                // (settling a lane without an event changes nothing).
                for (int v = 0; v < K; v++) {
                    Lanes::put(dr + v * W, vdr[v]), Lanes::put(di + v * W, vdi[v]);
                    for (int r = v * W; r < (v + 1) * W; r++) {
                        if (r == s)
                            continue;
                        DeepLane &o = lane[r];
                        o.m += t[v], o.n += t[v], c.perturbed += t[v];
                        o.dr = dr[r], o.di = di[r];
                        const bool settled = v == k && r < s && ((settling >> (r - k * W)) & 1);
                        if (settled || !settle(job, o, c))
                            finish(job, o, c);
                    }
                }
                return;
            }
            limit[k] = UINT_MAX;
            for (int s = k * W; s < (k + 1) * W; s++)
                limit[k] = left[s] < limit[k] ? left[s] : limit[k];
        }
    }
}

} // namespace

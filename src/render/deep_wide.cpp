// The start of every pixel of a view below the range of a double: the
// frame's leading steps and each pixel's first perturbed steps in Wide,
// until its d is large enough for the double lanes (deep/deep.h).
//
// Why a d of 2^-600 is large enough: dc is then at most about 2^-990
// (the spacing is below 2^-1010, and the view's centre within 2^20
// spacings of the reference), so dc rounded to a double, even to 0, moves
// every later step by less than 2^-390 of d, far below its last bit. And d
// itself, rounded to a double there, keeps its 53 bits in the larger of
// its parts; the smaller loses bits only below 2^-1022, again far below
// the last bit of |d|.
#include "render/deep_job.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HANDOVER = 0x1p-600;
// Where the step squares d: d^2 is then still at least 2^-600.
constexpr double NEAR_ZERO_HANDOVER = 0x1p-300;

Wide size(const Wide &re, const Wide &im)
{
    return abs(re) + abs(im);
}

// The longest skip step of the table that starts at m, holds for d and
// stays within the budget, taken in Wide, or false: as skip() in
// render/deep_job.h. The table's radii and coefficients are doubles; a step whose
// coefficients a double cannot hold has radius 0 there and is never taken.
bool wideSkip(const DeepJob &job, Wide &dr, Wide &di, const Wide &cr, const Wide &ci, uint32_t &m, uint32_t &n,
              DeepCounters &c)
{
    if (m == 0)
        return false;
    const uint32_t j = m - 1, left = job.budget - 1 - n;
    const Wide here = size(dr, di);
    int lo = 1, hi = job.levels - 1;
    while (hi >= 1 && ((1u << hi) > left || j >= job.size[hi]))
        hi--;
    while (lo <= hi) {
        const int k = (lo + hi) / 2;
        if (here < Wide(job.skips[k][j].radius))
            lo = k + 1;
        else
            hi = k - 1;
    }
    const int k = lo - 1;
    if (k < 1)
        return false;
    const DeepSkip &s = job.skips[k][j];
    const Wide ar(s.ar), ai(s.ai), br(s.br), bi(s.bi);
    const Wide nr = (ar * dr - ai * di) + (br * cr - bi * ci);
    const Wide ni = (ar * di + ai * dr) + (br * ci + bi * cr);
    dr = nr, di = ni;
    const uint32_t length = 1u << k;
    m += length, n += length;
    c.skipped += length;
    return true;
}

} // namespace

namespace {

// A pixel as the Wide steps take it.
struct WidePixel {
    Wide dr, di, cr, ci;
    uint32_t m, n;
};

Wide zRe(const DeepJob &job, uint32_t m)
{
    const DeepEntry &z = job.orbit[m];
    return z.nearZero != 0 ? job.nearZero[static_cast<size_t>(z.nearZero) - 1].re : Wide(z.re());
}

Wide zIm(const DeepJob &job, uint32_t m)
{
    const DeepEntry &z = job.orbit[m];
    return z.nearZero != 0 ? job.nearZero[static_cast<size_t>(z.nearZero) - 1].im : Wide(z.im());
}

// Whether the double lanes can take the step from m: d is large enough,
// and where Z_m is near 0 (m = 0 too), where the step squares d, larger
// still. A pixel at the reference point itself has d = dc = 0 throughout,
// which doubles hold as well.
bool forDoubles(const DeepJob &job, const WidePixel &w)
{
    const Wide s = size(w.dr, w.di);
    if (s.isZero())
        return w.cr.isZero() && w.ci.isZero();
    const bool nearZero = w.m == 0 || job.orbit[w.m].nearZero != 0;
    return !(s < Wide(nearZero ? NEAR_ZERO_HANDOVER : HANDOVER));
}

// The m and d of the last restart or loop and of the held one, as
// closed() in render/deep_job.h has them, for the pixels that stay in Wide.
struct WideCycle {
    Wide lastRe, lastIm, heldRe, heldIm;
    uint32_t lastM = UINT32_MAX, heldM = UINT32_MAX, restarts = 0, holdAt = 1;

    bool again(const WidePixel &w)
    {
        if ((w.m == lastM && w.dr == lastRe && w.di == lastIm) || (w.m == heldM && w.dr == heldRe && w.di == heldIm))
            return true;
        lastRe = w.dr, lastIm = w.di, lastM = w.m;
        if (++restarts == holdAt) {
            heldRe = w.dr, heldIm = w.di, heldM = w.m;
            holdAt = holdAt < (1u << 31) ? 2 * holdAt : 0;
        }
        return false;
    }
};

// The perturbed steps and the settling of render/deep_job.h in Wide, with the
// skip table's steps, until the double lanes can take the pixel (true:
// *lane holds it, before a step) or it ends (false: its count is written).
// settleFirst: the pixel has just stepped to m and is settled first.
bool runWide(const DeepJob &job, WidePixel &w, bool settleFirst, DeepLane *lane, DeepCounters &c)
{
    const Wide four(4.0);
    WideCycle cycle;
    for (bool settled = !settleFirst;; settled = true) {
        if (settled) {
            if (forDoubles(job, w)) {
                lane->dr = w.dr.toDouble(), lane->di = w.di.toDouble();
                lane->cr = w.cr.toDouble(), lane->ci = w.ci.toDouble();
                lane->m = w.m, lane->n = w.n;
                c.handedOver++;
                return true;
            }
            const Wide zr = zRe(job, w.m), zi = zIm(job, w.m);
            const Wide tr = (zr + zr) + w.dr, ti = (zi + zi) + w.di;
            const Wide nr = (tr * w.dr - ti * w.di) + w.cr;
            const Wide ni = (tr * w.di + ti * w.dr) + w.ci;
            w.dr = nr, w.di = ni;
            w.m++, w.n++;
            c.perturbed++, c.wide++;
        }
        for (;;) {
            const Wide xr = zRe(job, w.m) + w.dr, xi = zIm(job, w.m) + w.di;
            const Wide mag = xr * xr + xi * xi;
            if (!(mag < four)) {
                *lane->out = w.n;
                if (job.escape) {
                    double *e = job.escape + 2 * static_cast<std::size_t>(lane->out - job.counts);
                    e[0] = xr.toDouble();
                    e[1] = xi.toDouble();
                }
                c.iterations += w.n;
                return false;
            }
            if (w.n >= job.budget - 1) {
                *lane->out = 0;
                c.iterations += job.budget;
                return false;
            }
            const Wide dmag = w.dr * w.dr + w.di * w.di;
            if (mag < dmag || w.m == job.last) {
                if (mag < dmag || !job.loops) {
                    w.dr = xr, w.di = xi, w.m = 0;
                    c.rebases++;
                } else {
                    w.m = job.loopFrom;
                }
                if (cycle.again(w)) {
                    *lane->out = 0;
                    c.iterations += job.budget;
                    c.closed++;
                    return false;
                }
                break;
            }
            if (!(size(w.dr, w.di) < Wide(job.orbit[w.m].gate)) || !wideSkip(job, w.dr, w.di, w.cr, w.ci, w.m, w.n, c))
                break;
        }
    }
}

// dc of pixel (i, j), as the grid has it.
void wideOffsets(const DeepJob &job, int i, int j, WidePixel &w)
{
    w.cr = job.wideOffRe + columnOffset(i, job.width, job.wideSpacing);
    w.ci = job.wideOffIm + rowOffset(j, job.height, job.wideSpacing);
}

} // namespace

bool deepWideStart(const DeepJob &job, int i, int j, DeepLane *lane, DeepCounters &c)
{
    WidePixel w;
    wideOffsets(job, i, j, w);
    w.m = w.n = job.wideLead;
    if (w.m) {
        w.dr = job.wideLeadRe * w.cr - job.wideLeadIm * w.ci;
        w.di = job.wideLeadRe * w.ci + job.wideLeadIm * w.cr;
    }
    return runWide(job, w, false, lane, c);
}

bool deepWideResume(const DeepJob &job, DeepLane &lane, bool settleFirst, DeepCounters &c)
{
    // dc again from the pixel's place: the lane holds it rounded to double.
    const size_t k = static_cast<size_t>(lane.out - job.counts);
    WidePixel w;
    wideOffsets(job, static_cast<int>(k % job.width), static_cast<int>(k / job.width), w);
    w.dr = Wide(lane.dr), w.di = Wide(lane.di);
    w.m = lane.m, w.n = lane.n;
    return !runWide(job, w, settleFirst, &lane, c);
}

void deepWideLeadingSteps(DeepJob &job, const Wide &dcSum, double epsilon)
{
    job.wideLead = 0, job.wideLeadRe = Wide(1.0), job.wideLeadIm = Wide();
    // Where no pixel, |d| <= size, can escape or restart (as the leading
    // steps of deep/frame.cpp have it, but with |Z| itself, its rounding
    // covered, where those take |Re Z| + |Im Z|: the cycle -1 + i, -i of
    // the Misiurewicz point i has |Re Z| + |Im Z| = 2 at -1 + i).
    auto calm = [&](uint32_t at, const Wide &size) {
        const DeepEntry &z = job.orbit[at];
        const double most = std::hypot(z.re(), z.im()) * (1 + 0x1p-50), least = std::max(std::fabs(z.re()), std::fabs(z.im()));
        return Wide(most) + size < Wide(2.0) && size * Wide(2.0) < Wide(least);
    };
    const Wide bound = dcSum * Wide(1.0 + 0x1p-40), one(1.0);
    if (job.last < 2 || !calm(1, bound))
        return;
    // d = K dc at m, K = 1 at m = 1; each single step holds while the
    // square it leaves out is below epsilon of the term it keeps, as a
    // single step of the skip table does.
    Wide kr(1.0), ki;
    uint32_t m = 1;
    // As in deep/frame.cpp, the lead ends before the orbit's last point.
    while (m + 3 <= job.budget && m + 1 < job.last) {
        const DeepEntry &z = job.orbit[m];
        const double ar = z.twoRe, ai = z.twoIm;
        if (!(size(kr, ki) * bound < Wide(epsilon * std::hypot(ar, ai))))
            break;
        const Wide nr = (Wide(ar) * kr - Wide(ai) * ki) + one, ni = Wide(ar) * ki + Wide(ai) * kr;
        if (!calm(m + 1, size(nr, ni) * bound))
            break;
        kr = nr, ki = ni;
        m++;
    }
    if (m > 1)
        job.wideLead = m, job.wideLeadRe = kr, job.wideLeadIm = ki;
}

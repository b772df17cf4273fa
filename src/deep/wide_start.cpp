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
#include "deep/job.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HANDOVER = 0x1p-600;

Wide size(const Wide &re, const Wide &im)
{
    return abs(re) + abs(im);
}

// The longest skip step of the table that starts at m, holds for d and
// stays within the budget, taken in Wide, or false: as skip() in
// deep/job.h. The table's radii and coefficients are doubles; a step whose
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

bool deepWideStart(const DeepJob &job, int i, int j, DeepLane *lane, DeepCounters &c)
{
    const Wide dx = Wide(i - 0.5 * job.width) * job.wideSpacing;
    const Wide dy = Wide(0.5 * job.height - j) * job.wideSpacing;
    const Wide cr = job.wideOffRe + dx, ci = job.wideOffIm + dy;
    Wide dr, di;
    uint32_t m = job.wideLead;
    if (m) {
        dr = job.wideLeadRe * cr - job.wideLeadIm * ci;
        di = job.wideLeadRe * ci + job.wideLeadIm * cr;
    }
    uint32_t n = m;
    const Wide handover(HANDOVER), four(4.0);
    for (;;) {
        // A pixel at the reference point itself has d = dc = 0 throughout,
        // which doubles hold as well.
        if (!(size(dr, di) < handover) || (dr.isZero() && di.isZero() && cr.isZero() && ci.isZero())) {
            lane->dr = dr.toDouble(), lane->di = di.toDouble();
            lane->cr = cr.toDouble(), lane->ci = ci.toDouble();
            lane->m = m, lane->n = n;
            c.handedOver++;
            return true;
        }
        // The perturbed step and the settling of deep/job.h, in Wide and
        // without skip steps.
        const DeepEntry &z = job.orbit[m];
        const Wide zr(z.zr), zi(z.zi);
        const Wide tr = (zr + zr) + dr, ti = (zi + zi) + di;
        const Wide nr = (tr * dr - ti * di) + cr;
        const Wide ni = (tr * di + ti * dr) + ci;
        dr = nr, di = ni;
        m++, n++;
        c.perturbed++, c.wide++;
        for (;;) {
            const DeepEntry &y = job.orbit[m];
            const Wide xr = Wide(y.zr) + dr, xi = Wide(y.zi) + di;
            const Wide mag = xr * xr + xi * xi;
            if (!(mag < four)) {
                *lane->out = n;
                c.iterations += n;
                return false;
            }
            if (n >= job.budget - 1) {
                *lane->out = 0;
                c.iterations += job.budget;
                return false;
            }
            const Wide dmag = dr * dr + di * di;
            if (mag < dmag || m == job.last) {
                if (mag < dmag || !job.loops) {
                    dr = xr, di = xi, m = 0;
                    c.rebases++;
                } else {
                    m = job.loopFrom;
                }
                break;
            }
            if (!(size(dr, di) < Wide(y.gate)) || !wideSkip(job, dr, di, cr, ci, m, n, c))
                break;
        }
    }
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
        const double most = std::hypot(z.zr, z.zi) * (1 + 0x1p-50), least = std::max(std::fabs(z.zr), std::fabs(z.zi));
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
    while (m + 3 <= job.budget && m + 1 <= job.last) {
        const DeepEntry &z = job.orbit[m];
        const double ar = z.zr + z.zr, ai = z.zi + z.zi;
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

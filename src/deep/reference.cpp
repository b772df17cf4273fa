#include "deep/deep.h"

#include "deep/mpfr_step.h"
#include "view/grid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

// About 2^-e is the spacing: e bits below the unit tell pixels apart, and
// an orbit's error grows about as fast as the pixels' distances do, so 32
// more keep its values right to the last bit of a double.
static mpfr_prec_t neededPrecision(const Wide &spacing)
{
    const int64_t e = spacing.isZero() ? 0 : spacing.e;
    return static_cast<mpfr_prec_t>((e < 0 ? -e : 0) + 32);
}

mpfr_prec_t deepPrecision(const Wide &spacing)
{
    return neededPrecision(spacing) + 64;
}

mpfr_prec_t deepPrecision(double spacing)
{
    return deepPrecision(Wide(spacing));
}

DeepView deepViewAt(mpfr_srcptr re, mpfr_srcptr im, const Wide &s, int width, int height, uint32_t budget)
{
    DeepView view{re, im, s.toDouble(), width, height, budget};
    if (s < Wide(DEEP_MIN_SPACING))
        view.spacing = s.m, view.spacingScale = s.e;
    return view;
}

bool deepDraws(const DeepView &view)
{
    const Wide s = deepSpacing(view);
    return !s.isZero() && s.exponent() >= DEEP_MIN_SPACING_EXPONENT;
}

void deepPixelOffsets(const DeepView &view, int i, int j, Wide *dx, Wide *dy)
{
    if (view.spacingScale == 0) {
        *dx = Wide(columnOffset(i, view.width, view.spacing));
        *dy = Wide(rowOffset(j, view.height, view.spacing));
    } else {
        *dx = columnOffset(i, view.width, deepSpacing(view));
        *dy = rowOffset(j, view.height, deepSpacing(view));
    }
}

namespace {

bool same(const DeepPoint &a, const DeepPoint &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The shortest period P the end of the orbit repeats with, bit for bit,
// over at least two whole periods, and F, the first index from which it
// does; false if none. A period is looked for only among the indices
// whose point is the last one's, which are few unless the orbit has
// closed.
static bool findLoop(const std::vector<DeepPoint> &z, uint32_t *from, uint32_t *period)
{
    const uint32_t last = static_cast<uint32_t>(z.size() - 1);
    for (uint32_t p = 1; 2 * p <= last; p++) {
        if (!same(z[last - p], z[last]))
            continue;
        uint32_t f = last - p;
        while (f > 0 && same(z[f - 1], z[f - 1 + p]))
            f--;
        if (last - f >= 2 * p) {
            *from = f, *period = p;
            return true;
        }
    }
    return false;
}

// Whether a and b are the same number, the sign of a zero too: the steps
// from them are then the same, rounding for rounding.
static bool sameMpfr(mpfr_srcptr a, mpfr_srcptr b)
{
    return mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b);
}

// Whether the cycle Z_F .. Z_(F+P-1) attracts: its multiplier, the
// product of 2 Z_m over it, is below 1 in size.
static bool attracting(const std::vector<DeepPoint> &z, uint32_t from, uint32_t period)
{
    double size = 0; // log2 of the multiplier's size
    for (uint32_t m = from; m < from + period; m++)
        size += std::log2(2 * std::hypot(z[m].re, z[m].im));
    return size < 0;
}

DeepReference::DeepReference(mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t precision, uint32_t budget,
                             DeepOrbitControl *control)
    // The point exactly as given, so that a view at its centre has the
    // offsets of its pixels, and nothing else, as its differences.
    : prec(std::max({precision, mpfr_get_prec(re), mpfr_get_prec(im)})), maxBudget(budget)
{
    static std::atomic<uint64_t> serials(0);
    id = ++serials;
    const auto start = std::chrono::steady_clock::now();
    // The point's numbers free themselves should the reservation throw.
    mpfr_set_prec(cre.get(), prec);
    mpfr_set_prec(cim.get(), prec);
    mpfr_set(cre.get(), re, MPFR_RNDN);
    mpfr_set(cim.get(), im, MPFR_RNDN);
    points.reserve(static_cast<size_t>(budget) + 1);
    if (control) {
        control->iterations.store(0, std::memory_order_relaxed);
        control->budget.store(budget, std::memory_order_relaxed);
    }

    mpfr_t x, y, xx, yy, t, heldX, heldY;
    mpfr_inits2(prec, x, y, xx, yy, t, heldX, heldY, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    mpfr_set_zero(heldX, 1);
    mpfr_set_zero(heldY, 1);
    points.push_back({0.0, 0.0});
    // The iterate held to find where the orbit, in MPFR itself, comes back
    // to a value it had (Brent's way: held at Z_0, then at the iterate
    // `reach` steps on, reach doubling each time).
    uint32_t n = 0, held = 0, reach = 1;
    while (n < budget) {
        if (control) {
            if (control->cancel.load(std::memory_order_relaxed))
                break;
            control->iterations.store(n, std::memory_order_relaxed);
        }
        mpfrStep(x, y, cre.get(), cim.get(), xx, yy, t);
        n++;
        const double zr = mpfr_get_d(x, MPFR_RNDN), zi = mpfr_get_d(y, MPFR_RNDN);
        points.push_back({zr, zi});
        if ((mpfr_zero_p(x) || mpfr_get_exp(x) < -300) && (mpfr_zero_p(y) || mpfr_get_exp(y) < -300))
            near.push_back({n, wideOf(x), wideOf(y)});
        if (!(zr * zr + zi * zi < 4.0)) {
            escapedAt = true;
            break;
        }
        if (sameMpfr(x, heldX) && sameMpfr(y, heldY)) {
            exactFrom = held, exactPeriod = n - held;
            repeatTo(n - held, budget);
            n = budget;
            break;
        }
        if (n - held == reach) {
            mpfr_set(heldX, x, MPFR_RNDN);
            mpfr_set(heldY, y, MPFR_RNDN);
            held = n;
            reach *= 2;
        }
    }
    mpfr_clears(x, y, xx, yy, t, heldX, heldY, static_cast<mpfr_ptr>(nullptr));
    if (control)
        control->iterations.store(n, std::memory_order_relaxed);
    last = n;
    done = escapedAt || n == budget;
    // On an attracting cycle (a point inside a minibrot) the pixels near
    // the reference settle on cycles of their own, found where they loop,
    // so the orbit is cut to one period. On a repelling one (a Misiurewicz
    // point given exactly, such as i) they leave it, and skip steps along
    // the cycle reach far: the whole orbit is kept, looping at its end.
    if (done && !escapedAt && findLoop(points, &from, &period)) {
        last = from + period * (attracting(points, from, period) ? 1 : (n - from) / period);
        points.resize(static_cast<size_t>(last) + 1);
    }
    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DeepReference::offset(const DeepView &view, double *re, double *im) const
{
    mpfr_t d;
    mpfr_init2(d, 64);
    mpfr_sub(d, view.re, cre.get(), MPFR_RNDN);
    *re = mpfr_get_d(d, MPFR_RNDN);
    mpfr_sub(d, view.im, cim.get(), MPFR_RNDN);
    *im = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clear(d);
}

void DeepReference::wideOffset(const DeepView &view, Wide *re, Wide *im) const
{
    mpfr_t d;
    mpfr_init2(d, 53);
    mpfr_sub(d, view.re, cre.get(), MPFR_RNDN);
    *re = wideOf(d);
    mpfr_sub(d, view.im, cim.get(), MPFR_RNDN);
    *im = wideOf(d);
    mpfr_clear(d);
}

bool orbitServes(mpfr_srcptr re, mpfr_srcptr im, mpfr_prec_t precision, uint32_t budget, bool anyBudget,
                 const DeepView &view)
{
    const Wide s = deepSpacing(view);
    if (precision < neededPrecision(s) || (!anyBudget && view.budget > budget))
        return false;
    mpfr_t d;
    mpfr_init2(d, 64);
    const Wide far = s * Wide(0x1p20);
    mpfr_sub(d, view.re, re, MPFR_RNDN);
    bool near = !(far < abs(wideOf(d)));
    mpfr_sub(d, view.im, im, MPFR_RNDN);
    near = near && !(far < abs(wideOf(d)));
    mpfr_clear(d);
    return near;
}

bool DeepReference::serves(const DeepView &view) const
{
    return done && orbitServes(cre.get(), cim.get(), prec, maxBudget, escapedAt || period, view);
}

void DeepReference::repeatTo(uint32_t period, uint32_t budget)
{
    // The orbit's last iterate, Z_n, is the one `period` steps before it,
    // value for value in MPFR: every later step repeats one taken, and the
    // orbit goes on as those did, to the budget, without being computed.
    const uint32_t n = static_cast<uint32_t>(points.size() - 1);
    for (uint32_t m = n + 1; m <= budget; m++)
        points.push_back(points[m - period]);
    // The near points of the last period, again a period on each time.
    size_t start = near.size();
    while (start > 0 && near[start - 1].m > n - period)
        start--;
    const size_t cycle = near.size();
    for (uint32_t shift = period; start < cycle; shift += period)
        for (size_t k = start; k < cycle; k++) {
            if (static_cast<uint64_t>(near[k].m) + shift > budget)
                return;
            near.push_back({near[k].m + shift, near[k].re, near[k].im});
        }
}

// A deep frame: the skip table for the view, then the pixels on the
// OpenMP team.
#include "deep/deep.h"
#include "deep/interior.h"
#include "render/deep_lanes.h"
#include "render/kernel_choice.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <omp.h>

// The bound the skip steps are built with: a step holds while the square
// it leaves out is below the rounding of the term it keeps. Measured
// against the direct render (docs/deep-zoom.md), 2^-24 misses a few counts
// in a thousand beside minibrots at 1e-16; 2^-53 misses none there and
// draws views past 1e-100 as fast.
static constexpr double DEFAULT_EPSILON = 0x1p-53;

// The table of the last frame, kept for the next while its reference,
// its length, its bound and the power of two above its frame's |dc| stay.
struct DeepRenderer::Table {
    std::vector<DeepEntry> orbit;
    std::vector<DeepSkip> skips;
    std::vector<const DeepSkip *> level;
    std::vector<uint32_t> size;
    std::vector<double> radii; // DeepJob::radii
    std::vector<unsigned char> inside; // DeepJob::inside, the last frame's
    uint64_t reference = 0;
    uint32_t last = 0;
    bool skipping = false, wide = false;
    double epsilon = 0, dcMax = 0;
};

DeepRenderer::DeepRenderer() : epsilon(DEFAULT_EPSILON), table(new Table) {}

DeepRenderer::~DeepRenderer()
{
    delete table;
}

namespace {

double magnitude(double re, double im)
{
    return std::hypot(re, im);
}

// Step y after step x, for |dc| up to dcMax.
DeepSkip merge(const DeepSkip &x, const DeepSkip &y, double dcMax)
{
    DeepSkip s;
    s.ar = y.ar * x.ar - y.ai * x.ai;
    s.ai = y.ar * x.ai + y.ai * x.ar;
    s.br = (y.ar * x.br - y.ai * x.bi) + y.br;
    s.bi = (y.ar * x.bi + y.ai * x.br) + y.bi;
    const double r = (y.radius - magnitude(x.br, x.bi) * dcMax) / magnitude(x.ar, x.ai);
    s.radius = std::min(x.radius, r > 0 ? r : 0.0);
    if (!std::isfinite(s.ar + s.ai + s.br + s.bi) || !(s.radius > 0))
        s.radius = 0;
    return s;
}

} // namespace

// Each rounding on the way has a margin of 2^-40. Let s be the computed
// |dr| + |di| and a = |Z|. The computed |Z + d|^2 is at most
// (1 + u)^4 (a + s (1 + u))^2, so below 4 while a + s < 2 - 2^-40. It is at
// least (1 - u)^4 (a - s (1 + u))^2 and the computed |d|^2 at most
// (1 + u)^2 s^2 plus two roundings in the subnormal range, so it is not
// below |d|^2 while s < a / (2 + 2^-30) and a is far above that range
// (2^-480 here). 0 where neither holds.
double deepCalmRadius(double zr, double zi)
{
    const double a = magnitude(zr, zi); // within an ulp of |Z|
    const double escape = (2.0 - 0x1p-40 - a * (1 + 0x1p-50)) * (1 - 0x1p-40);
    const double rebase = a >= 0x1p-480 ? a * (1 - 0x1p-50) / (2.0 + 0x1p-30) : 0.0;
    const double calm = std::min(escape, rebase);
    return calm > 0 ? calm : 0.0;
}

namespace {

// At most this many skip steps in a table (160 MiB, and a fifth of that
// again for their radii side by side), the single steps included: a long
// orbit gets fewer levels, and so shorter steps.
constexpr size_t MOST_SKIPS = 4u << 20;

// The orbit with its gates and, when skipping, the levels of skip steps
// from every m up to `last`, for a frame whose |dc| reach dcMax.
void buildTable(DeepRenderer::Table &t, const DeepReference &ref, uint32_t last, bool skipping, double epsilon,
                double dcMax, bool wide)
{
    const std::vector<DeepPoint> &z = ref.orbit();
    t.orbit.resize(z.size());
    for (size_t m = 0; m < z.size(); m++)
        t.orbit[m] = {z[m].re + z[m].re, z[m].im + z[m].im, 0.0, deepCalmRadius(z[m].re, z[m].im), 0.0};

    // Below the range of a double, the points near 0 stop the lanes.
    const std::vector<DeepNearZero> &near = ref.nearZero();
    for (size_t k = 0; wide && k < near.size() && near[k].m < t.orbit.size(); k++) {
        t.orbit[near[k].m].nearZero = static_cast<double>(k + 1);
        t.orbit[near[k].m].gate = HUGE_VAL;
    }

    // Level k holds the steps from m = 1 + j to m + 2^k <= last. The single
    // steps of level 0 are there only to build the others, so a table with
    // no level above them has none (an orbit of 2 Mi iterations or more:
    // its single steps alone took 40 bytes an iteration, 400 MB at a budget
    // of 10 000 000, for nothing).
    t.size.clear();
    size_t total = 0;
    for (uint64_t length = 1; skipping && length < last; length *= 2) {
        const size_t size = last - length;
        if (total + size > MOST_SKIPS)
            break;
        t.size.push_back(static_cast<uint32_t>(size));
        total += size;
    }
    if (t.size.size() == 1)
        t.size.clear(), total = 0;
    const int levels = static_cast<int>(t.size.size());
    t.skips.resize(total);
    t.skips.shrink_to_fit();
    t.radii.clear();
    t.radii.shrink_to_fit();
    t.level.assign(levels, nullptr);
    for (int k = 0, at = 0; k < levels; at += t.size[k], k++)
        t.level[k] = t.skips.data() + at;
    if (levels == 0)
        return;
#pragma omp parallel
    {
        GradualUnderflow threadMode;
        // Level 0: the single steps, A = 2 Z_m, B = 1.
        DeepSkip *single = const_cast<DeepSkip *>(t.level[0]);
#pragma omp for schedule(static)
        for (uint32_t j = 0; j < t.size[0]; j++) {
            const DeepPoint &p = z[j + 1];
            single[j] = {p.re + p.re, p.im + p.im, 1.0, 0.0, 0.0};
            single[j].radius = epsilon * magnitude(single[j].ar, single[j].ai);
        }
        for (int k = 1; k < levels; k++) {
            const DeepSkip *below = t.level[k - 1];
            DeepSkip *here = const_cast<DeepSkip *>(t.level[k]);
            const uint32_t half = 1u << (k - 1);
#pragma omp for schedule(static)
            for (uint32_t j = 0; j < t.size[k]; j++)
                here[j] = merge(below[j], below[j + half], dcMax);
        }
    }
    // The gate at m: the radius of its shortest step past a single one.
    for (uint32_t j = 0; levels > 1 && j < t.size[1]; j++)
        if (t.orbit[1 + j].nearZero == 0)
            t.orbit[1 + j].gate = t.level[1][j].radius;
    t.radii.assign(levels > 1 ? static_cast<size_t>(t.size[1]) * levels : 0, 0.0);
    for (int k = 1; k < levels; k++)
        for (uint32_t j = 0; j < t.size[k]; j++)
            t.radii[static_cast<size_t>(j) * levels + k] = t.level[k][j].radius;
}

// Every pixel of a frame starts the same way: d = dc at m = 1, and then,
// while d is small, the same skip steps, for which d stays a multiple
// K dc of its dc. So the steps that hold for the largest |dc| of the frame
// are found once here and composed into K, and each pixel starts after
// them with one product: rather than settling and searching the table in
// scalar code at every step, which deep views would otherwise do a few
// times for every pixel before its first perturbed step. A step is taken
// only where no pixel of the frame can escape or restart at its end, and
// while the budget leaves room. Sets the job's lead, 0 when no step holds.
void leadingSteps(DeepJob &job, double dcSum)
{
    job.lead = 0, job.leadRe = 1.0, job.leadIm = 0.0;
    double kr = 1.0, ki = 0.0;
    uint32_t m = 1;
    // Where no pixel, |d| <= size, can escape or restart.
    auto calm = [&](uint32_t at, double size) {
        const DeepEntry &z = job.orbit[at];
        const double most = std::fabs(z.re()) + std::fabs(z.im()), least = std::max(std::fabs(z.re()), std::fabs(z.im()));
        return most + size < 2.0 && least > 2.0 * size;
    };
    // dcSum bounds |Re dc| + |Im dc| over the frame; the margin covers the
    // rounding of d = K dc.
    const double bound = dcSum * (1.0 + 0x1p-40);
    if (job.last < 2 || !calm(1, bound))
        return;
    for (;;) {
        const double size = (std::fabs(kr) + std::fabs(ki)) * bound;
        if (m + 2 > job.budget)
            break;
        const uint32_t j = m - 1, left = job.budget - 2 - m;
        int k = 0;
        for (int l = 1; l < job.levels && (1u << l) <= left && j < job.size[l] && size < job.skips[l][j].radius; l++)
            k = l;
        if (k < 1)
            break;
        const DeepSkip &s = job.skips[k][j];
        const double nr = (s.ar * kr - s.ai * ki) + s.br, ni = (s.ar * ki + s.ai * kr) + s.bi;
        // The pixels' first step is taken from where the lead ends, so it
        // ends before the orbit's last point, from which a pixel restarts
        // or loops instead (a short orbit that closed at once, such as one
        // inside the main cardioid, is all skip steps).
        if (m + (1u << k) >= job.last || !calm(m + (1u << k), (std::fabs(nr) + std::fabs(ni)) * bound))
            break;
        kr = nr, ki = ni;
        m += 1u << k;
    }
    if (m > 1)
        job.lead = m, job.leadRe = kr, job.leadIm = ki;
}

} // namespace

DeepStats DeepRenderer::draw(const DeepReference &ref, const DeepView &view, int kernel, uint32_t *counts,
                             FrameRows *part, double *escape)
{
    assert(ref.serves(view) && "the reference must serve the view");
    assert(availableKernels() >> kernel & 1);
    // The table and the pixels' offsets reach the subnormal range too.
    GradualUnderflow mode;
    DeepJob job;
    job.wide = deepSpacing(view) < Wide(DEEP_MIN_SPACING);
    job.wideLead = 0;
    if (job.wide) {
        ref.wideOffset(view, &job.wideOffRe, &job.wideOffIm);
        job.wideSpacing = deepSpacing(view);
        job.offRe = job.offIm = job.spacing = 0;
    } else {
        ref.offset(view, &job.offRe, &job.offIm);
        job.spacing = view.spacing;
    }
    job.width = view.width;
    job.height = view.height;
    job.budget = view.budget;
    job.counts = counts;
    job.escape = escape;
    std::atomic<int> nextRow{0};
    job.nextRow = part != nullptr ? &part->next : &nextRow;
    if (part != nullptr)
        part->begin(1);
    job.part = part;

    DeepStats stats;
    const size_t pixels = static_cast<size_t>(view.width) * view.height;
    stats.pixels = pixels;
    if (view.budget < 2) {
        if (part != nullptr)
            part->done = view.height;
        std::fill(counts, counts + pixels, 0u);
        stats.iterations = pixels * view.budget;
        return stats;
    }
    // Built for the power of two above the frame's largest |dc|, so that
    // the frames of a zoom share it, each always with the same table.
    // Below the range of a double the bound is the power of two above the
    // largest |Re dc| + |Im dc|, or the least subnormal where that is
    // smaller: a bound still, as the radii want.
    double hx = 0, hy = 0, dcMax = 0;
    Wide dcSum;
    if (job.wide) {
        const Wide s = job.wideSpacing;
        dcSum = (abs(job.wideOffRe) + Wide(0.5 * view.width) * s) + (abs(job.wideOffIm) + Wide(0.5 * view.height) * s);
        dcMax = std::max(Wide::scaled(1.0, dcSum.e).toDouble(), 0x1p-1074);
    } else {
        hx = 0.5 * view.width * view.spacing, hy = 0.5 * view.height * view.spacing;
        int e = 0;
        std::frexp(magnitude(std::fabs(job.offRe) + hx, std::fabs(job.offIm) + hy), &e);
        dcMax = std::ldexp(1.0, e);
    }
    const uint32_t last = std::min(ref.length(), view.budget - 1);
    Table &t = *table;
    if (t.reference != ref.serial() || t.last != last || t.skipping != skipping || t.epsilon != epsilon ||
        t.dcMax != dcMax || t.wide != job.wide) {
        t.reference = 0;
        buildTable(t, ref, last, skipping, epsilon, dcMax, job.wide);
        t.reference = ref.serial(), t.last = last, t.skipping = skipping, t.epsilon = epsilon, t.dcMax = dcMax;
        t.wide = job.wide;
    }
    job.orbit = table->orbit.data();
    job.nearZero = ref.nearZero().data();
    job.last = ref.length();
    job.loops = ref.loopLength() > 0;
    job.loopFrom = ref.loopFrom();
    job.skips = table->level.data();
    job.size = table->size.data();
    job.levels = static_cast<int>(table->level.size());
    job.radii = table->radii.data();
    stats.levels = job.levels;
    job.lead = 0;
    if (!job.wide)
        leadingSteps(job, (std::fabs(job.offRe) + hx) + (std::fabs(job.offIm) + hy));
    else if (skipping)
        deepWideLeadingSteps(job, dcSum, epsilon);

    // The pixels proved inside, which the lanes pass by.
    job.inside = nullptr;
    if (provingInside && deepInteriorApplies(ref, view)) {
        table->inside.resize(pixels);
        stats.proved = proveDeepInside(ref, view, job.offRe, job.offIm, table->inside.data(), part);
        job.inside = stats.proved != 0 ? table->inside.data() : nullptr;
    }

    void (*const rows)(DeepJob *, DeepCounters *) = kernelRow(kernel).deepRows;
    DeepCounters sum;
#pragma omp parallel
    {
        DeepCounters mine;
        {
            GradualUnderflow threadMode;
            rows(&job, &mine);
        }
#pragma omp critical(deep_counters)
        {
            sum.iterations += mine.iterations;
            sum.perturbed += mine.perturbed;
            sum.skipped += mine.skipped;
            sum.rebases += mine.rebases;
            sum.closed += mine.closed;
            sum.wide += mine.wide;
            sum.handedOver += mine.handedOver;
        }
    }
    if (part != nullptr)
        part->end(view.height);
    stats.iterations = sum.iterations;
    stats.perturbed = sum.perturbed;
    stats.skipped = sum.skipped + pixels * (job.lead + job.wideLead);
    stats.rebases = sum.rebases;
    stats.closed = sum.closed;
    stats.wide = sum.wide;
    stats.handedOver = sum.handedOver;
    return stats;
}

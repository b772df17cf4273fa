// A deep frame: the skip table for the view, then the pixels on the
// OpenMP team.
#include "deep/deep.h"
#include "deep/lanes.h"
#include "render/kernel_choice.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <omp.h>

// The bound the skip steps are built with: a step holds while the square
// it leaves out is below the rounding of the term it keeps. Measured
// against the direct render (docs/deep-zoom.md), 2^-24 misses a few counts
// in a thousand beside minibrots at 1e-16; 2^-53 misses none there and
// draws views past 1e-100 as fast.
static constexpr double DEFAULT_EPSILON = 0x1p-53;

struct DeepRenderer::Table {
    std::vector<DeepEntry> orbit;
    std::vector<DeepSkip> skips;
    std::vector<const DeepSkip *> level;
    std::vector<uint32_t> size;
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

// The orbit with its gates and, when skipping, the levels of skip steps
// for a frame whose |dc| reach dcMax.
void buildTable(DeepRenderer::Table &t, const DeepReference &ref, bool skipping, double epsilon, double dcMax)
{
    const std::vector<DeepPoint> &z = ref.orbit();
    const uint32_t last = ref.length();
    t.orbit.resize(z.size());
    for (size_t m = 0; m < z.size(); m++)
        t.orbit[m] = {z[m].re, z[m].im, 0.0, 0.0};

    // Level 0: the single steps from m = 1 .. L - 1, A = 2 Z_m, B = 1.
    const uint32_t single = last > 1 ? last - 1 : 0;
    int levels = 1;
    size_t total = single;
    for (uint32_t n = single / 2; skipping && n > 0; n /= 2)
        levels++, total += n;
    t.skips.resize(total);
    t.level.assign(levels, nullptr);
    t.size.assign(levels, 0);
    DeepSkip *at = t.skips.data();
    for (uint32_t j = 0; j < single; j++) {
        const DeepPoint &p = z[j + 1];
        at[j] = {p.re + p.re, p.im + p.im, 1.0, 0.0, 0.0};
        at[j].radius = epsilon * magnitude(at[j].ar, at[j].ai);
    }
    t.level[0] = at;
    t.size[0] = single;
    for (int k = 1; k < levels; k++) {
        DeepSkip *below = at;
        at += t.size[k - 1];
        t.size[k] = t.size[k - 1] / 2;
        t.level[k] = at;
        for (uint32_t j = 0; j < t.size[k]; j++)
            at[j] = merge(below[2 * j], below[2 * j + 1], dcMax);
        for (uint32_t j = 0; j < t.size[k]; j++) {
            double &gate = t.orbit[1 + (static_cast<size_t>(j) << k)].gate;
            gate = std::max(gate, at[j].radius);
        }
    }
}

} // namespace

DeepStats DeepRenderer::draw(const DeepReference &ref, const DeepView &view, int kernel, uint32_t *counts)
{
    // The table and the pixels' offsets reach the subnormal range too.
    GradualUnderflow mode;
    DeepJob job;
    ref.offset(view, &job.offRe, &job.offIm);
    job.spacing = view.spacing;
    job.width = view.width;
    job.height = view.height;
    job.budget = view.budget;
    job.counts = counts;
    job.nextRow.store(0);

    DeepStats stats;
    const size_t pixels = static_cast<size_t>(view.width) * view.height;
    if (view.budget < 2) {
        std::fill(counts, counts + pixels, 0u);
        stats.iterations = pixels * view.budget;
        return stats;
    }
    const double hx = 0.5 * view.width * view.spacing, hy = 0.5 * view.height * view.spacing;
    const double dcMax = magnitude(std::fabs(job.offRe) + hx, std::fabs(job.offIm) + hy);
    buildTable(*table, ref, skipping, epsilon, dcMax);
    job.orbit = table->orbit.data();
    job.last = ref.length();
    job.skips = table->level.data();
    job.size = table->size.data();
    job.levels = static_cast<int>(table->level.size());

    void (*rows)(DeepJob *, DeepCounters *) = kernel == KERNEL_AVX2         ? deepRowsAvx2
                                              : kernel == KERNEL_SSE_MULTI ? deepRowsSseMulti
                                                                            : deepRowsSse;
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
        }
    }
    stats.iterations = sum.iterations;
    stats.perturbed = sum.perturbed;
    stats.skipped = sum.skipped;
    stats.rebases = sum.rebases;
    return stats;
}

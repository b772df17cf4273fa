#include "counts/frame.h"

#include "deep/deep.h"
#include "deep/deep_counts.h"
#include "render/explore_job.h"
#include "render/frame_rows.h"
#include "render/interior_frame.h"
#include "render/kernel_choice.h"
#include "shared/team.h"

#include <algorithm>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <new>

// The largest magnitude of a coordinate in the view.
static double largestCoordinate(const ExploreView &view, int W, int H)
{
    const double s = pixelSpacing(view.width, W);
    return std::max(std::fabs(mpfr_get_d(view.re.get(), MPFR_RNDN)) + 0.5 * W * s,
                    std::fabs(mpfr_get_d(view.im.get(), MPFR_RNDN)) + 0.5 * H * s);
}

int engineFor(const ExploreView &view, int W, int H, uint32_t budget)
{
    if (view.widthScale == 0) {
        const double s = pixelSpacing(view.width, W);
        const double most = largestCoordinate(view, W, H);
        if (s >= std::ldexp(most, -20) && s >= 0x1p-100 && budget <= FLOAT_LANES_BUDGET)
            return ENGINE_FLOAT;
        // Budgets beyond what the deep engine holds stay with the lanes.
        if (s >= std::ldexp(most, -48) && s >= 0x1p-960 &&
            (budget <= DOUBLE_LANES_BUDGET || budget > DEEP_MAX_BUDGET))
            return ENGINE_DOUBLE;
    }
    return deepDraws(deepViewOf(view, W, H, 1)) ? ENGINE_DEEP : ENGINE_NONE;
}

const char *engineName(int engine)
{
    static const char *const names[] = {"float", "double", "deep", "none"};
    return engine >= 0 && engine <= ENGINE_NONE ? names[engine] : "?";
}

static float rounded(mpfr_srcptr v, float)
{
    return mpfr_get_flt(v, MPFR_RNDN);
}

static double rounded(mpfr_srcptr v, double)
{
    return mpfr_get_d(v, MPFR_RNDN);
}

template <typename T>
static void points(mpfr_srcptr centre, int count, double s, bool columns, std::vector<T> *out)
{
    out->resize(static_cast<size_t>(count));
    Real sum;
    for (int k = 0; k < count; k++) {
        exactSum(sum.get(), centre, columns ? columnOffset(k, count, s) : rowOffset(k, count, s));
        (*out)[k] = rounded(sum.get(), T());
    }
}

void gridColumns(const ExploreView &view, int W, std::vector<float> *re)
{
    points(view.re.get(), W, pixelSpacing(view.width, W), true, re);
}

void gridColumns(const ExploreView &view, int W, std::vector<double> *re)
{
    points(view.re.get(), W, pixelSpacing(view.width, W), true, re);
}

void gridRows(const ExploreView &view, int W, int H, std::vector<float> *im)
{
    points(view.im.get(), H, pixelSpacing(view.width, W), false, im);
}

void gridRows(const ExploreView &view, int W, int H, std::vector<double> *im)
{
    points(view.im.get(), H, pixelSpacing(view.width, W), false, im);
}

using Share = void (*)(ExploreJob *);

// Every thread of the frame computes in the processor's default mode, so
// the counts do not depend on which thread took a row: the start-up thread
// flushes subnormal results to zero, the others do not.
class DefaultArithmetic {
public:
    DefaultArithmetic()
    {
        std::fegetenv(&saved);
        std::fesetenv(FE_DFL_ENV);
    }
    ~DefaultArithmetic() { std::fesetenv(&saved); }

private:
    std::fenv_t saved;
};

template <typename T>
static void drawLanes(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, Share share,
                      FrameRows *rows, double *escape)
{
    std::vector<T> re, im;
    gridColumns(view, W, &re);
    gridRows(view, W, H, &im);
    FrameRows whole;
    FrameRows &part = rows != nullptr ? *rows : whole;
    part.begin(4);
    // The pixels proved inside first, from the first row still to draw.
    std::vector<unsigned char> inside(static_cast<size_t>(W) * H);
    const size_t skipped = static_cast<size_t>(part.first) * W;
    const bool proved = part.first < H && proveInsidePixels(re.data(), im.data() + part.first, W, H - part.first,
                                                            budget, inside.data() + skipped, &part);
    ExploreJob job = {re.data(), im.data(), W, H, budget, counts, &part.next, &part, 0, escape,
                      proved ? inside.data() : nullptr};
#pragma omp parallel
    {
        DefaultArithmetic arithmetic;
        share(&job);
    }
    if (job.failed)
        throw std::bad_alloc();
    part.end(H);
}

int drawCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
               FrameRows *rows, double *escape)
{
    const int engine = engineFor(view, W, H, budget);
    drawWith(engine, view, W, H, budget, counts, kernel, rows, escape);
    return engine;
}

void drawWith(int engine, const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
              FrameRows *rows, double *escape)
{
    assert(availableKernels() >> kernel & 1 && "a kernel this processor can run");
    prepareTeam();
    if (engine == ENGINE_DEEP) {
        drawDeepCounts(view, W, H, budget, counts, kernel, rows, escape);
        return;
    }
    if (engine == ENGINE_FLOAT)
        drawLanes<float>(view, W, H, budget, counts, kernelRow(kernel).exploreFloat, rows, escape);
    else if (engine == ENGINE_DOUBLE)
        drawLanes<double>(view, W, H, budget, counts, kernelRow(kernel).exploreDouble, rows, escape);
}

void countsToSlots(const uint32_t *counts, size_t pixels, unsigned char *slots)
{
    for (size_t k = 0; k < pixels; k++)
        slots[k] = paletteSlot(counts[k]);
}

#include "counts/frame.h"

#include "deep/deep.h"
#include "deep/deep_counts.h"
#include "counts/double_double.h"
#include "render/explore_job.h"
#include "render/frame_rows.h"
#include "render/interior_frame.h"
#include "render/kernel_choice.h"
#include "shared/team.h"

#include <algorithm>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// The largest magnitude of a coordinate in the view.
static double largestCoordinate(const ExploreView &view, int W, int H)
{
    const double s = pixelSpacing(view.width, W);
    return std::max(std::fabs(mpfr_get_d(view.re.get(), MPFR_RNDN)) + 0.5 * W * s,
                    std::fabs(mpfr_get_d(view.im.get(), MPFR_RNDN)) + 0.5 * H * s);
}

int doubleLanesSpacing(uint32_t budget)
{
    static const struct {
        uint32_t budget;
        int spacing;
    } limits[] = {{1000, -38}, {4000, -34}, {16000, -30}, {LANES_CHECK_BUDGET, -26}};
    for (const auto &l : limits)
        if (budget <= l.budget)
            return l.spacing;
    return 1;
}

bool lanesHoldGrid(int engine, const ExploreView &view, int W, int H)
{
    if (view.widthScale != 0)
        return false;
    const double s = pixelSpacing(view.width, W);
    const double most = largestCoordinate(view, W, H);
    if (engine == ENGINE_FLOAT)
        return s >= std::ldexp(most, -20) && s >= 0x1p-100;
    return engine == ENGINE_DOUBLE && s >= std::ldexp(most, -48) && s >= 0x1p-960;
}

int engineFor(const ExploreView &view, int W, int H, uint32_t budget)
{
    if (view.widthScale == 0) {
        const double s = pixelSpacing(view.width, W);
        const double most = largestCoordinate(view, W, H);
        if (lanesHoldGrid(ENGINE_FLOAT, view, W, H) && s >= std::ldexp(most, FLOAT_LANES_SPACING) &&
            budget <= FLOAT_LANES_BUDGET)
            return ENGINE_FLOAT;
        // Budgets beyond what the deep engine holds stay with the lanes.
        if (lanesHoldGrid(ENGINE_DOUBLE, view, W, H) &&
            (s >= std::ldexp(most, doubleLanesSpacing(budget)) || budget > DEEP_MAX_BUDGET))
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

// centre + offset, exactly, rounded to a double-double.
static DoubleDouble exactPoint(mpfr_srcptr centre, double offset)
{
    Real sum;
    exactSum(sum.get(), centre, offset);
    Real rest(mpfr_get_prec(sum.get()));
    const double hi = mpfr_get_d(sum.get(), MPFR_RNDN);
    mpfr_sub_d(rest.get(), sum.get(), hi, MPFR_RNDN);
    return {hi, mpfr_get_d(rest.get(), MPFR_RNDN)};
}

uint32_t doubleDoubleCount(const ExploreView &view, int W, int H, int i, int j, uint32_t budget, double *x,
                           double *y)
{
    const double s = pixelSpacing(view.width, W);
    return doubleDoubleCount(exactPoint(view.re.get(), columnOffset(i, W, s)),
                             exactPoint(view.im.get(), rowOffset(j, H, s)), budget, x, y);
}

// Draws the job's rows on the whole team.
static void runLanes(ExploreJob &job, Share share)
{
#pragma omp parallel
    {
        DefaultArithmetic arithmetic;
        share(&job);
    }
    if (job.failed)
        throw std::bad_alloc();
}

// Which pixels of rows first .. done - 1 the frames drawn again need not
// draw: those proved inside, and those settled: whose count every
// neighbour shares. A count that the rounding of the orbit decides belongs
// to a pixel near the boundary of the set or of its count's band, where
// the counts change from pixel to pixel; a pixel whose neighbours a whole
// spacing away have its count keeps it when its point moves by a step of
// the lanes' precision. The neighbours looked at are those in the frame and
// in the pixel's own chunk of four rows, so that a frame drawn in parts
// (which begin at a chunk) decides as one drawn whole.
static std::vector<unsigned char> settledPixels(const uint32_t *counts, int W, int first, int done,
                                                const unsigned char *inside)
{
    std::vector<unsigned char> skip(static_cast<size_t>(W) * (done - first), 0);
    const int chunks = (done - first + 3) / 4;
#pragma omp parallel for schedule(static)
    for (int q = 0; q < chunks; q++) {
        const int top = first + 4 * q, below = std::min(top + 4, done);
        for (int j = top; j < below; j++) {
            const uint32_t *row = counts + static_cast<size_t>(j) * W;
            const uint32_t *up = j > top ? row - W : row, *down = j + 1 < below ? row + W : row;
            unsigned char *out = skip.data() + static_cast<size_t>(j - first) * W;
            for (int i = 0; i < W; i++) {
                const int l = i > 0 ? i - 1 : i, r = i + 1 < W ? i + 1 : i;
                const uint32_t c = row[i];
                out[i] = (row[l] == c) & (row[r] == c) & (up[l] == c) & (up[i] == c) & (up[r] == c) &
                         (down[l] == c) & (down[i] == c) & (down[r] == c);
            }
            if (inside != nullptr)
                for (int i = 0; i < W; i++)
                    out[i] |= inside[static_cast<size_t>(j) * W + i];
        }
    }
    return skip;
}

// The rows part.first .. part.done - 1 of a lanes frame drawn again from
// points moved by one step of T in both coordinates, up and then down: a
// pixel whose count depends on the rounding of its orbit (one that passes
// near the boundary of the set for long, or lingers on a chaotic filament)
// gets another count in one of them as a rule, one whose count is settled
// keeps it, since the point is anyway only within half a step of the
// grid's. Where the frames differ, the pixel is counted afresh in
// double-double arithmetic (counts/double_double.h). The pixels settled
// already (settledPixels) are not drawn again.
template <typename T>
static void checkLanes(const ExploreView &view, int W, int H, uint32_t budget, const std::vector<T> &re,
                       const std::vector<T> &im, Share share, uint32_t *counts, FrameRows &part, double *escape,
                       const unsigned char *inside)
{
    const size_t from = static_cast<size_t>(part.first) * W;
    const int height = part.done - part.first;
    const size_t pixels = static_cast<size_t>(W) * height;
    // Every pixel of the rows is written by each frame (0 where skipped).
    const std::unique_ptr<uint32_t[]> again(new uint32_t[pixels]);
    std::vector<char> differs(pixels, 0);
    std::vector<T> moveRe(re.size()), moveIm(static_cast<size_t>(height));
    const std::vector<unsigned char> skip = settledPixels(counts, W, part.first, part.done, inside);
    for (const T towards : {std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity()}) {
        for (size_t i = 0; i < re.size(); i++)
            moveRe[i] = std::nextafter(re[i], towards);
        for (size_t j = 0; j < moveIm.size(); j++)
            moveIm[j] = std::nextafter(im[part.first + j], towards);
        // These frames are drawn to their end: the first one stopped where
        // input asked it to, and they draw only the rows it did.
        if (part.abandoned())
            return;
        FrameRows whole;
        whole.begin(4);
        // The pixels skipped read 0 here, and are not compared.
        ExploreJob job = {moveRe.data(), moveIm.data(), W, height, budget, again.get(), &whole.next, &whole,
                          0, nullptr, skip.data()};
        runLanes(job, share);
        // On the team: on a fast frame, one thread comparing them would
        // take about as long as the frames.
        const long n = static_cast<long>(pixels);
#pragma omp parallel for schedule(static)
        for (long k = 0; k < n; k++)
            differs[k] |= !skip[k] && again[k] != counts[from + k];
    }
    std::vector<size_t> differ;
    for (const char *at = differs.data(), *end = at + pixels;
         (at = static_cast<const char *>(std::memchr(at, 1, static_cast<size_t>(end - at)))) != nullptr; at++)
        differ.push_back(from + static_cast<size_t>(at - differs.data()));
    // In groups of RECOUNTED pixels, four orbits at a time.
    constexpr long RECOUNTED = 16;
    const long groups = (static_cast<long>(differ.size()) + RECOUNTED - 1) / RECOUNTED;
    const double s = pixelSpacing(view.width, W);
#pragma omp parallel for schedule(dynamic)
    for (long g = 0; g < groups; g++) {
        if (part.abandoned())
            continue;
        const size_t first = static_cast<size_t>(g * RECOUNTED);
        const int n = static_cast<int>(std::min<size_t>(RECOUNTED, differ.size() - first));
        DoubleDouble pointRe[RECOUNTED], pointIm[RECOUNTED];
        uint32_t count[RECOUNTED];
        double x[RECOUNTED], y[RECOUNTED];
        for (int q = 0; q < n; q++) {
            const size_t k = differ[first + q];
            pointRe[q] = exactPoint(view.re.get(), columnOffset(static_cast<int>(k % W), W, s));
            pointIm[q] = exactPoint(view.im.get(), rowOffset(static_cast<int>(k / W), H, s));
        }
        doubleDoubleCounts(pointRe, pointIm, n, budget, count, x, y);
        for (int q = 0; q < n; q++) {
            const size_t k = differ[first + q];
            const int i = static_cast<int>(k % W), j = static_cast<int>(k / W);
            if (count[q] == counts[k])
                continue;
            counts[k] = count[q];
            // The lanes give a pixel's colour the iterate after the escaping one.
            if (escape != nullptr && count[q] != 0) {
                escape[2 * k] = x[q] * x[q] - y[q] * y[q] + static_cast<double>(re[i]);
                escape[2 * k + 1] = 2 * x[q] * y[q] + static_cast<double>(im[j]);
            }
        }
    }
}

template <typename T>
static void drawLanes(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, Share share,
                      FrameRows *rows, double *escape, bool checked)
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
    runLanes(job, share);
    part.end(H);
    if (checked && part.done > part.first && !part.abandoned())
        checkLanes(view, W, H, budget, re, im, share, counts, part, escape, proved ? inside.data() : nullptr);
}

int drawCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
               FrameRows *rows, double *escape)
{
    const int engine = engineFor(view, W, H, budget);
    drawWith(engine, view, W, H, budget, counts, kernel, rows, escape, lanesChecked(engine, budget));
    return engine;
}

void drawWith(int engine, const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
              FrameRows *rows, double *escape, bool checked)
{
    assert(availableKernels() >> kernel & 1 && "a kernel this processor can run");
    prepareTeam();
    if (engine == ENGINE_DEEP) {
        drawDeepCounts(view, W, H, budget, counts, kernel, rows, escape);
        return;
    }
    if (engine == ENGINE_FLOAT)
        drawLanes<float>(view, W, H, budget, counts, kernelRow(kernel).exploreFloat, rows, escape, checked);
    else if (engine == ENGINE_DOUBLE)
        drawLanes<double>(view, W, H, budget, counts, kernelRow(kernel).exploreDouble, rows, escape, checked);
}

void countsToSlots(const uint32_t *counts, size_t pixels, unsigned char *slots)
{
    for (size_t k = 0; k < pixels; k++)
        slots[k] = paletteSlot(counts[k]);
}

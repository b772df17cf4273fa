#include "deep/deep_counts.h"

#include "deep/direct.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The largest budget at which a view is drawn twice.
constexpr uint32_t CROSS_CHECK_BUDGET = 100000;

// Whether the view's frames are drawn twice: with a spacing of at least
// 2^-64 of its largest coordinate, the perturbed steps' own rounding,
// amplified along orbits that pass near the boundary for thousands of
// iterations, changes a few counts in a thousand (measured against the
// direct render in docs/deep-zoom.md); an orbit kept in doubles loses as
// much as a difference iterated in doubles. The second frame, from an
// orbit a quarter of the window away, rounds differently, and where the
// two frames differ the count is the direct render's. Below that spacing
// the pixels' differences stay far below the orbit and no count moved.
bool crossChecked(const DeepView &view)
{
    // The direct render of the pixels where the frames differ costs their
    // budget in MPFR each: past CROSS_CHECK_BUDGET a frame is drawn once.
    if (view.budget > CROSS_CHECK_BUDGET || view.spacingScale != 0)
        return false;
    const double s = view.spacing;
    const double most = std::max(std::fabs(mpfr_get_d(view.re, MPFR_RNDN)) + 0.5 * view.width * s,
                                 std::fabs(mpfr_get_d(view.im, MPFR_RNDN)) + 0.5 * view.height * s);
    return s >= std::ldexp(most, -64);
}

// Where the second orbit's point is, in widths of the window from the
// first.
constexpr double CHECK_RE = 0.23, CHECK_IM = -0.17;

using Orbits = std::pair<std::unique_ptr<DeepReference>, std::unique_ptr<DeepReference>>;

// The orbit a view gets: at its centre, with the precision for its
// spacing, twice its budget (so that the automatic budget of a zoom can
// rise a while before it needs another).
struct OrbitRequest {
    Real re, im;
    mpfr_prec_t precision;
    uint32_t budget;

    explicit OrbitRequest(const DeepView &view)
        : re(mpfr_get_prec(view.re)), im(mpfr_get_prec(view.im)), precision(deepPrecision(deepSpacing(view))),
          budget(static_cast<uint32_t>(std::min<uint64_t>(2ull * view.budget, DEEP_MAX_BUDGET)))
    {
        mpfr_set(re.get(), view.re, MPFR_RNDN);
        mpfr_set(im.get(), view.im, MPFR_RNDN);
    }

    // With `second`, the point of the second orbit as well.
    OrbitRequest(const DeepView &view, bool second) : OrbitRequest(view)
    {
        checked = second;
        if (!second)
            return;
        const double across = view.width * view.spacing;
        checkRe = Real(std::max(re.precision(), precision) + 64);
        checkIm = Real(std::max(im.precision(), precision) + 64);
        mpfr_add_d(checkRe.get(), re.get(), CHECK_RE * across, MPFR_RNDN);
        mpfr_add_d(checkIm.get(), im.get(), CHECK_IM * across, MPFR_RNDN);
    }

    Orbits compute(DeepOrbitControl *control = nullptr) const
    {
        Orbits o;
        o.first = std::make_unique<DeepReference>(re.get(), im.get(), precision, budget, control);
        if (checked)
            o.second = std::make_unique<DeepReference>(checkRe.get(), checkIm.get(), precision, budget, control);
        return o;
    }

    // The precision an orbit of this point is computed at: the point's own
    // where it has more (as DeepReference takes it).
    mpfr_prec_t effectivePrecision(mpfr_srcptr pr, mpfr_srcptr pi) const
    {
        return std::max({precision, mpfr_get_prec(pr), mpfr_get_prec(pi)});
    }

    // Whether r is the orbit of (pr, pi) the request computes, bit for
    // bit: the same point, precision and budget.
    bool computed(const DeepReference &r, mpfr_srcptr pr, mpfr_srcptr pi) const
    {
        return r.complete() && mpfr_equal_p(pr, r.pointRe()) && mpfr_equal_p(pi, r.pointIm()) &&
               r.precision() == effectivePrecision(pr, pi) && r.budget() == budget;
    }

    // Whether the orbits are those the request computes.
    bool computed(const DeepReference *first, const DeepReference *second) const
    {
        return first && computed(*first, re.get(), im.get()) &&
               (!checked || (second && computed(*second, checkRe.get(), checkIm.get())));
    }

    bool same(const OrbitRequest &o) const
    {
        return mpfr_equal_p(re.get(), o.re.get()) && mpfr_equal_p(im.get(), o.im.get()) &&
               effectivePrecision(re.get(), im.get()) == o.effectivePrecision(o.re.get(), o.im.get()) &&
               budget == o.budget && checked == o.checked &&
               (!checked || (mpfr_equal_p(checkRe.get(), o.checkRe.get()) && mpfr_equal_p(checkIm.get(), o.checkIm.get())));
    }

    bool checked = false;
    Real checkRe, checkIm;
};

} // namespace

// An orbit computed on a thread of its own.
class DeepEngine::Background {
public:
    ~Background() { stop(); }

    bool running() const { return worker.joinable(); }
    // The share of the orbit under way that is done.
    double progress() const { return control.fraction(); }

    void start(const DeepView &view)
    {
        stop();
        request = std::make_unique<OrbitRequest>(view, crossChecked(view));
        control.cancel = false;
        control.iterations = 0;
        finished = false;
        failure = nullptr;
        worker = std::thread([this] {
            try {
                result = request->compute(&control);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
        });
    }

    // The orbits once they are complete (and the thread is done), else
    // none. What the thread could not do (memory ran out) is thrown here.
    Orbits take()
    {
        if (!running() || !finished)
            return {};
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(result);
    }

    // Whether the orbit under way will serve the view (as far as can be
    // told before it is done: an orbit that escapes serves more budgets).
    bool willServe(const DeepView &view) const
    {
        return (request->checked || !crossChecked(view)) &&
               orbitServes(request->re.get(), request->im.get(), request->precision, request->budget, false, view);
    }

    void stop()
    {
        if (!running())
            return;
        control.cancel = true;
        worker.join();
        result = {};
    }

private:
    std::unique_ptr<OrbitRequest> request;
    // Written by the worker before it sets `finished`, read after.
    Orbits result;
    std::exception_ptr failure;
    DeepOrbitControl control;
    std::atomic<bool> finished{false};
    std::thread worker;
};

DeepEngine::DeepEngine() : background(std::make_unique<Background>()) {}

// The background orbit is stopped before the reference and renderer go.
DeepEngine::~DeepEngine()
{
    background.reset();
}

DeepEngine &deepEngine()
{
    static DeepEngine engine;
    return engine;
}

DeepView deepViewOf(const ExploreView &view, int W, int H, uint32_t budget)
{
    return deepViewAt(view.re.get(), view.im.get(), viewSpacing(view, W), W, H, budget);
}

bool DeepEngine::serve(const DeepView &view) const
{
    return reference && reference->serves(view) && (!crossChecked(view) || (check && check->serves(view)));
}

bool DeepEngine::frameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    if (serve(deep))
        return true;
    if (Orbits done = background->take(); done.first) {
        reference = std::move(done.first);
        check = std::move(done.second);
        computedHere = true;
        if (serve(deep))
            return true;
    }
    if (!background->running() || !background->willServe(deep))
        background->start(deep);
    return false;
}

void DeepEngine::draw(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
                      FrameRows *rows, double *escape)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    note.newReference = computedHere;
    computedHere = false;
    if (!serve(deep)) {
        background->stop();
        reference.reset();
        check.reset();
        Orbits made = OrbitRequest(deep, crossChecked(deep)).compute();
        reference = std::move(made.first);
        check = std::move(made.second);
        note.newReference = true;
    }
    assert(serve(deep) && "the orbits computed for the view serve it");
    note.referenceSeconds = reference->seconds() + (check ? check->seconds() : 0.0);
    note.directPixels = 0;
    if (!crossChecked(deep)) {
        chain.under = false;
        note.stats = renderer.draw(*reference, deep, kernel, counts, rows, escape);
        return;
    }
    drawTwice(deep, kernel, counts, rows, escape);
}

bool DeepEngine::Chain::takesUp(const DeepView &view, const FrameRows *rows) const
{
    return under && rows != nullptr && rows->first == first && mpfr_equal_p(re.get(), view.re) &&
           mpfr_equal_p(im.get(), view.im) && spacing == view.spacing && width == view.width &&
           height == view.height && budget == view.budget;
}

void DeepEngine::Chain::start(const DeepView &view, const FrameRows *rows)
{
    under = true;
    re = Real(mpfr_get_prec(view.re));
    im = Real(mpfr_get_prec(view.im));
    mpfr_set(re.get(), view.re, MPFR_RNDN);
    mpfr_set(im.get(), view.im, MPFR_RNDN);
    spacing = view.spacing, width = view.width, height = view.height, budget = view.budget;
    first = rows != nullptr ? rows->first : 0;
    mainDone = first;
    checkDone = first;
}

// The frame from the first orbit, then again from the second, without
// skip steps (its rounding then differs the more, and it needs no table);
// where the two differ, the direct render's count. Drawn in parts, either
// frame can be stopped: the part then says no row more is done (rows->done
// stays where the frame began, so that it never goes back), and the next
// call for the same view from there goes on where the stop left it.
void DeepEngine::drawTwice(const DeepView &view, int kernel, uint32_t *counts, FrameRows *rows, double *escape)
{
    if (!chain.takesUp(view, rows))
        chain.start(view, rows);
    const int H = view.height;
    // The escaping iterates come from the first frame (and the direct
    // render where the two differ).
    const auto part = [&](DeepRenderer &r, const DeepReference &ref, uint32_t *into, int *done, double *iterates) {
        if (rows == nullptr) {
            const DeepStats stats = r.draw(ref, view, kernel, into, nullptr, iterates);
            *done = H;
            return stats;
        }
        rows->first = *done;
        const DeepStats stats = r.draw(ref, view, kernel, into, rows, iterates);
        *done = rows->done;
        return stats;
    };
    if (chain.mainDone < H)
        note.stats = part(renderer, *reference, counts, &chain.mainDone, escape);
    checkRenderer.skipping = false;
    const size_t pixels = static_cast<size_t>(view.width) * H;
    checkCounts.resize(pixels);
    if (chain.mainDone == H && chain.checkDone < H)
        part(checkRenderer, *check, checkCounts.data(), &chain.checkDone, nullptr);
    if (chain.checkDone < H) {
        rows->first = rows->done = chain.first;
        return;
    }
    chain.under = false;
    std::vector<size_t> differ;
    for (size_t k = static_cast<size_t>(chain.first) * view.width; k < pixels; k++)
        if (counts[k] != checkCounts[k])
            differ.push_back(k);
    const long n = static_cast<long>(differ.size());
#pragma omp parallel for schedule(dynamic)
    for (long q = 0; q < n; q++) {
        const size_t k = differ[q];
        counts[k] = deepDirectCount(view, static_cast<int>(k % view.width), static_cast<int>(k / view.width),
                                    escape ? &escape[2 * k] : nullptr, escape ? &escape[2 * k + 1] : nullptr);
    }
    note.directPixels = differ.size();
    if (rows != nullptr) {
        rows->first = chain.first;
        rows->done = H;
    }
}

void DeepEngine::forgetOrbitUnlessMadeFor(const DeepView &view)
{
    if (OrbitRequest(view, crossChecked(view)).computed(reference.get(), check.get()))
        return;
    background->stop();
    reference.reset();
    check.reset();
}

bool sameDeepOrbit(const DeepView &a, const DeepView &b)
{
    return OrbitRequest(a, crossChecked(a)).same(OrbitRequest(b, crossChecked(b)));
}

bool deepFrameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    return deepEngine().frameReady(view, W, H, budget);
}

void drawDeepCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
                    FrameRows *rows, double *escape)
{
    deepEngine().draw(view, W, H, budget, counts, kernel, rows, escape);
}

double DeepEngine::orbitProgress() const
{
    return background->running() ? background->progress() : 1.0;
}

double deepOrbitProgress()
{
    return deepEngine().orbitProgress();
}

const DeepFrameNote &lastDeepFrame()
{
    return deepEngine().lastFrame();
}

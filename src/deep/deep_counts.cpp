#include "deep/deep_counts.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>

namespace {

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

    std::unique_ptr<DeepReference> compute(DeepOrbitControl *control = nullptr) const
    {
        return std::make_unique<DeepReference>(re.get(), im.get(), precision, budget, control);
    }

    // The precision the orbit is computed at: the point's own where it
    // has more (as DeepReference takes it).
    mpfr_prec_t effectivePrecision() const
    {
        return std::max({precision, mpfr_get_prec(re.get()), mpfr_get_prec(im.get())});
    }

    // Whether this is the orbit the request computes, bit for bit: the
    // same point, precision and budget.
    bool computed(const DeepReference &r) const
    {
        return r.complete() && mpfr_equal_p(re.get(), r.pointRe()) && mpfr_equal_p(im.get(), r.pointIm()) &&
               r.precision() == effectivePrecision() && r.budget() == budget;
    }

    bool same(const OrbitRequest &o) const
    {
        return mpfr_equal_p(re.get(), o.re.get()) && mpfr_equal_p(im.get(), o.im.get()) &&
               effectivePrecision() == o.effectivePrecision() && budget == o.budget;
    }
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
        request = std::make_unique<OrbitRequest>(view);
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

    // The orbit once it is complete (and the thread is done), else null.
    // What the thread could not do (memory ran out) is thrown here.
    std::unique_ptr<DeepReference> take()
    {
        if (!running() || !finished)
            return nullptr;
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(result);
    }

    // Whether the orbit under way will serve the view (as far as can be
    // told before it is done: an orbit that escapes serves more budgets).
    bool willServe(const DeepView &view) const
    {
        return orbitServes(request->re.get(), request->im.get(), request->precision, request->budget, false, view);
    }

    void stop()
    {
        if (!running())
            return;
        control.cancel = true;
        worker.join();
        result.reset();
    }

private:
    std::unique_ptr<OrbitRequest> request;
    // Written by the worker before it sets `finished`, read after.
    std::unique_ptr<DeepReference> result;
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

bool DeepEngine::frameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    if (reference && reference->serves(deep))
        return true;
    if (std::unique_ptr<DeepReference> done = background->take()) {
        reference = std::move(done);
        computedHere = true;
        if (reference->serves(deep))
            return true;
    }
    if (!background->running() || !background->willServe(deep))
        background->start(deep);
    return false;
}

void DeepEngine::draw(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
                      FrameRows *rows)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    note.newReference = computedHere;
    computedHere = false;
    if (!reference || !reference->serves(deep)) {
        background->stop();
        reference.reset();
        reference = OrbitRequest(deep).compute();
        note.newReference = true;
    }
    assert(reference->serves(deep) && "a reference computed for the view serves it");
    note.referenceSeconds = reference->seconds();
    note.stats = renderer.draw(*reference, deep, kernel, counts, rows);
}

void DeepEngine::forgetOrbitUnlessMadeFor(const DeepView &view)
{
    if (reference && OrbitRequest(view).computed(*reference))
        return;
    background->stop();
    reference.reset();
}

bool sameDeepOrbit(const DeepView &a, const DeepView &b)
{
    return OrbitRequest(a).same(OrbitRequest(b));
}

bool deepFrameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    return deepEngine().frameReady(view, W, H, budget);
}

void drawDeepCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
                    FrameRows *rows)
{
    deepEngine().draw(view, W, H, budget, counts, kernel, rows);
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

#include "deep/deep_counts.h"


#include <algorithm>
#include <atomic>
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
        : re(mpfr_get_prec(view.re)), im(mpfr_get_prec(view.im)), precision(deepPrecision(view.spacing)),
          budget(static_cast<uint32_t>(std::min<uint64_t>(2ull * view.budget, DEEP_MAX_BUDGET)))
    {
        mpfr_set(re.get(), view.re, MPFR_RNDN);
        mpfr_set(im.get(), view.im, MPFR_RNDN);
    }

    std::unique_ptr<DeepReference> compute(const volatile bool *cancel = nullptr) const
    {
        return std::make_unique<DeepReference>(re.get(), im.get(), precision, budget, cancel);
    }

    // Whether the two compute the same orbit, bit for bit: the same point,
    // the same precision (the point's own where it has more) and budget.
    bool same(const OrbitRequest &o) const
    {
        return mpfr_equal_p(re.get(), o.re.get()) && mpfr_equal_p(im.get(), o.im.get()) &&
               effectivePrecision() == o.effectivePrecision() && budget == o.budget;
    }

    mpfr_prec_t effectivePrecision() const
    {
        return std::max({precision, mpfr_get_prec(re.get()), mpfr_get_prec(im.get())});
    }
};

// An orbit computed on a thread of its own.
class Background {
public:
    ~Background() { stop(); }

    bool running() const { return worker.joinable(); }

    void start(const DeepView &view)
    {
        stop();
        request = std::make_unique<OrbitRequest>(view);
        cancel = false;
        finished = false;
        failure = nullptr;
        worker = std::thread([this] {
            try {
                result = request->compute(&cancel);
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
        return request->precision >= deepPrecision(view.spacing) - 64 && request->budget >= view.budget &&
               near(request->re.get(), view.re, view.spacing) && near(request->im.get(), view.im, view.spacing);
    }

    void stop()
    {
        if (!running())
            return;
        cancel = true;
        worker.join();
        result.reset();
    }

private:
    // Within 2^20 spacings, as DeepReference::serves has it.
    static bool near(mpfr_srcptr a, mpfr_srcptr b, double spacing)
    {
        Real d(64);
        mpfr_sub(d.get(), a, b, MPFR_RNDN);
        return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN)) <= std::ldexp(spacing, 20);
    }

    std::unique_ptr<OrbitRequest> request;
    std::unique_ptr<DeepReference> result;
    std::exception_ptr failure;
    volatile bool cancel = false;
    std::atomic<bool> finished{false};
    std::thread worker;
};

std::unique_ptr<DeepReference> reference;
Background background;
DeepRenderer renderer;
DeepFrameNote note;
bool computedHere = false; // the kept orbit has not been drawn from yet
// The request drawDeepCounts computed the kept orbit for; null when it
// came from the background.
std::unique_ptr<OrbitRequest> madeFor;

} // namespace

DeepView deepViewOf(const ExploreView &view, int W, int H, uint32_t budget)
{
    return {view.re.get(), view.im.get(), pixelSpacing(view.width, W), W, H, budget};
}

bool deepFrameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    if (reference && reference->serves(deep))
        return true;
    if (std::unique_ptr<DeepReference> done = background.take()) {
        reference = std::move(done);
        madeFor.reset();
        computedHere = true;
        if (reference->serves(deep))
            return true;
    }
    if (!background.running() || !background.willServe(deep))
        background.start(deep);
    return false;
}

void drawDeepCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    note.newReference = computedHere;
    computedHere = false;
    if (!reference || !reference->serves(deep)) {
        background.stop();
        reference.reset();
        madeFor = std::make_unique<OrbitRequest>(deep);
        reference = madeFor->compute();
        note.newReference = true;
    }
    note.referenceSeconds = reference->seconds();
    note.stats = renderer.draw(*reference, deep, kernel, counts);
}

void forgetDeepOrbitUnlessMadeFor(const DeepView &view)
{
    if (madeFor && madeFor->same(OrbitRequest(view)))
        return;
    background.stop();
    reference.reset();
    madeFor.reset();
}

bool sameDeepOrbit(const DeepView &a, const DeepView &b)
{
    return OrbitRequest(a).same(OrbitRequest(b));
}

const DeepFrameNote &lastDeepFrame()
{
    return note;
}

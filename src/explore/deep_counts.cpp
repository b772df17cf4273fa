#include "explore/deep_counts.h"

#include "deep/direct.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Whether the view's frames are drawn twice: with a spacing of at least
// 2^-64 of its largest coordinate, the perturbed steps' own rounding,
// amplified along orbits that pass near the boundary for thousands of
// iterations, changes a few counts in a thousand (measured against the
// direct render in docs/deep-zoom.md), and an orbit kept in doubles loses
// as much as a difference iterated in doubles. The second frame, from a
// reference a quarter of the window away, rounds differently; where the
// two frames differ the count is the direct render's. Below that spacing
// the pixels' differences stay far below the orbit and no count moved.
bool crossChecked(const DeepView &view)
{
    const double s = view.spacing;
    const double most = std::max(std::fabs(mpfr_get_d(view.re, MPFR_RNDN)) + 0.5 * view.width * s,
                                 std::fabs(mpfr_get_d(view.im, MPFR_RNDN)) + 0.5 * view.height * s);
    return s >= std::ldexp(most, -64);
}

// Where the second reference is, in widths of the window from the first.
constexpr double CHECK_RE = 0.23, CHECK_IM = -0.17;

// The orbits of a view: the one it is drawn from, and for a view that is
// cross-checked the second one.
struct Orbits {
    std::unique_ptr<DeepReference> main, check;

    bool serve(const DeepView &view) const
    {
        return main && main->serves(view) && (!crossChecked(view) || (check && check->serves(view)));
    }
};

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

    explicit OrbitRequest(const DeepView &view, bool second) : OrbitRequest(view)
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

    Orbits compute(const volatile bool *cancel = nullptr) const
    {
        Orbits o;
        o.main = std::make_unique<DeepReference>(re.get(), im.get(), precision, budget, cancel);
        if (checked)
            o.check = std::make_unique<DeepReference>(checkRe.get(), checkIm.get(), precision, budget, cancel);
        return o;
    }

    bool checked = false;
    Real checkRe, checkIm;
};

// An orbit computed on a thread of its own.
class Background {
public:
    ~Background() { stop(); }

    bool running() const { return worker.joinable(); }

    void start(const DeepView &view)
    {
        stop();
        request = std::make_unique<OrbitRequest>(view, crossChecked(view));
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
        return request->precision >= deepPrecision(view.spacing) - 64 && request->budget >= view.budget &&
               (request->checked || !crossChecked(view)) &&
               near(request->re.get(), view.re, view.spacing) && near(request->im.get(), view.im, view.spacing);
    }

    void stop()
    {
        if (!running())
            return;
        cancel = true;
        worker.join();
        result = {};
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
    Orbits result;
    std::exception_ptr failure;
    volatile bool cancel = false;
    std::atomic<bool> finished{false};
    std::thread worker;
};

Orbits orbits;
Background background;
DeepRenderer renderer, checkRenderer;
std::vector<uint32_t> checkCounts;
DeepFrameNote note;
bool computedHere = false; // the kept orbit has not been drawn from yet

} // namespace

DeepView deepViewOf(const ExploreView &view, int W, int H, uint32_t budget)
{
    return {view.re.get(), view.im.get(), pixelSpacing(view.width, W), W, H, budget};
}

bool deepFrameReady(const ExploreView &view, int W, int H, uint32_t budget)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    if (orbits.serve(deep))
        return true;
    if (Orbits done = background.take(); done.main) {
        orbits = std::move(done);
        computedHere = true;
        if (orbits.serve(deep))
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
    if (!orbits.serve(deep)) {
        background.stop();
        orbits = {};
        orbits = OrbitRequest(deep, crossChecked(deep)).compute();
        note.newReference = true;
    }
    note.referenceSeconds = orbits.main->seconds() + (orbits.check ? orbits.check->seconds() : 0.0);
    note.stats = renderer.draw(*orbits.main, deep, kernel, counts);
    note.directPixels = 0;
    if (!crossChecked(deep))
        return;
    // The second frame takes no skip steps: its rounding then differs the
    // more, and it needs no table of its own.
    checkRenderer.skipping = false;
    const size_t pixels = static_cast<size_t>(W) * H;
    checkCounts.resize(pixels);
    checkRenderer.draw(*orbits.check, deep, kernel, checkCounts.data());
    std::vector<size_t> differ;
    for (size_t k = 0; k < pixels; k++)
        if (counts[k] != checkCounts[k])
            differ.push_back(k);
    const long n = static_cast<long>(differ.size());
#pragma omp parallel for schedule(dynamic)
    for (long q = 0; q < n; q++) {
        const size_t k = differ[q];
        counts[k] = deepDirectCount(deep, static_cast<int>(k % W), static_cast<int>(k / W));
    }
    note.directPixels = differ.size();
}

const DeepFrameNote &lastDeepFrame()
{
    return note;
}

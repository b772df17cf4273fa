#include "explore/deep_counts.h"

#include "render/kernel_choice.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<DeepReference> reference;
DeepRenderer renderer;
DeepFrameNote note;

} // namespace

DeepView deepViewOf(const ExploreView &view, int W, int H, uint32_t budget)
{
    return {view.re.get(), view.im.get(), pixelSpacing(view.width, W), W, H, budget};
}

void drawDeepCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts)
{
    const DeepView deep = deepViewOf(view, W, H, budget);
    note.newReference = !reference || !reference->serves(deep);
    if (note.newReference) {
        reference.reset();
        // Twice the budget, so that the automatic budget of a zoom can
        // rise a while before the orbit must be computed again.
        const uint32_t orbitBudget = std::min<uint64_t>(2ull * budget, DEEP_MAX_BUDGET);
        reference.reset(new DeepReference(deep.re, deep.im, deepPrecision(deep.spacing), orbitBudget));
    }
    note.referenceSeconds = reference->seconds();
    note.stats = renderer.draw(*reference, deep, frameKernel, counts);
}

const DeepFrameNote &lastDeepFrame()
{
    return note;
}

#include "explore/budget.h"

#include <cmath>

uint32_t automaticBudget(double width)
{
    // Decades of zoom below the start view's 3.2 units.
    const double decades = std::fmax(0.0, std::log10(3.2 / width));
    const double budget = 256.0 + 400.0 * decades;
    return static_cast<uint32_t>(std::lround(budget / 16.0)) * 16;
}

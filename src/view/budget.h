// The automatic iteration budget: it rises with the depth of the view, so
// that deep views keep their detail (see budget.cpp for the rule and the
// views it was measured on).
#pragma once

#include "shared/wide.h"

#include <cstdint>

// The budget for a view of this width (on the real axis).
uint32_t automaticBudget(double width);
uint32_t automaticBudget(const Wide &width);

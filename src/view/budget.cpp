#include "view/budget.h"

#include <algorithm>
#include <cmath>

// 256 at the start view's width of 3.2 and 500 more for every tenfold
// zoom, rounded to a multiple of 16. Measured at 240 x 180 with a budget
// of 65 536: the budget below which 99 % (99.9 %) of the escaping pixels
// escape was, at widths 1e-2 .. 1e-12,
//   seahorse valley (-0.743643887037151 + 0.131825904205330i):
//     1297 (3655), 498 (800), 20281 (53283; three quarters inside a
//     minibrot), 1431 (1746), 3386 (5205), 3487 (5290);
//   a spiral (-0.7746806106269039 - 0.1374168856037867i):
//     148 (243), 125 (180), 213 (273), 239 (297), 365 (424), 1300 (5710);
// and 65 (541) on the start view. The rule gives 256, then 1504, 2512,
// 3504, 4512, 5504, 6512 at those widths: above the 99.9 % mark of most of
// them, short of it beside minibrots, where + raises the budget by hand.
uint32_t automaticBudget(double width)
{
    const double decades = std::fmax(0.0, std::log10(3.2 / width));
    const double budget = 256.0 + 500.0 * decades;
    return static_cast<uint32_t>(std::lround(budget / 16.0)) * 16;
}

uint32_t automaticBudget(const Wide &width)
{
    if (width.e > -1000)
        return automaticBudget(width.toDouble());
    const double decades = (std::log2(3.2 / width.m) - static_cast<double>(width.e)) * 0.30102999566398120;
    const double budget = 256.0 + 500.0 * decades;
    return static_cast<uint32_t>(std::min(std::lround(budget / 16.0) * 16.0, 4e9));
}

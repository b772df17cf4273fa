#include "movie/zoom_path.h"

#include "view/budget.h"

#include <algorithm>
#include <cmath>
#include <vector>

double easedShare(double u, double a)
{
    u = std::clamp(u, 0.0, 1.0);
    if (a <= 0)
        return u;
    const double k = 2 * a * (1 - a);
    if (u < a)
        return u * u / k;
    if (u > 1 - a)
        return 1 - (1 - u) * (1 - u) / k;
    return (u - 0.5 * a) / (1 - a);
}

uint32_t steppedBudget(uint32_t budget)
{
    uint32_t step = 1;
    while (budget / step >= 16)
        step *= 2;
    return static_cast<uint32_t>((budget + step - 1) / step * step);
}

double logWidth(const ExploreView &view)
{
    return std::log(view.width) + static_cast<double>(view.widthScale) * M_LN2;
}

Wide widthOfLog(double logarithm)
{
    // Well above the least double width, exp() itself, so that paths to
    // shallow targets keep the widths they always had.
    if (logarithm > std::log(LEAST_DOUBLE_WIDTH) + 1)
        return Wide(std::exp(logarithm));
    const double exponent = std::floor(logarithm / M_LN2);
    return Wide::scaled(std::exp(logarithm - exponent * M_LN2), static_cast<int64_t>(exponent));
}

uint32_t frameBudget(const ZoomEnds &ends, const ExploreView &frame)
{
    const Wide width = viewWidth(frame);
    if (!(viewWidth(ends.target) < width) && ends.targetBudget > 0)
        return ends.targetBudget;
    if (ends.targetBudget == 0)
        return steppedBudget(automaticBudget(width));
    const double b0 = automaticBudget(ends.start.width);
    const double depth = logWidth(ends.start) - logWidth(ends.target);
    const double share = depth > 0 ? std::clamp((logWidth(ends.start) - logWidth(frame)) / depth, 0.0, 1.0) : 1.0;
    const double budget = b0 * std::pow(ends.targetBudget / b0, share);
    // Never below the rule's budget for the width (up to the target's): a
    // budget rising geometrically lags the rule, which adds a step a
    // decade, and half way down a deep zoom every pixel would end at it.
    const uint32_t rule = std::min(ends.targetBudget, automaticBudget(width));
    const uint32_t rising = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(budget)));
    return std::min(ends.targetBudget, steppedBudget(std::max(rising, rule)));
}

std::string shiftedCentreText(mpfr_srcptr x, double d, double f, double spacing)
{
    // Digits down to 2^-24 of a pixel below the larger of the value and 1.
    const double scale = std::fmax(1.0, std::fabs(mpfr_get_d(x, MPFR_RNDN)) + std::fabs(d));
    const int digits = static_cast<int>(std::ceil(std::log10(scale / spacing) + 24 * 0.30103)) + 2;
    Real shift(mpfr_get_prec(x) + 128), sum(mpfr_get_prec(x) + 128);
    mpfr_set_d(shift.get(), d, MPFR_RNDN);
    mpfr_mul_d(shift.get(), shift.get(), f, MPFR_RNDN);
    mpfr_add(sum.get(), x, shift.get(), MPFR_RNDN);
    std::vector<char> text(static_cast<size_t>(digits) + 32);
    mpfr_snprintf(text.data(), text.size(), "%.*Re", digits - 1, sum.get());
    return text.data();
}

ExploreView frameView(const ZoomEnds &ends, int index)
{
    if (index >= ends.frames - 1)
        return ends.target;
    const double u = ends.frames > 1 ? static_cast<double>(index) / (ends.frames - 1) : 1.0;
    const double share = easedShare(u, ends.easeShare);
    const double logStart = logWidth(ends.start), logEnd = logWidth(ends.target);
    ExploreView view;
    setViewWidth(&view, index == 0 ? viewWidth(ends.start) : widthOfLog(logStart + (logEnd - logStart) * share));
    if (view.widthScale != 0) {
        // Narrower than a double holds: (w / w0)^2 is below 2^-1990, and the
        // move below 2^-80 of a pixel for any centre a view may have.
        view.reText = ends.target.reText;
        view.imText = ends.target.imText;
        settleCentre(&view);
        return view;
    }
    const double f = (view.width / ends.start.width) * (view.width / ends.start.width);
    const double spacing = pixelSpacing(view.width, ends.width);
    const double dre = mpfr_get_d(ends.start.re.get(), MPFR_RNDN) - mpfr_get_d(ends.target.re.get(), MPFR_RNDN);
    const double dim = mpfr_get_d(ends.start.im.get(), MPFR_RNDN) - mpfr_get_d(ends.target.im.get(), MPFR_RNDN);
    // Below 2^-80 of a pixel the move changes no pixel: the target's own
    // texts, as given, from there on.
    const double far = std::ldexp(spacing, -80);
    view.reText = std::fabs(dre * f) < far ? ends.target.reText
                                           : shiftedCentreText(ends.target.re.get(), dre, f, spacing);
    view.imText = std::fabs(dim * f) < far ? ends.target.imText
                                           : shiftedCentreText(ends.target.im.get(), dim, f, spacing);
    if (index == 0) {
        view.reText = ends.start.reText;
        view.imText = ends.start.imText;
    }
    settleCentre(&view);
    return view;
}

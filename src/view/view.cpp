#include "view/view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Wide viewWidth(const ExploreView &view)
{
    return Wide::scaled(view.width, view.widthScale);
}

void setViewWidth(ExploreView *view, const Wide &width)
{
    if (width < Wide(LEAST_DOUBLE_WIDTH)) {
        view->width = width.m, view->widthScale = width.e;
    } else {
        view->width = width.toDouble(), view->widthScale = 0;
    }
}

Wide viewSpacing(const ExploreView &view, int W)
{
    // One rounding of a normal double's quotient, as width / W has.
    return Wide::scaled(view.width / W, view.widthScale);
}

// log2 |w|, for w != 0.
static double log2Of(const Wide &w)
{
    return std::log2(std::fabs(w.m)) + static_cast<double>(w.e);
}

mpfr_prec_t centrePrecision(int digits, const Wide &width)
{
    if (!(width < Wide(LEAST_DOUBLE_WIDTH)))
        return centrePrecision(digits, width.toDouble());
    const double forDigits = digits * 3.3219280948873623 + 8;
    const double forDepth = 3 - log2Of(width) + 64;
    const double bits = std::fmax(64.0, std::fmax(forDigits, forDepth));
    return static_cast<mpfr_prec_t>(std::ceil(bits / 64.0)) * 64;
}

mpfr_prec_t centrePrecision(int digits, double width)
{
    // 3.33 bits a digit; the width's scale from 8 units down, plus 64.
    const double forDigits = digits * 3.3219280948873623 + 8;
    // A width of 0 (or below) would ask for unbounded precision: the least
    // double stands in for it.
    const double forDepth = std::log2(8.0 / std::fmax(width, 0x1p-1074)) + 64;
    const double bits = std::fmax(64.0, std::fmax(forDigits, forDepth));
    return static_cast<mpfr_prec_t>(std::ceil(bits / 64.0)) * 64;
}

// A decimal number: an optional sign, digits with at most one point (one
// digit at least), an optional exponent of at most five digits. Counts the
// significant digits of the mantissa (leading zeros are not).
static bool decimalDigits(const char *text, int *significant)
{
    const char *p = text;
    if (*p == '+' || *p == '-')
        p++;
    int digits = 0, leadingZeros = 0;
    bool point = false, nonZero = false;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; p++) {
        if (*p == '.') {
            if (point)
                return false;
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            digits++;
            if (*p != '0')
                nonZero = true;
            else if (!nonZero)
                leadingZeros++;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    if (*p != '\0') {
        p++;
        if (*p == '+' || *p == '-')
            p++;
        int exponentDigits = 0;
        for (; *p != '\0'; p++, exponentDigits++)
            if (!std::isdigit(static_cast<unsigned char>(*p)))
                return false;
        if (exponentDigits == 0 || exponentDigits > 5)
            return false;
    }
    *significant = digits - leadingZeros;
    return true;
}

static int significantDigits(const std::string &text)
{
    int digits = 0;
    decimalDigits(text.c_str(), &digits);
    return digits;
}

void settleCentre(ExploreView *view)
{
    const int digits = std::max(significantDigits(view->reText), significantDigits(view->imText));
    const mpfr_prec_t precision = centrePrecision(digits, viewWidth(*view));
    mpfr_set_prec(view->re.get(), precision);
    mpfr_set_prec(view->im.get(), precision);
    mpfr_set_str(view->re.get(), view->reText.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(view->im.get(), view->imText.c_str(), 10, MPFR_RNDN);
}

static bool parseCoordinate(const char *text, const char *axis, std::string *problem)
{
    int digits = 0;
    if (!decimalDigits(text, &digits)) {
        *problem = std::string(axis) + " '" + text + "' is not a decimal number";
        return false;
    }
    if (digits > MOST_DIGITS) {
        *problem = std::string(axis) + " '" + std::string(text).substr(0, 20) + "...' has " +
                   std::to_string(digits) + " significant digits; at most " + std::to_string(MOST_DIGITS);
        return false;
    }
    Real value(64);
    mpfr_set_str(value.get(), text, 10, MPFR_RNDN);
    if (mpfr_cmpabs_ui(value.get(), static_cast<unsigned long>(MOST_COORDINATE)) > 0) {
        char most[32];
        std::snprintf(most, sizeof most, "%g", MOST_COORDINATE);
        *problem = std::string(axis) + " '" + text + "' is too far out: at most " + most + " from 0";
        return false;
    }
    return true;
}

bool parseView(const char *re, const char *im, const char *width, ExploreView *view, std::string *problem)
{
    if (!parseCoordinate(re, "RE", problem) || !parseCoordinate(im, "IM", problem))
        return false;
    char *end = nullptr;
    double w = std::strtod(width, &end);
    if (end == width || *end != '\0' || std::isspace(static_cast<unsigned char>(width[0])) || !std::isfinite(w)) {
        *problem = std::string("WIDTH '") + width + "' is not a finite number";
        return false;
    }
    // Below the range of a double, from its digits in MPFR.
    Wide deep;
    if (std::fabs(w) < LEAST_DOUBLE_WIDTH) {
        Real exact(53);
        mpfr_set_str(exact.get(), width, 10, MPFR_RNDN);
        deep = wideOf(exact.get());
        w = deep.m;
    }
    if (!(w > 0) || w > MOST_WIDTH) {
        char most[32];
        std::snprintf(most, sizeof most, "%g", MOST_WIDTH);
        *problem = std::string("WIDTH '") + width + "' must be above 0 and at most " + most;
        return false;
    }
    view->reText = re;
    view->imText = im;
    setViewWidth(view, deep.isZero() ? Wide(w) : deep);
    settleCentre(view);
    return true;
}

ExploreView startView(int W, int H)
{
    ExploreView view;
    view.reText = "-0.75";
    view.imText = "0";
    view.width = std::fmax(3.2, 2.4 * W / H);
    settleCentre(&view);
    return view;
}

void exactSum(mpfr_ptr sum, mpfr_srcptr centre, double offset)
{
    exactSum(sum, centre, Wide(offset));
}

void exactSum(mpfr_ptr sum, mpfr_srcptr centre, const Wide &offset)
{
    Real term(53);
    setWide(term.get(), offset);
    if (mpfr_zero_p(centre) || offset.isZero()) {
        mpfr_set_prec(sum, std::max<mpfr_prec_t>(mpfr_get_prec(centre), 53));
        mpfr_add(sum, centre, term.get(), MPFR_RNDN); // one of them is 0: exact
        return;
    }
    // From the top bit of either to the lowest bit of either, and one more
    // for a carry.
    const long top = std::max<long>(mpfr_get_exp(centre), static_cast<long>(offset.e));
    const long bottom =
        std::min<long>(mpfr_get_exp(centre) - mpfr_get_prec(centre), static_cast<long>(offset.e) - 53);
    mpfr_set_prec(sum, top - bottom + 2);
    mpfr_add(sum, centre, term.get(), MPFR_RNDN);
}

// The shortest fixed-point text of value with at most `decimals` digits
// after the point: rounded there, trailing zeros dropped.
static std::string fixedText(mpfr_srcptr value, int decimals)
{
    const int size = mpfr_snprintf(nullptr, 0, "%.*Rf", decimals, value);
    std::string text(static_cast<size_t>(size) + 1, '\0');
    mpfr_snprintf(&text[0], text.size(), "%.*Rf", decimals, value);
    text.resize(static_cast<size_t>(size));
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

// Settles the centre on the decimal texts of (re, im), rounded within
// 1e-17 of a pixel of spacing s: so little that a view moved by whole
// pixels shows the same points, rounded to the lanes' precision, as the
// pixels it moved from (but for one in about 1e8 or more).
static void settleOn(ExploreView *view, mpfr_srcptr re, mpfr_srcptr im, const Wide &s)
{
    const double digits = s < Wide(LEAST_DOUBLE_WIDTH) ? log2Of(s) * 0.30102999566398120 : std::log10(s.toDouble());
    const int decimals = std::max(0, static_cast<int>(std::ceil(-digits))) + 17;
    view->reText = fixedText(re, decimals);
    view->imText = fixedText(im, decimals);
    settleCentre(view);
}

// centre + a - b, to the precision the view needs and 64 bits more.
static void moved(mpfr_ptr out, mpfr_srcptr centre, const Wide &a, const Wide &b)
{
    Real sum, term(53);
    exactSum(sum.get(), centre, a);
    setWide(term.get(), b);
    mpfr_sub(out, sum.get(), term.get(), MPFR_RNDN);
}

// Wide products and quotients of normal doubles are the doubles' own, so
// these are today's steps wherever the width is a double.
void zoomAbout(ExploreView *view, int W, int H, double x, double y, double factor)
{
    const Wide s = viewSpacing(*view, W);
    const Wide before = viewWidth(*view);
    ExploreView next;
    setViewWidth(&next, Wide::scaled(before.m / factor, before.e));
    const Wide width = viewWidth(next), t = viewSpacing(next, W);
    const mpfr_prec_t precision = centrePrecision(0, width) + mpfr_get_prec(view->re.get()) + 64;
    Real re(precision), im(precision);
    // The point under (x, y) before and after, on the grid's own offsets.
    moved(re.get(), view->re.get(), columnOffset(x, W, s), columnOffset(x, W, t));
    moved(im.get(), view->im.get(), rowOffset(y, H, s), rowOffset(y, H, t));
    view->width = next.width, view->widthScale = next.widthScale;
    settleOn(view, re.get(), im.get(), t);
}

void panBy(ExploreView *view, int W, double dx, double dy)
{
    const Wide s = viewSpacing(*view, W);
    const mpfr_prec_t precision = mpfr_get_prec(view->re.get()) + 64;
    Real re(precision), im(precision);
    moved(re.get(), view->re.get(), Wide(), Wide(dx) * s);
    moved(im.get(), view->im.get(), Wide(dy) * s, Wide());
    settleOn(view, re.get(), im.get(), s);
}

// printf's %g with the exponent's leading zeros dropped: 1e-9, not 1e-09.
static std::string shortExponent(const char *text)
{
    std::string t = text;
    const size_t e = t.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 2;
        while (digits + 1 < t.size() && t[digits] == '0')
            t.erase(digits, 1);
    }
    return t;
}

std::string widthText(double width)
{
    // The shortest of %.15g .. %.17g that reads back the same.
    char text[40];
    for (int digits = 15; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, width);
        if (std::strtod(text, nullptr) == width)
            break;
    }
    return shortExponent(text);
}

std::string widthText(const Wide &width)
{
    if (!(width < Wide(LEAST_DOUBLE_WIDTH)))
        return widthText(width.toDouble());
    // The shortest of 15 .. 17 digits that reads back the same, from MPFR.
    Real value(53), back(53);
    setWide(value.get(), width);
    char text[64];
    for (int digits = 15; digits <= 17; digits++) {
        mpfr_snprintf(text, sizeof text, "%.*Rg", digits, value.get());
        mpfr_set_str(back.get(), text, 10, MPFR_RNDN);
        if (mpfr_equal_p(back.get(), value.get()))
            break;
    }
    return shortExponent(text);
}

std::string viewArguments(const ExploreView &view)
{
    return view.reText + " " + view.imText + " " + widthText(viewWidth(view));
}

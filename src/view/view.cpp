#include "view/view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    const mpfr_prec_t precision = centrePrecision(digits, view->width);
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
    const double w = std::strtod(width, &end);
    if (end == width || *end != '\0' || std::isspace(static_cast<unsigned char>(width[0])) || !std::isfinite(w)) {
        *problem = std::string("WIDTH '") + width + "' is not a finite number";
        return false;
    }
    if (!(w > 0) || w > MOST_WIDTH) {
        char most[32];
        std::snprintf(most, sizeof most, "%g", MOST_WIDTH);
        *problem = std::string("WIDTH '") + width + "' must be above 0 and at most " + most;
        return false;
    }
    view->reText = re;
    view->imText = im;
    view->width = w;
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
    if (mpfr_zero_p(centre) || offset == 0.0) {
        mpfr_set_prec(sum, std::max<mpfr_prec_t>(mpfr_get_prec(centre), 53));
        mpfr_add_d(sum, centre, offset, MPFR_RNDN); // one of them is 0: exact
        return;
    }
    // From the top bit of either to the lowest bit of either, and one more
    // for a carry.
    int offsetExponent = 0;
    std::frexp(offset, &offsetExponent);
    const long top = std::max<long>(mpfr_get_exp(centre), offsetExponent);
    const long bottom = std::min<long>(mpfr_get_exp(centre) - mpfr_get_prec(centre), offsetExponent - 53);
    mpfr_set_prec(sum, top - bottom + 2);
    mpfr_add_d(sum, centre, offset, MPFR_RNDN);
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
static void settleOn(ExploreView *view, mpfr_srcptr re, mpfr_srcptr im, double s)
{
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(s)))) + 17;
    view->reText = fixedText(re, decimals);
    view->imText = fixedText(im, decimals);
    settleCentre(view);
}

// centre + a - b, to the precision the view needs and 64 bits more.
static void moved(mpfr_ptr out, mpfr_srcptr centre, double a, double b)
{
    Real sum;
    exactSum(sum.get(), centre, a);
    mpfr_sub_d(out, sum.get(), b, MPFR_RNDN);
}

void zoomAbout(ExploreView *view, int W, int H, double x, double y, double factor)
{
    const double s = pixelSpacing(view->width, W);
    const double width = view->width / factor;
    const double t = pixelSpacing(width, W);
    const mpfr_prec_t precision = centrePrecision(0, width) + mpfr_get_prec(view->re.get()) + 64;
    Real re(precision), im(precision);
    // The point under (x, y) before and after, on the grid's own offsets.
    moved(re.get(), view->re.get(), columnOffset(x, W, s), columnOffset(x, W, t));
    moved(im.get(), view->im.get(), rowOffset(y, H, s), rowOffset(y, H, t));
    view->width = width;
    settleOn(view, re.get(), im.get(), t);
}

void panBy(ExploreView *view, int W, double dx, double dy)
{
    const double s = pixelSpacing(view->width, W);
    const mpfr_prec_t precision = mpfr_get_prec(view->re.get()) + 64;
    Real re(precision), im(precision);
    moved(re.get(), view->re.get(), 0.0, dx * s);
    moved(im.get(), view->im.get(), dy * s, 0.0);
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

std::string viewArguments(const ExploreView &view)
{
    return view.reText + " " + view.imText + " " + widthText(view.width);
}

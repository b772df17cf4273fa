// Explore views: the texts --at accepts, the precision of the centre, and
// zoom and pan keeping the point under the pointer where it was.
#include "view/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct BadView {
    // Looked for as a fragment of the message, so a row may give the whole wording or just the
    // part that tells one refusal from another.
    const char *re, *im, *width, *problem;
};

TEST(ExploreView, RefusesWhatIsNotAView)
{
    // The first two rows also check that the message names the half at fault and quotes its text.
    // Of the widths, -1e-400 and 0e-400 are the subtle ones: as doubles both come to a zero, yet
    // they must be refused as not above 0 and not pass for very small widths.
    const BadView cases[] = {
        {"x", "0", "1", "RE 'x' is not a decimal number"},
        {"0", "", "1", "IM '' is not a decimal number"},
        {"1.2.3", "0", "1", "not a decimal"},
        {"inf", "0", "1", "not a decimal"},
        {"nan", "0", "1", "not a decimal"},
        {"0x10", "0", "1", "not a decimal"},
        {"1e", "0", "1", "not a decimal"},
        {"1e123456", "0", "1", "not a decimal"},
        {" 1", "0", "1", "not a decimal"},
        {"-", "0", "1", "not a decimal"},
        {"2e6", "0", "1", "too far out"},
        {"0", "-1000001", "1", "too far out"},
        {"0", "0", "0", "must be above 0"},
        {"0", "0", "-1", "must be above 0"},
        {"0", "0", "-1e-400", "must be above 0"},
        {"0", "0", "0e-400", "must be above 0"},
        {"0", "0", "2e6", "must be above 0 and at most"},
        {"0", "0", "inf", "not a finite number"},
        {"0", "0", "nan", "not a finite number"},
        {"0", "0", "1x", "not a finite number"},
        {"0", "0", "", "not a finite number"},
    };
    // Each row spoils one value and keeps the other two valid, so the refusal can come from that
    // value alone.
    for (const BadView &c : cases) {
        ExploreView view;
        std::string problem;
        EXPECT_FALSE(parseView(c.re, c.im, c.width, &view, &problem)) << c.re << " " << c.im << " " << c.width;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(ExploreView, KeepsEveryDigitGiven)
{
    // 120 digits: far more than a double holds; the centre keeps them all.
    const std::string digits = "-0.7436438870371587067381526640060424566638906495630413785640728733958463580271848123125"
                               "1234567890123456789012345678901";
    ExploreView view;
    std::string problem;
    ASSERT_TRUE(parseView(digits.c_str(), "0.1", "1e-5", &view, &problem)) << problem;
    EXPECT_EQ(view.reText, digits);
    // A decimal digit takes about 3.32 bits, so 120 digits need at least 398.4 bits.
    EXPECT_GE(view.re.precision(), 120 * 3.32);
    char back[200];
    // Taking 3 from the length leaves out the minus sign, the leading 0 and the point, which gives
    // the number of decimals. The cast is needed because the * in the format reads an int from the
    // variable arguments.
    mpfr_snprintf(back, sizeof back, "%.*Rf", static_cast<int>(digits.size() - 3), view.re.get());
    EXPECT_EQ(std::string(back), digits);
}

TEST(ExploreView, PrecisionFollowsDigitsAndDepth)
{
    EXPECT_EQ(centrePrecision(1, 3.2), 128);   // 64 bits below the width's scale of 8
    EXPECT_EQ(centrePrecision(30, 3.2), 128);  // 108 bits for the digits
    EXPECT_EQ(centrePrecision(40, 3.2), 192);  // 141
    EXPECT_EQ(centrePrecision(1, 1e-30), 192); // 103 + 64
    // 1e-300 is about 2 to the -997, and 997 + 64 = 1061 bits go up to the next multiple of 64,
    // which is 1088.
    EXPECT_EQ(centrePrecision(1, 1e-300), 1088);
}

// The point at window position (x, y) of the view, exactly.
void pointAt(const ExploreView &v, int W, int H, double x, double y, mpfr_ptr re, mpfr_ptr im)
{
    const double s = pixelSpacing(v.width, W);
    // Setting the precision discards the old value, so callers can pass freshly made numbers. 4096
    // bits leave the sum room for both the centre's digits and a tiny offset.
    mpfr_set_prec(re, 4096);
    mpfr_set_prec(im, 4096);
    mpfr_add_d(re, v.re.get(), (x - 0.5 * W) * s, MPFR_RNDN);
    // Window rows count downwards while the imaginary part grows upwards, hence H / 2 - y here
    // against x - W / 2 above.
    mpfr_add_d(im, v.im.get(), (0.5 * H - y) * s, MPFR_RNDN);
}

// How far apart two points are, in pixels of spacing s.
double pixelsApart(mpfr_srcptr a, mpfr_srcptr b, double s)
{
    // The subtraction is done at full precision and only the small difference becomes a double.
    // Two deep points converted first could turn into the same double.
    Real d(4096);
    mpfr_sub(d.get(), a, b, MPFR_RNDN);
    return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN)) / s;
}

TEST(ExploreView, ZoomKeepsThePointUnderThePointer)
{
    const int W = 480, H = 360;
    struct Step {
        double x, y, factor;
    };
    // The corner, the last pixel and the exact middle are all zoomed about, and 0.5 zooms out. One
    // round multiplies the depth by 1.01 * 2 * 0.5 * 1.3 * 1000 = 1313.
    const Step steps[] = {{100, 50, 1.01}, {479, 359, 2.0}, {0, 0, 0.5}, {240, 180, 1.3}, {13, 300, 1e3}};
    ExploreView view = startView(W, H);
    // Deep enough that the centre needs more than doubles, twice over.
    for (int round = 0; round < 8; round++) {
        for (const Step &step : steps) {
            Real beforeRe, beforeIm, afterRe, afterIm;
            pointAt(view, W, H, step.x, step.y, beforeRe.get(), beforeIm.get());
            zoomAbout(&view, W, H, step.x, step.y, step.factor);
            pointAt(view, W, H, step.x, step.y, afterRe.get(), afterIm.get());
            const double s = pixelSpacing(view.width, W);
            EXPECT_LT(pixelsApart(beforeRe.get(), afterRe.get(), s), 1e-15) << view.reText;
            EXPECT_LT(pixelsApart(beforeIm.get(), afterIm.get(), s), 1e-15) << view.imText;
        }
    }
    // Eight rounds make 1313 to the 8th, about 8.8e24, so a starting width of a few units ends
    // below 1e-24.
    EXPECT_LT(view.width, 1e-24);
}

TEST(ExploreView, PanMovesThePictureWithThePointer)
{
    const int W = 320, H = 240;
    ExploreView view;
    std::string problem;
    ASSERT_TRUE(parseView("-1.2345678901234567890123", "0.3", "1e-20", &view, &problem));
    Real beforeRe, beforeIm, afterRe, afterIm;
    pointAt(view, W, H, 10, 20, beforeRe.get(), beforeIm.get());
    panBy(&view, W, 35, -7);
    // A drag by (35, -7) takes what was at (10, 20) to (10 + 35, 20 - 7) = (45, 13).
    pointAt(view, W, H, 45, 13, afterRe.get(), afterIm.get());
    // The grid's offsets are rounded products: 35 s and (10 - 160) s need
    // not add up to (45 - 160) s exactly, only to about 1e-14 of a pixel.
    const double s = pixelSpacing(view.width, W);
    EXPECT_LT(pixelsApart(beforeRe.get(), afterRe.get(), s), 1e-12);
    EXPECT_LT(pixelsApart(beforeIm.get(), afterIm.get(), s), 1e-12);
}

TEST(ExploreView, ArgumentsReadBackAsTheSameView)
{
    const int W = 640, H = 480;
    ExploreView view = startView(W, H);
    zoomAbout(&view, W, H, 123, 456, 1e9);
    panBy(&view, W, 3, 5);
    const std::string arguments = viewArguments(view);
    char re[400], im[400], width[40];
    // Each field limit is one less than its buffer, which leaves room for the closing null.
    ASSERT_EQ(std::sscanf(arguments.c_str(), "%399s %399s %39s", re, im, width), 3);
    ExploreView again;
    std::string problem;
    ASSERT_TRUE(parseView(re, im, width, &again, &problem)) << problem;
    EXPECT_EQ(again.width, view.width);
    // mpfr_equal_p compares values whatever their precisions, so the precision needs a check of
    // its own.
    EXPECT_EQ(mpfr_get_prec(again.re.get()), mpfr_get_prec(view.re.get()));
    EXPECT_TRUE(mpfr_equal_p(again.re.get(), view.re.get()));
    EXPECT_TRUE(mpfr_equal_p(again.im.get(), view.im.get()));
}

} // namespace

namespace {

// The point at window position (x, y) of the view, exactly, on the grid of
// any depth.
void widePointAt(const ExploreView &v, int W, int H, double x, double y, mpfr_ptr re, mpfr_ptr im)
{
    const Wide s = viewSpacing(v, W);
    // 53 bits hold a double's mantissa, and MPFR's exponent range reaches far below a double's, so
    // the offset does not underflow.
    Real term(53);
    mpfr_set_prec(re, 8192);
    mpfr_set_prec(im, 8192);
    setWide(term.get(), Wide(x - 0.5 * W) * s);
    mpfr_add(re, v.re.get(), term.get(), MPFR_RNDN);
    setWide(term.get(), Wide(0.5 * H - y) * s);
    mpfr_add(im, v.im.get(), term.get(), MPFR_RNDN);
}

double widePixelsApart(mpfr_srcptr a, mpfr_srcptr b, const Wide &s)
{
    Real d(8192), spacing(53);
    mpfr_sub(d.get(), a, b, MPFR_RNDN);
    setWide(spacing.get(), s);
    // Dividing comes before the conversion: at these depths the difference itself would become 0
    // as a double, while the quotient in pixels is an ordinary number.
    mpfr_div(d.get(), d.get(), spacing.get(), MPFR_RNDN);
    return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN));
}

} // namespace

// Zooming on past the range of a double keeps the point under the pointer
// as at any depth, the width goes on as a mantissa with an exponent of its
// own, and the view's arguments read back as the same view.
TEST(ExploreView, ZoomGoesOnPastTheRangeOfADouble)
{
    const int W = 480, H = 360;
    ExploreView view;
    std::string problem;
    ASSERT_TRUE(parseView("0.1", "1.0000000001", "1e-290", &view, &problem)) << problem;
    const double xs[] = {100, 479, 0, 240, 13};
    for (int step = 0; step < 60; step++) {
        // The factor 0.75 is H / W and scales the x list to the window's height. Step 1, for
        // example, uses x = 479 and y = 240 * 0.75 = 180.
        const double x = xs[step % 5], y = xs[(step + 2) % 5] * 0.75;
        Real beforeRe, beforeIm, afterRe, afterIm;
        widePointAt(view, W, H, x, y, beforeRe.get(), beforeIm.get());
        zoomAbout(&view, W, H, x, y, 0x1p20);
        widePointAt(view, W, H, x, y, afterRe.get(), afterIm.get());
        const Wide s = viewSpacing(view, W);
        ASSERT_LT(widePixelsApart(beforeRe.get(), afterRe.get(), s), 1e-15) << widthText(viewWidth(view));
        ASSERT_LT(widePixelsApart(beforeIm.get(), afterIm.get(), s), 1e-15) << widthText(viewWidth(view));
        // The separate exponent is in use exactly while the width is below the least double width,
        // so each step checks the switch from one form to the other.
        EXPECT_EQ(view.widthScale != 0, viewWidth(view) < Wide(LEAST_DOUBLE_WIDTH));
    }
    // 1e-290 is about 2 to the -963, and 60 zooms by 2 to the 20 take it to about 2 to the -2163.
    EXPECT_LT(viewWidth(view), Wide::scaled(1.0, -1900)) << "past 1e-570";
    // Zooming out by 2 to the 1500 takes two calls, since 0x1p-1500 is too small for a double
    // factor. The width returns to about 2 to the -663, or 1e-200.
    zoomAbout(&view, W, H, 7, 11, 0x1p-1000);
    zoomAbout(&view, W, H, 7, 11, 0x1p-500);
    EXPECT_EQ(view.widthScale, 0) << "back to a double";
    // Going in again to about 1e-501 makes the arguments below carry a width that no double holds.
    zoomAbout(&view, W, H, 7, 11, 0x1p1000);

    const std::string arguments = viewArguments(view);
    // The words are split at the spaces, so a centre text of any length fits.
    const size_t first = arguments.find(' '), second = arguments.find(' ', first + 1);
    ExploreView again;
    ASSERT_TRUE(parseView(arguments.substr(0, first).c_str(), arguments.substr(first + 1, second - first - 1).c_str(),
                          arguments.substr(second + 1).c_str(), &again, &problem))
        << problem;
    EXPECT_EQ(again.width, view.width);
    EXPECT_EQ(again.widthScale, view.widthScale);
    EXPECT_EQ(mpfr_cmp(again.re.get(), view.re.get()), 0);
    EXPECT_EQ(mpfr_cmp(again.im.get(), view.im.get()), 0);
}

TEST(ExploreView, WidthsBelowTheRangeOfADoubleReadAndPrintAsGiven)
{
    // 1e-308 lies just under the smallest normal double, where a plain double has fewer than 53
    // bits left, so it must be held in the wider form to keep them all.
    const char *const widths[] = {"1e-500", "2.5e-10000", "3.0000000000000001e-400", "1e-308"};
    for (const char *w : widths) {
        ExploreView view;
        std::string problem;
        ASSERT_TRUE(parseView("0", "1", w, &view, &problem)) << problem;
        Real exact(53);
        // MPFR rounds the decimal text once, straight to 53 bits, which gives a reference that
        // does not pass through a double.
        mpfr_set_str(exact.get(), w, 10, MPFR_RNDN);
        EXPECT_TRUE(viewWidth(view) == wideOf(exact.get())) << w;
        ExploreView back;
        // The printed text must carry enough digits to give the same bits again, not merely a
        // close width.
        ASSERT_TRUE(parseView("0", "1", widthText(viewWidth(view)).c_str(), &back, &problem)) << problem;
        EXPECT_TRUE(viewWidth(back) == viewWidth(view)) << w << " printed as " << widthText(viewWidth(view));
    }
}

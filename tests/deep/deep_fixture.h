// Deep views for the tests: a centre in MPFR made from a base point and an
// offset in widths, so that a table of cases can say where it looks in a
// line, and the engine's frame of it.
#pragma once

#include "deep/deep.h"

#include <cstdint>
#include <vector>

class DeepCentre {
public:
    // base + (fr, fi) * width, rounded to the precision of the spacing
    // width / w plus a margin. base is decimal text.
    DeepCentre(const char *baseRe, const char *baseIm, double width, int w, double fr, double fi)
    {
        const mpfr_prec_t prec = deepPrecision(width / w) + 64;
        mpfr_inits2(prec, re, im, static_cast<mpfr_ptr>(nullptr));
        set(re, baseRe, fr * width);
        set(im, baseIm, fi * width);
    }
    ~DeepCentre() { mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr)); }
    DeepCentre(const DeepCentre &) = delete;
    DeepCentre &operator=(const DeepCentre &) = delete;

    mpfr_t re, im;

private:
    static void set(mpfr_ptr v, const char *base, double offset)
    {
        mpfr_set_str(v, base, 10, MPFR_RNDN);
        mpfr_add_d(v, v, offset, MPFR_RNDN);
    }
};

inline DeepView deepView(const DeepCentre &c, double width, int w, int h, uint32_t budget)
{
    return {c.re, c.im, width / w, w, h, budget};
}

// The engine's frame of the view from a reference at its centre.
inline std::vector<uint32_t> deepFrame(const DeepView &view, int kernel, bool skipping = true,
                                       DeepStats *stats = nullptr)
{
    DeepReference ref(view.re, view.im, deepPrecision(view.spacing), view.budget);
    DeepRenderer renderer;
    renderer.skipping = skipping;
    std::vector<uint32_t> counts(static_cast<size_t>(view.width) * view.height);
    const DeepStats s = renderer.draw(ref, view, kernel, counts.data());
    if (stats)
        *stats = s;
    return counts;
}

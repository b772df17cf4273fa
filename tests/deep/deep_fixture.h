// Deep views for the tests: a centre in MPFR made from a base point and an
// offset in widths, so that a table of cases can say where it looks in a
// line, and the engine's frame of it.
#pragma once

#include "deep/deep.h"
#include "deep/direct.h"

#include <cstdint>
#include <string>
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
                                       DeepStats *stats = nullptr, bool provingInside = true)
{
    DeepReference ref(view.re, view.im, deepPrecision(deepSpacing(view)), view.budget);
    DeepRenderer renderer;
    renderer.skipping = skipping;
    renderer.provingInside = provingInside;
    std::vector<uint32_t> counts(static_cast<size_t>(view.width) * view.height);
    const DeepStats s = renderer.draw(ref, view, kernel, counts.data());
    if (stats)
        *stats = s;
    return counts;
}

// The direct render of the whole view, on the OpenMP team.
inline std::vector<uint32_t> directFrame(const DeepView &view)
{
    std::vector<uint32_t> counts(static_cast<size_t>(view.width) * view.height);
#pragma omp parallel for schedule(dynamic)
    for (int k = 0; k < view.width * view.height; k++)
        counts[k] = deepDirectCount(view, k % view.width, k / view.width);
    return counts;
}

// "" when the frames agree, else how many pixels differ and the first.
inline std::string differences(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want, int width)
{
    size_t differ = 0, first = 0;
    for (size_t k = 0; k < want.size(); k++)
        if (got[k] != want[k] && differ++ == 0)
            first = k;
    if (differ == 0)
        return "";
    return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(first % width) + ", " +
           std::to_string(first / width) + "): " + std::to_string(got[first]) + " for " + std::to_string(want[first]);
}

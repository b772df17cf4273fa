/*
 * Compares deep tours with the first one and puts the result in words. compareDeepTours hands
 * setSideBySide two things: deepTourAspects for the context and pairTours for the rows. pairTours
 * builds each row with pairOf, which borrows the verdict of compareFigures, and ends with the
 * whole tour's row; deepTourSummary relies on finding that row last.
 */
#include "compare/deep_tour_comparison.h"

#include "run/system_info.h"
#include "text.h"

#include <algorithm>

static std::string checkText(const DeepTourRecord &t)
{
    if (!t.checked)
        return "not checked";
    // The shares are fractions of 1, so 0.995 prints as 99.50 %.
    return format("%.2f %% exact (worst frame %.2f %%), largest difference %lld", 100 * t.check.exact_share,
                  100 * t.check.worst_frame_share, t.check.largest_difference);
}

std::vector<ContextAspect> deepTourAspects(const std::vector<DeepTourRecord> &tours)
{
    auto aspect = [&](const char *name, auto value) { return aspectOf(name, tours, value); };
    // aspectOf applies each lambda to every tour and marks differing values. The frames a stop are
    // read from the first stop alone, so a tour needs at least one. "other work" must stay last,
    // because its mark is adjusted through back() below.
    std::vector<ContextAspect> aspects = {
        aspect("CPU", [](const DeepTourRecord &t) { return t.context.cpu; }),
        aspect("cores", [](const DeepTourRecord &t) { return coresText(t.context); }),
        aspect("compiler", [](const DeepTourRecord &t) { return t.context.compiler; }),
        aspect("build type", [](const DeepTourRecord &t) { return t.context.build_type; }),
        aspect("flags", [](const DeepTourRecord &t) { return t.context.flags; }),
        aspect("version", [](const DeepTourRecord &t) { return t.context.version; }),
        aspect("image", [](const DeepTourRecord &t) { return format("%d x %d", t.width, t.height); }),
        aspect("threads", [](const DeepTourRecord &t) { return std::to_string(t.context.threads); }),
        aspect("kernel",
               [](const DeepTourRecord &t) { return t.kernel + ", brute force " + t.brute_force_kernel; }),
        aspect("frames a stop",
               [](const DeepTourRecord &t) { return plural(t.stops[0].frames, "frame", "frames"); }),
        aspect("check", checkText),
        aspect("other work", [](const DeepTourRecord &t) { return otherWorkText(t.context); }),
    };
    // Some other work is always about; it matters only when it is more than a trace.
    const bool busy = std::any_of(tours.begin(), tours.end(),
                                  [](const DeepTourRecord &t) { return otherWork(t.context) > BUSY_CPUS; });
    aspects.back().differs = aspects.back().differs && busy;
    return aspects;
}

static DeepStopPair pairOf(const std::string &width, int budget, double fpsA, double fpsB, double workA, double workB)
{
    DeepStopPair p;
    p.width = width;
    p.budget = budget;
    // Each side passes its single figure as both median and only run, so low and high equal the
    // ratio. 100 against 100.5 gives 1.005, within the 1 % margin; 100 against 102 gives 1.02,
    // which is faster.
    p.frames = compareFigures(fpsA, {fpsA}, fpsB, {fpsB});
    p.workRatioA = workA;
    p.workRatioB = workB;
    // 0 stands for no ratio when A has no positive figure to divide by.
    p.workRatioRatio = workA > 0 ? workB / workA : 0;
    return p;
}

static DeepTourPairing pairTours(const DeepTourRecord &a, const DeepTourRecord &b)
{
    DeepTourPairing p;
    // A stop must agree in both width and budget; one that B did not draw gets no row.
    for (const DeepStopRecord &sa : a.stops) {
        const auto sb = std::find_if(b.stops.begin(), b.stops.end(), [&](const DeepStopRecord &s) {
            return s.width == sa.width && s.budget == sa.budget;
        });
        if (sb != b.stops.end())
            p.rows.push_back(pairOf(sa.width, sa.budget, sa.frames_per_second, sb->frames_per_second, sa.work_ratio,
                                    sb->work_ratio));
    }
    // Added whether or not the tours share a stop, so the rows are never empty and back() in
    // deepTourSummary is valid.
    p.rows.push_back(pairOf("all", 0, a.frames_per_second, b.frames_per_second, a.work_ratio, b.work_ratio));
    return p;
}

DeepTourComparison compareDeepTours(const std::vector<std::string> &paths, const std::vector<DeepTourRecord> &tours)
{
    DeepTourComparison c;
    setSideBySide(paths, tours, deepTourAspects,
                  [](const DeepTourRecord &a, const DeepTourRecord &b, const std::string &, const std::string &) {
                      return pairTours(a, b);
                  },
                  &c);
    return c;
}

std::string deepTourSummary(const DeepTourComparison &c, const DeepTourPairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    const DeepStopPair &all = p.rows.back();
    const double ratio = all.frames.ratio;
    // The faster tour is named first, so a ratio of 0.80 is told as A drawing 1.25 times as fast.
    // The text is replaced below when the verdict is within noise; the work ratio that follows
    // stays B over A in either case.
    std::string text = ratio >= 1 ? format("%s drew the deep tour %.2f times as fast as %s", b.c_str(), ratio, a.c_str())
                                  : format("%s drew the deep tour %.2f times as fast as %s", a.c_str(), 1 / ratio,
                                           b.c_str());
    if (all.frames.verdict == VERDICT_WITHIN_NOISE)
        text = format("%s drew the deep tour as fast as %s within noise (%.3f times)", b.c_str(), a.c_str(), ratio);
    return text + format("; work per second over its own brute-force rate: %s %.2f times %s's", b.c_str(),
                         all.workRatioRatio, a.c_str());
}

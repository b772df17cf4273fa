/*
 * Holds a deep frame's counts to a direct render of sampled pixels and adds the outcome to a
 * DeepCheck. checkDeepFrame picks the sample, recomputes it in parallel and compares;
 * DeepFrameChecker stands in front of it and reuses the last verdict when a frame repeats.
 * printDeepCheck turns the tally into one line.
 */
#include "run/deep_check.h"

#include "deep/direct.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

// Every pixel when there are at most DEEP_CHECK_PIXELS; otherwise pixels
// spread over the frame by a stride prime to its size.
static std::vector<int> samplePixels(int pixels)
{
    std::vector<int> sample;
    if (pixels <= DEEP_CHECK_PIXELS) {
        for (int k = 0; k < pixels; k++)
            sample.push_back(k);
        return sample;
    }
    // For 1920 x 1080 the search starts at 2074 and stops at 2077, the first stride with no factor
    // in common with 2073600. That keeps the 1000 indices distinct after the modulo: k = 999 gives
    // 2075961, which wraps to 2361.
    long long stride = pixels / DEEP_CHECK_PIXELS + 1;
    while (std::gcd<long long>(stride, pixels) != 1)
        stride++;
    for (int k = 0; k < DEEP_CHECK_PIXELS; k++)
        sample.push_back(static_cast<int>((k * stride + stride / 2) % pixels));
    return sample;
}

double deepCheckBound()
{
    static const double bound = [] {
        const char *given = std::getenv("MANDEL_CHECK_BOUND");
        char *end = nullptr;
        const double v = given ? std::strtod(given, &end) : 0;
        // The whole text must parse as a number above 0; "0.9x" or an empty value falls back to
        // the constant. The static keeps the first answer for the life of the process.
        return given && *end == '\0' && v > 0 ? v : DEEP_CHECK_BOUND;
    }();
    return bound;
}

bool checkDeepFrame(const DeepView &view, const uint32_t *counts, DeepCheck *check)
{
    const std::vector<int> sample = samplePixels(view.width * view.height);
    std::vector<uint32_t> direct(sample.size());
#pragma omp parallel for schedule(dynamic)
    for (size_t k = 0; k < sample.size(); k++)
        direct[k] = deepDirectCount(view, sample[k] % view.width, sample[k] / view.width);
    uint64_t exact = 0;
    for (size_t k = 0; k < sample.size(); k++) {
        const uint32_t got = counts[sample[k]], want = direct[k];
        exact += got == want;
        check->largestDifference = std::max(check->largestDifference, got > want ? got - want : want - got);
    }
    const double share = sample.empty() ? 1.0 : static_cast<double>(exact) / sample.size();
    check->frames++;
    check->sampled += sample.size();
    check->exact += exact;
    check->worstShare = std::min(check->worstShare, share);
    const bool good = share >= deepCheckBound();
    check->framesBelow += !good;
    return good;
}

bool DeepFrameChecker::check(const DeepView &view, const uint32_t *counts, DeepCheck *total)
{
    const size_t pixels = static_cast<size_t>(view.width) * view.height;
    if (last.size() != pixels || !std::equal(last.begin(), last.end(), counts)) {
        last.assign(counts, counts + pixels);
        // checkDeepFrame accumulates, so the kept result starts afresh and its framesBelow ends as
        // 0 or 1.
        lastOne = DeepCheck();
        checkDeepFrame(view, counts, &lastOne);
    }
    // Repeats still count: three identical frames of 1000 samples add 3 frames and 3000 pixels for
    // one direct render.
    total->frames++;
    total->framesBelow += lastOne.framesBelow;
    total->sampled += lastOne.sampled;
    total->exact += lastOne.exact;
    total->largestDifference = std::max(total->largestDifference, lastOne.largestDifference);
    total->worstShare = std::min(total->worstShare, lastOne.worstShare);
    return lastOne.framesBelow == 0;
}

void printDeepCheck(std::FILE *to, const DeepCheck &c)
{
    if (c.frames == 0) {
        std::fprintf(to, "check:      no deep frames to check\n");
        return;
    }
    std::fprintf(to, "check:      %d deep frames, %llu pixels against the direct render: %.2f %% exact (worst frame "
                     "%.2f %%), largest difference %u\n",
                 c.frames, static_cast<unsigned long long>(c.sampled), 100.0 * c.exact / c.sampled,
                 100.0 * c.worstShare, c.largestDifference);
}

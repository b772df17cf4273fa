// mandel-bench --check: deep frames held to the direct MPFR render. A
// sample of each frame's pixels (the same pixels for the same frame size)
// is drawn again one at a time in MPFR (deep/direct.h), untimed, and the
// share with exactly the same count and the largest difference are kept.
#pragma once

#include "deep/deep.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// The pixels sampled in a frame (all of them in a smaller one), and the
// share of them a frame must match exactly.
constexpr int DEEP_CHECK_PIXELS = 1000;
constexpr double DEEP_CHECK_BOUND = 0.999;

// The bound in force: DEEP_CHECK_BOUND, or MANDEL_CHECK_BOUND from the
// environment (a share above 0; above 1 no frame passes), so that the
// tests can see what a failed check leaves behind.
double deepCheckBound();

struct DeepCheck {
    int frames = 0, framesBelow = 0;
    uint64_t sampled = 0, exact = 0;
    uint32_t largestDifference = 0;
    double worstShare = 1.0;
};

// Checks one frame's counts; false when its share is below the bound.
bool checkDeepFrame(const DeepView &view, const uint32_t *counts, DeepCheck *check);

// The same for the timed frames of one view, which are checked once for
// as long as they come out the same.
class DeepFrameChecker {
public:
    bool check(const DeepView &view, const uint32_t *counts, DeepCheck *check);

private:
    std::vector<uint32_t> last;
    DeepCheck lastOne;
};

// "check:  N frames, S pixels, 99.95 % exact (worst frame 99.90 %), largest difference D"
void printDeepCheck(std::FILE *to, const DeepCheck &check);

/*
 * Times seven calls in a row on the steady clock; the test for trial 0 keeps the starting zero
 * from passing as the fastest.
 */
#include "floors/fastest.h"

#include <chrono>

constexpr int TRIALS = 7;

double fastestSeconds(const std::function<void()> &run)
{
    double best = 0;
    for (int trial = 0; trial < TRIALS; trial++) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (trial == 0 || elapsed.count() < best)
            best = elapsed.count();
    }
    return best;
}

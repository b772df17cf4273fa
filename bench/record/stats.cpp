/*
 * Both functions take the vector by value, so sorting leaves the caller's order alone, and the
 * order figures come from the sorted copy.
 */
#include "record/stats.h"

#include <algorithm>
#include <cmath>

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TimeStats summarize(std::vector<double> v)
{
    TimeStats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.count = static_cast<int>(n);
    for (double t : v)
        s.total += t;
    s.mean = s.total / n;
    s.min = v.front();
    s.max = v.back();
    s.median = medianOf(v);
    // For n = 20 this is 1999 / 100 = 19, so v[18]; n = 1 gives rank 1, index 0.
    const size_t rank = (95 * n + 99) / 100; // ceil(0.95 n) without rounding trouble
    s.p95 = v[rank - 1];
    if (n > 1) {
        double squares = 0;
        for (double t : v)
            squares += (t - s.mean) * (t - s.mean);
        s.stddev = std::sqrt(squares / (n - 1));
    }
    return s;
}

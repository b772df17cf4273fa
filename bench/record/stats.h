// Summary figures of a set of frame times.
#pragma once

#include <vector>

struct TimeStats {
    int count = 0;
    double total = 0; // seconds
    double median = 0, p95 = 0, min = 0, max = 0, mean = 0, stddev = 0;
};

// The median averages the two middle values of an even count; p95 is the
// nearest-rank percentile (the smallest time that at least 95 % of the
// frames do not exceed); stddev is the sample standard deviation, 0 for
// fewer than two frames. An empty set gives all zeros.
TimeStats summarize(std::vector<double> seconds);

// The median of a set, as above.
double medianOf(std::vector<double> values);

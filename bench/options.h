// Command line of mandel-bench.
#pragma once

#include <string>

struct BenchOptions {
    int width = 480;
    int height = 360;
    bool haveView = false; // otherwise the viewer's start view for the size
    double xld = 0, yld = 0, xru = 0, yru = 0;
    int precision = -1; // -1 auto, else PRECISION_FLOAT or PRECISION_DOUBLE
    int frames = 100;
    std::string pgmPath;
};

// Exit statuses: parsing stops the run with EXIT_USAGE after printing one
// line on standard error, or with 0 after printing the help text.
constexpr int EXIT_USAGE = 2;

// Returns -1 when the run should go ahead, otherwise the exit status.
int parseBenchOptions(int argc, char **argv, BenchOptions *options);

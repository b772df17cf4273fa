// The views the frame tests draw, in one table: the frame code in process,
// the benchmark's scalar baseline and its counts, and mandel-bench on its
// command line all go through every one of them.
//
// The corners are text, as a user types them; the tests in process read
// them with strtod, as the program does, so both see the same numbers.
#pragma once

#include <cstdlib>

struct TestView {
    const char *name;
    int width, height;
    const char *xld, *yld, *xru, *yru;
    int precision; // 0 float, 1 double
    // Whether the precision is given (--precision); otherwise it is the one
    // the frame code chooses for the view's width.
    bool given;

    double left() const { return std::strtod(xld, nullptr); }
    double bottom() const { return std::strtod(yld, nullptr); }
    double right() const { return std::strtod(xru, nullptr); }
    double top() const { return std::strtod(yru, nullptr); }
};

// The deep double view is centred on -0.743643887037151, 0.131825904205330
// and 8e-12 by 6e-12 wide; its corners are written out to 17 digits.
inline const TestView VIEWS[] = {
    {"start view", 480, 360, "-2.2", "-1.1", "1.0", "1.1", 0, false},
    {"start view in double", 480, 360, "-2.2", "-1.1", "1.0", "1.1", 1, true},
    {"start view in double, small", 240, 180, "-2.2", "-1.1", "1.0", "1.1", 1, true},
    {"forced double on a wide view", 160, 120, "-2.0", "-1.25", "0.5", "1.25", 1, true},
    {"wide window start view", 960, 480, "-2.2", "-1.1", "4.0", "1.1", 0, false},
    {"seahorse valley", 496, 400, "-0.7530", "0.0990", "-0.7430", "0.1060", 0, true},
    {"seahorse valley, smaller", 208, 160, "-0.7530", "0.0990", "-0.7430", "0.1060", 0, true},
    {"seahorse valley, small odd image", 112, 92, "-0.7530", "0.0990", "-0.7430", "0.1060", 0, false},
    {"near the float limit", 320, 240, "-0.7436539", "0.1318209", "-0.7436339", "0.1318359", 0, true},
    {"forced float on a narrow view", 160, 120, "-0.7436439", "0.1318259", "-0.7436389", "0.1318299", 0, true},
    {"narrow view chooses double", 192, 144, "-0.743644", "0.131825", "-0.743630", "0.131835", 1, false},
    {"deep double view", 480, 360, "-0.74364388704115103", "0.13182590420233001", "-0.74364388703315099",
     "0.13182590420832999", 1, true},
    {"deep double view, small", 192, 144, "-0.74364388704115103", "0.13182590420233001", "-0.74364388703315099",
     "0.13182590420832999", 1, true},
    {"deep view", 256, 200, "-0.74364388703715104", "0.13182590420532697", "-0.74364388703714304",
     "0.13182590420533297", 1, false},
    {"mini-brot, double", 208, 160, "-1.7687", "-0.0005", "-1.7677", "0.0005", 1, true},
    {"all inside the set", 64, 48, "-0.2", "-0.1", "0.1", "0.1", 0, true},
    {"all escaping at once", 64, 48, "3.0", "3.0", "4.0", "4.0", 1, true},
    {"lopsided view", 64, 8, "-2.0", "-1.5", "0.5", "1.5", 0, true},
    {"one block high", 64, 4, "-2.0", "-0.1", "0.5", "0.1", 0, false},
    {"subnormal edges", 64, 16, "4.9e-324", "-1e-308", "0.5", "0.375", 0, false},
};

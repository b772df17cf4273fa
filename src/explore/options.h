// The command line of explore mode:
//   mandel --explore [W H] [--at RE IM WIDTH] [--iterations N] [--fps N]
// --explore may stand anywhere; W and H are the window's size in pixels.
#pragma once

#include "view/view.h"

#include <cstdint>

struct ExploreOptions {
    int width = START_WIDTH, height = START_HEIGHT;
    bool haveView = false; // otherwise the start view of the window
    ExploreView view;
    uint32_t iterations = 0; // 0: automatic
    int fps = 240;           // the most frames a second; 0 for no cap
};

// The window's sides: 16 to 65535 pixels each (X's limit), any number in
// between, with at most 2^31 - 1 pixels.
constexpr int LEAST_SIDE = 16;
constexpr int MOST_SIDE = 65535;
constexpr int MOST_FPS = 100000;

// Whether the command line asks for explore mode.
bool wantsExplore(int argc, char *argv[]);

// Reads the command line. Returns -1 when the viewer should go ahead,
// otherwise the exit status: 2 after one line on standard error saying
// what is wrong (nothing has been opened), 0 after the help text.
int parseExploreOptions(int argc, char *argv[], ExploreOptions *options);

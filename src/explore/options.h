// The command line of explore mode:
//   mandel --explore [W H] [--at RE IM WIDTH] [--iterations N] [--fps N]
// --explore may stand anywhere; W and H are the window's size in pixels.
#pragma once

#include "colour/colouring.h"
#include "view/view.h"

#include <cstdint>
#include <string>

struct ExploreOptions {
    int width = START_WIDTH, height = START_HEIGHT;
    bool haveView = false; // otherwise the start view of the window
    ExploreView view;
    uint32_t iterations = 0; // 0: automatic
    int fps = 240;           // the most frames a second; 0 for no cap
    Colouring colouring = defaultColouring();
    int samples = 16; // a pixel's samples at rest, the refinement's last pass
    // Asked for instead of a window: the usage text, or the version.
    bool help = false, version = false;
};

// The most samples a pixel at rest.
constexpr int MOST_REST_SAMPLES = 1024;

// The window's sides: 16 to 65535 pixels each (X's limit), any number in
// between, with at most 2^31 - 1 pixels.
constexpr int LEAST_SIDE = 16;
constexpr int MOST_SIDE = 65535;
constexpr int MOST_FPS = 100000;

// Whether the command line asks for explore mode.
bool wantsExplore(int argc, char *argv[]);

// Reads the command line, up to --help or --version where either comes
// first (options->help, options->version). False, and what is wrong in
// *problem (one sentence, ending with where to look: "(see --help)"), for
// a command line explore mode cannot run; the entrance then ends with
// status 2, nothing having been opened.
bool parseExploreOptions(int argc, char *argv[], ExploreOptions *options, std::string *problem);

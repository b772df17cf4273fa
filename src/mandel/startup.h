// Start-up checks and the image size.
#pragma once

#include "explore/entrance.h"

#include <string>

// Whether the kernels' constant vectors and the caller's stack array are
// 16-byte aligned; if not, tells the user in a message box first (the
// program then ends with status 1).
bool checkAlignment(const float *testAlignment);

// True for an address that is a multiple of 16, judged from its printed
// form so that the compiler cannot decide it in advance.
bool alignedTo16(const void *address);

// Prints the usage or the version if the first argument asks for one
// (--help, -h or --version), and says whether it did: the program then
// ends with status 0, before anything starts.
bool answeredHelpOrVersion(int argc, char *argv[]);

// Sets MAXX and MAXY: the two arguments rounded down to multiples of 16
// when exactly two are given, 480 x 360 otherwise.
void chooseImageSize(int argc, char *argv[]);

// Whether MAXX x MAXY can be drawn; if not (a side below 16 or beyond what
// an X window can have, 65535, so 65520 once rounded, or more pixels than a
// signed 32-bit count holds), says why in *problem, and the program ends
// with EXIT_UNUSABLE.
bool imageSizeUsable(int argc, char *argv[], std::string *problem);

// Allocates the two preview grids; false, and why in *problem, if that
// fails (the program then ends with status 1).
bool allocatePreviewBuffers(std::string *problem);

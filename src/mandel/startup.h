// Start-up checks and the image size.
#pragma once

#include "explore/entrance.h"

// Makes sure the kernels' constant vectors and the caller's stack array
// are 16-byte aligned; otherwise tells the user and exits with status 1.
void checkAlignment(const float *testAlignment);

// True for an address that is a multiple of 16, judged from its printed
// form so that the compiler cannot decide it in advance.
bool alignedTo16(const void *address);

// Prints the usage or the version and exits with status 0 if the first
// argument asks for one (--help, -h or --version), before anything starts.
void answerHelpOrVersion(int argc, char *argv[]);

// Sets MAXX and MAXY: the two arguments rounded down to multiples of 16
// when exactly two are given, 480 x 360 otherwise.
void chooseImageSize(int argc, char *argv[]);

// Exits with EXIT_UNUSABLE and one line on standard error if MAXX x MAXY
// cannot be drawn: a side below 16 or beyond what an X window can have
// (65535, so 65520 once rounded), or more pixels than a signed 32-bit count
// holds.
void checkImageSize(int argc, char *argv[]);

// Allocates the two preview grids; exits with status 1 if that fails.
void allocatePreviewBuffers();

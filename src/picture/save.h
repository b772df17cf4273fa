// Saving what explore mode shows: a PNG in the current folder, named after
// the time, never over an existing file, with the view in its text chunks;
// and the command line that opens the same view again.
#pragma once

#include "picture/image_files.h"
#include "view/view.h"

#include <ctime>
#include <string>

// "mandel --explore --at RE IM WIDTH --iterations N" for the view in a
// W x H window; "mandel --explore W H --at ..." where the window opened
// without a size could not draw it.
std::string reopenCommand(const ExploreView &view, uint32_t budget, int W, int H);

// The text chunks of a saved view: Title, Software, Comment (the command
// above) and mandel-re, mandel-im, mandel-width, mandel-iterations.
PngText viewText(const ExploreView &view, uint32_t budget, int W, int H);

// "mandel-YYYYMMDD-HHMMSS.png" for the local time `when`; with n > 1,
// "mandel-YYYYMMDD-HHMMSS-n.png".
std::string saveName(std::time_t when, int n);

// Writes the W x H palette slots in `folder` under the first saveName of
// `when` that names no file yet: in full under a temporary name in the same
// folder first, with hang-up, interrupt and termination signals held back
// until it is named. Returns the file's name, or an empty text and what
// went wrong in *problem (nothing is left behind).
std::string saveView(const std::string &folder, std::time_t when, const ExploreView &view, uint32_t budget,
                     const unsigned char *slots, int W, int H, std::string *problem);

// The picture of one movie frame, as a PNG in memory: the one place where
// a frame's view, budget and colouring become pixels, drawn exactly as
// `mandel-bench --at` draws the same view as a still.
#pragma once

#include "display/png_image.h"
#include "view/view.h"
#include "movie/plan.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads one colouring option at argv[*k] into colouring->arguments, as
// explore mode takes it: 1 taken (*k on its last word), 0 not a colouring
// option, -1 a bad value (one line in *problem).
int takeColouringOption(int argc, char **argv, int *k, MovieColouring *colouring, std::string *problem);

// Whether the frames can be drawn with this colouring; false with one
// line in *problem.
bool colouringDrawable(const MovieColouring &colouring, std::string *problem);

// Draws the view at W x H with the budget and colouring on the kernel,
// and encodes it with the text chunks `text` after the view's own.
// Returns false (and *png empty) when the engines cannot draw it or the
// encoder fails.
bool drawFramePng(const ExploreView &view, int W, int H, uint32_t budget, const MovieColouring &colouring, int kernel,
                  const PngText &text, std::vector<unsigned char> *png);

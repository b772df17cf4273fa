// One frame of explore mode as the kernels see it: the grid's columns and
// rows as points in the lanes' own precision, the budget, and where the
// counts go. Shared by all threads of the frame's parallel region.
#pragma once

#include "render/frame_rows.h"

#include <atomic>
#include <cstdint>

struct ExploreJob {
    const void *re;   // width values, float or double: the real part of each column
    const void *im;   // height values: the imaginary part of each row
    int width, height;
    uint32_t budget;  // N: iterates z_0 .. z_(N - 1) are tested
    uint32_t *counts; // width x height, row by row
    // The next chunk of four rows to hand out, and the part of the frame
    // that is drawn (render/frame_rows.h).
    std::atomic<int> *nextChunk;
    FrameRows *part;
    int failed;       // set when a thread could not get its memory
    // When not null, width x height pairs (x, y): for each pixel that
    // escapes, the iterate after its escaping one, z_(n+1) for count n,
    // widened to double (for its colour value); other pixels' are left.
    double *escape;
    // When not null, width x height flags: 1 for a pixel proved inside
    // beforehand (render/interior_frame.h), whose count is 0 without
    // iterating it; the frames drawn again (counts/frame.cpp) flag the
    // pixels they leave out this way too, and read none of their counts.
    const unsigned char *inside;
};

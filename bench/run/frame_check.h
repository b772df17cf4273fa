// Telling where a scalar frame differs from the vector one, preview
// included, the same way the digests compared them in the run.
#pragma once

#include "run/workload.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FrameCopy {
    int width = 0; // of the image; the preview is a quarter of it
    std::vector<unsigned char> pixels, original, filtered;
};

// The frame now in buffer and the two preview buffers.
FrameCopy copyFrame();

// Where the scalar frame first differs from the vector one: in the
// pixels, the preview or the dilated preview, with the cell and both
// values; "" when they are the same.
std::string frameDifference(const FrameCopy &vector, const FrameCopy &scalar);

// The line for frame k, whose scalar and vector digests (the vector one
// drawn with `kernel`) differed in the run: both frames are drawn again
// and, when they come out as in the run, their difference is told;
// otherwise that the frame did not come out the same when drawn again.
std::string describeMismatch(const Workload &workload, int kernel, size_t k, uint64_t vectorDigest,
                             uint64_t scalarDigest);

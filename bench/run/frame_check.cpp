/*
 * Finds the first place where a scalar and a vector frame differ. Rendering leaves its result in
 * global buffers that the next render overwrites, so describeMismatch must take the digest and
 * copy of one frame before it draws the other.
 */
#include "run/frame_check.h"

#include "run/runner.h"

#include "mandel/globals.h"

#include <cstdio>

FrameCopy copyFrame()
{
    const size_t size = static_cast<size_t>(MAXX) * MAXY;
    FrameCopy f;
    f.width = MAXX;
    f.pixels.assign(buffer, buffer + size);
    // A preview cell stands for 4 x 4 pixels, hence a sixteenth of the size: 800 x 600 gives 30000
    // cells in rows of 200.
    f.original.assign(previewBufferOriginal, previewBufferOriginal + size / 16);
    f.filtered.assign(previewBufferFiltered, previewBufferFiltered + size / 16);
    return f;
}

static std::string firstDifference(const char *where, const std::vector<unsigned char> &vector,
                                   const std::vector<unsigned char> &scalar, int width)
{
    // The index is turned back into column and row: 1605 at width 800 is (5, 2).
    for (size_t k = 0; k < vector.size() && k < scalar.size(); k++) {
        if (vector[k] != scalar[k]) {
            char text[160];
            std::snprintf(text, sizeof text, "%s (%zu, %zu): vector %d, scalar %d", where, k % width, k / width,
                          vector[k], scalar[k]);
            return text;
        }
    }
    return "";
}

std::string frameDifference(const FrameCopy &vector, const FrameCopy &scalar)
{
    std::string d = firstDifference("at pixel", vector.pixels, scalar.pixels, vector.width);
    if (d.empty())
        d = firstDifference("in its preview at cell", vector.original, scalar.original, vector.width / 4);
    if (d.empty())
        d = firstDifference("in its dilated preview at cell", vector.filtered, scalar.filtered, vector.width / 4);
    return d;
}

std::string describeMismatch(const Workload &w, int kernel, size_t k, uint64_t vectorDigest, uint64_t scalarDigest)
{
    const FrameView &v = w.frames[k];
    char head[200];
    // 17 significant digits let the view's doubles be read back exactly; frames are numbered from
    // 1 in the message.
    std::snprintf(head, sizeof head, "scalar frame %zu (view %.17g %.17g %.17g %.17g) differs from the vector one ",
                  k + 1, v.xld, v.yld, v.xru, v.yru);
    renderFrame(RENDER_SCALAR, kernel, v);
    const bool scalarAgain = frameDigest() == scalarDigest;
    const FrameCopy scalar = copyFrame();
    renderFrame(RENDER_VECTOR, kernel, v);
    const bool vectorAgain = frameDigest() == vectorDigest;
    // If neither frame came out as before, the message names the vector one.
    if (!scalarAgain || !vectorAgain)
        return head + std::string("(and the ") + (vectorAgain ? "scalar" : "vector") +
               " frame came out differently when drawn again)";
    // The vector frame was drawn last, so copyFrame still finds it in the buffers.
    return head + frameDifference(copyFrame(), scalar);
}

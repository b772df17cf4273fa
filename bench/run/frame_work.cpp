/*
 * Recovers the kernels' loop passes from the stored counts: first the preview, in pairs, then the
 * image blocks that the dilated preview did not cull, in groups as wide as the precision's lanes.
 * It must run before the next frame overwrites the buffers.
 */
#include "run/frame_work.h"

#include "mandel/globals.h"
#include "render/frame.h"
#include "render/kernels.h"

// Counts of one group of lanes: adds its passes to *work.
static void addGroup(const unsigned char *counts, int lanes, FrameWork *work)
{
    int passes = 0;
    for (int k = 0; k < lanes; k++) {
        // A count leaves out the pass that found the lane outside, hence the + 1. Counts 5 and 9
        // in a pair give 10 passes, 20 lane passes and 6 + 10 = 16 useful ones.
        const int own = counts[k] == 0 ? ITERATION_BUDGET : counts[k] + 1;
        work->usefulPasses += own;
        if (own > passes)
            passes = own;
    }
    work->passes += passes;
    work->lanePasses += static_cast<long long>(passes) * lanes;
}

FrameWork measureFrameWork(int precision)
{
    FrameWork work;
    const int cols = MAXX / 4;
    const int rows = MAXY / 4;
    const long long cells = static_cast<long long>(cols) * rows;
    for (long long c = 0; c < cells; c += 2)
        addGroup(previewBufferOriginal + c, 2, &work);

    const int lanes = precision == PRECISION_DOUBLE ? 2 : 4;
    work.blocks = cells;
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < cols; i++) {
            if (previewBufferFiltered[j * cols + i] == 0) {
                work.culledBlocks++;
                continue;
            }
            for (int r = 4 * j; r < 4 * j + 4; r++) {
                const unsigned char *p = buffer + static_cast<long long>(r) * MAXX + 4 * i;
                for (int k = 0; k < 4; k += lanes)
                    addGroup(p + k, lanes, &work);
            }
        }
    }
    return work;
}

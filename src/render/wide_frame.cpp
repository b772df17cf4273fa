// One frame on a wide kernel: one parallel region, the preview, a barrier,
// the full pass; then the frame is shown.
#include "render/wide.h"

#include "mandel/frame.h"
#include "mandel/team.h"
#include "render/kernel_choice.h"
#include "render/passes.h"

static void previewShare(int kernel, WideJob *job)
{
    if (kernel == KERNEL_AVX2)
        previewAvx2(job);
    else
        previewSseMulti(job);
}

static void passShare(int kernel, int precision, WideJob *job)
{
    if (kernel == KERNEL_AVX2) {
        if (precision == PRECISION_DOUBLE)
            doublePassAvx2(job);
        else
            floatPassAvx2(job);
    } else {
        if (precision == PRECISION_DOUBLE)
            doublePassSseMulti(job);
        else
            floatPassSseMulti(job);
    }
}

void drawWideFrame(int kernel, int precision, double xld, double yld, double xru, double yru)
{
    WideJob job = {xld, yld, xru, yru, 0, 0, LIGHT_COUNT};
#pragma omp parallel
    {
        previewShare(kernel, &job);
        // Every preview row is complete before any filtered row is made.
#pragma omp barrier
        countFrameTeam();
        passShare(kernel, precision, &job);
    }
    showFrame();
}

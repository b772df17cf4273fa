// One frame on a wide kernel: one parallel region, the preview, a barrier,
// the full pass; then the frame is shown.
#include "render/wide.h"

#include "render/frame.h"
#include "render/passes.h"
#include "shared/team.h"

void drawWideFrame(const WidePasses &passes, int precision, double xld, double yld, double xru, double yru)
{
    void (*const pass)(WideJob *) = precision == PRECISION_DOUBLE ? passes.doublePass : passes.floatPass;
    WideJob job = {xld, yld, xru, yru, 0, 0, LIGHT_COUNT};
#pragma omp parallel
    {
        passes.preview(&job);
        // Every preview row is complete before any filtered row is made.
#pragma omp barrier
        countFrameTeam();
        pass(&job);
    }
    showFrame();
}

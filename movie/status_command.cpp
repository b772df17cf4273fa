// mandel-movie status: how far the frames of a folder are, and, while
// renders are filling it (on this machine or others), how fast they go
// and the time left.
#include "movie/commands.h"
#include "movie/arguments.h"
#include "movie/frame_file.h"
#include "movie/plan.h"
#include "movie/progress_line.h"
#include "movie/render_status.h"

#include "counts/frame.h"

#include <cstdio>
#include <unistd.h>

// A frame counts as drawn when its file exists; the contents are not looked at. Missing frames are
// no failure: the result is 0 once the plan could be read.
int statusCommand(int argc, char **argv)
{
    if (argc != 1 || argv[0][0] == '-')
        return refuse(EXIT_USAGE, "status: give the folder of the movie alone (mandel-movie status DIR)");
    const std::string folder = argv[0];
    MoviePlan plan;
    std::string problem;
    if (!readPlan(folder, &plan, &problem))
        return refuse(EXIT_FAILED, problem);
    const int count = static_cast<int>(plan.frames.size());
    // Indexes from 0, with -1 for none; file names and printed frame numbers are one higher.
    int drawn = 0, deepest = -1, firstLeft = -1, deepLeft = 0;
    for (int i = 0; i < count; i++) {
        if (access(framePath(folder, i + 1).c_str(), F_OK) == 0) {
            drawn++;
            // Frames run inward, so the last index found is the deepest, even when renders of
            // separate shares leave gaps before it.
            deepest = i;
        } else {
            firstLeft = firstLeft < 0 ? i : firstLeft;
            // The comparison adds 1 for a deep frame and 0 for another.
            deepLeft += plan.frames[i].engine == ENGINE_DEEP;
        }
    }
    std::printf("plan:     %d frames, %d x %d, to --at %s\n", count, plan.width, plan.height,
                viewArguments(plan.target).c_str());
    std::printf("frames:   %d drawn, %d left (%.1f %%)", drawn, count - drawn, 100.0 * drawn / count);
    if (deepest >= 0)
        std::printf(", the deepest drawn %s wide", widthText(viewWidth(plan.frames[deepest].view)).c_str());
    std::printf("\n");
    if (firstLeft >= 0)
        std::printf("left:     from frame %d, %d of them deep\n", firstLeft + 1, deepLeft);
    const std::vector<RenderNote> renders = runningRenders(folder);
    double rate = 0;
    for (const RenderNote &n : renders) {
        std::printf("render:   %s, process %ld, %s: %d of %d drawn, %.2f frames/s, now %s wide\n", n.host.c_str(),
                    n.pid, n.share.c_str(), n.drawn, n.toDraw, n.framesPerSecond, n.width.c_str());
        // Rates add up because the renders work side by side: 900 frames left at 1.5 and 0.5
        // frames/s take 450 s.
        rate += n.framesPerSecond;
    }
    // Tested before the rate, so a full folder is reported as done even if a render's note is
    // still there. The test for a rate above 0 then guards the division.
    if (drawn == count)
        std::printf("done:     every frame is drawn; next: mandel-movie encode %s VIDEO\n", folder.c_str());
    else if (rate > 0)
        std::printf("time:     %s left at %.2f frames/s (%zu renders running)\n",
                    clockText((count - drawn) / rate).c_str(), rate, renders.size());
    else
        std::printf("time:     no render is running\n");
    return 0;
}

#include "mandel/viewer.h"

#include "display/display.h"
#include "explore/options.h"
#include "explore/viewer.h"
#include "mandel/captions.h"
#include "mandel/loop.h"
#include "mandel/startup.h"
#include "render/kernel_choice.h"
#include "shared/team.h"
#include "shared/termination.h"

#include <SDL.h>

#include <cstdint>

int SDL_main(int argc, char *argv[])
{
    alignas(16) float testAlignment[4] = {};
    checkAlignment(testAlignment);
    answerHelpOrVersion(argc, argv);
    // Explore mode is a second way to run the program; the speed test
    // below stays as it is for every other command line.
    if (wantsExplore(argc, argv))
        return exploreMain(argc, argv);

    chooseImageSize(argc, argv);
    checkImageSize(argc, argv);
    checkThreadCount();
    const int kernel = chooseKernel(KERNEL_SSE);
    allocatePreviewBuffers();
    // Before SDL starts: a text-mode driver's curses installs handlers of
    // its own for these signals unless the program has one, and those end
    // the process with status 1 and no report.
    catchTerminationSignals();
    init256();
    SDL_WM_SetCaption(usage, usage);
    if (!environmentFixesTeam())
        startTeam();

    const uint32_t st = SDL_GetTicks();
    const uint32_t frames = frameLoop(kernel);
    reportSpeed(frames, st);
    return 0;
}

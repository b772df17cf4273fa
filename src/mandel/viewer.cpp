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
#include <cstdio>
#include <string>

// The speed test reads a width and a height, and only when both are given
// alone; anything else on its command line is left aside, but said, so
// that a mistyped option (--exlpore) does not pass unnoticed.
static void sayIgnoredArguments(int argc, char *argv[])
{
    if (argc < 2 || argc == 3)
        return;
    std::string words;
    for (int k = 1; k < argc && words.size() < 200; k++)
        words += std::string(k > 1 ? " '" : "'") + argv[k] + "'";
    std::fprintf(stderr,
                 "mandel: ignoring %s: the speed test takes only a width and a height (explore mode is "
                 "--explore; see --help)\n",
                 words.c_str());
}

int SDL_main(int argc, char *argv[])
{
    alignas(16) float testAlignment[4] = {};
    checkAlignment(testAlignment);
    answerHelpOrVersion(argc, argv);
    // Explore mode is a second way to run the program; the speed test
    // below stays as it is for every other command line.
    if (wantsExplore(argc, argv))
        return exploreMain(argc, argv);

    sayIgnoredArguments(argc, argv);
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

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
#include "shared/threads.h"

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
    if (!checkAlignment(testAlignment))
        return 1;
    if (answeredHelpOrVersion(argc, argv))
        return 0;
    // Explore mode is a second way to run the program; the speed test
    // below stays as it is for every other command line.
    if (wantsExplore(argc, argv))
        return exploreMain(argc, argv);

    sayIgnoredArguments(argc, argv);
    chooseImageSize(argc, argv);
    std::string problem;
    if (!imageSizeUsable(argc, argv, &problem))
        return endWith(EXIT_UNUSABLE, problem);
    problem = threadSettingsProblem(true);
    if (!problem.empty())
        return endWith(EXIT_UNUSABLE, problem);
    int kernel = KERNEL_SSE;
    if (!kernelFromEnvironment(KERNEL_SSE, &kernel, &problem))
        return endWith(EXIT_UNUSABLE, problem);
    if (!allocatePreviewBuffers(&problem))
        return endWith(1, problem);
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

// Choosing SDL's video driver. SDL 1.2 starts the first driver that works;
// without a graphical display that is a text-mode one (caca in Debian's
// build, aalib in others), which draws the frames as coloured letters in
// the terminal, writes its escape sequences to standard output even when
// that is a file, and wipes the report when it restores the terminal. That
// is no display for this program, so unless the user names a driver in
// SDL_VIDEODRIVER only SDL 1.2's graphical drivers are tried, in SDL's own
// order. SDL 1.2 as sdl12-compat (versions 1.2.50 and up) chooses among
// SDL 2's drivers instead, which have no text mode; what it picks is
// checked all the same.
#include "display/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

static const char *const GRAPHICAL_DRIVERS[] = {"x11", "dga", "nanox", "fbcon", "directfb",
                                                "ps2gs", "ps3", "ggi", "svgalib"};

static bool userChoseDriver()
{
    const char *chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && chosen[0] != '\0';
}

static bool isSdl12Compat()
{
    const SDL_version *linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

static bool isOneOf(const char *name, const char *const list[], size_t count)
{
    for (size_t k = 0; k < count; k++)
        if (std::strcmp(name, list[k]) == 0)
            return true;
    return false;
}

static const char *runningDriver()
{
    static char name[32];
    return SDL_VideoDriverName(name, sizeof name) != nullptr ? name : "";
}

void giveBackTerminal()
{
    static const char *const textModes[] = {"aalib", "caca"};
    if (isOneOf(runningDriver(), textModes, 2))
        SDL_Quit();
}

[[noreturn]] static void noDisplay()
{
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        panic("Couldn't initialize SDL: no graphical display (DISPLAY is not set)\n");
    panic("Couldn't initialize SDL: no graphical display (DISPLAY '%s' does not answer)\n", display);
}

void startVideoDriver()
{
    if (userChoseDriver() || isSdl12Compat()) {
        if (SDL_Init(SDL_INIT_VIDEO) < 0)
            panic("Couldn't initialize SDL: %s\n", SDL_GetError());
        static const char *const fallbacks[] = {"aalib", "caca", "dummy", "offscreen"};
        if (!userChoseDriver() && isOneOf(runningDriver(), fallbacks, 4)) {
            SDL_Quit();
            noDisplay();
        }
        return;
    }
    for (const char *name : GRAPHICAL_DRIVERS) {
        setenv("SDL_VIDEODRIVER", name, 1);
        const int started = SDL_Init(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
        if (started == 0)
            return;
    }
    noDisplay();
}

// Opening the window. The passes write rows MAXX bytes apart; if the
// surface's rows are spaced differently they get a buffer of their own
// and showFrame copies it into the surface row by row.
#include "display/display.h"
#include "display/palette.h"

#include "mandel/globals.h"

#include <SDL.h>

#include <cstdlib>

static void useSurfacePixels()
{
    unsigned char *pixels = static_cast<unsigned char *>(surface->pixels);
    if (surface->pitch == MAXX) {
        buffer = pixels;
        return;
    }
    buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(MAXX) * MAXY));
    if (buffer == nullptr)
        panic("Couldn't allocate a %d x %d frame buffer\n", MAXX, MAXY);
}

// SDL 1.2 as shipped on top of SDL 2 (sdl12-compat) differs in two ways
// that matter here, each with a setting that the classic SDL 1.2 ignores.
// It presents frames through OpenGL by default, at several times the cost
// of a plain copy on a software renderer. And it drops a button press that
// gives the window the focus, so on a click-to-focus desktop a button held
// down on an inactive window would not zoom until pressed a second time, as
// it does with the classic SDL 1.2. The user's own settings win.
static void settleSdl2Behaviour()
{
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 0);
}

void init256()
{
    settleSdl2Behaviour();
    startVideoDriver();
    std::atexit(SDL_Quit);

    surface = SDL_SetVideoMode(MAXX, MAXY, 8, SDL_HWSURFACE | SDL_HWPALETTE);
    if (surface == nullptr)
        panic("Couldn't set video mode: %s", SDL_GetError());
    // The lock is kept for the whole run: only this program touches the pixels.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0)
        panic("Couldn't lock surface: %s", SDL_GetError());
    useSurfacePixels();

    SDL_Color palette[256];
    fillPalette(palette);
    // A display without a settable palette maps the colours as well as it
    // can; the result is not an error.
    SDL_SetColors(surface, palette, 0, 256);
}

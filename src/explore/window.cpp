#include "explore/window.h"

#include "display/display.h"
#include "display/palette.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

void startExploreDisplay()
{
    static bool started = false;
    if (started)
        return;
    // As the speed test does on sdl12-compat (see display/video.cpp).
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 0);
    startVideoDriver();
    std::atexit(SDL_Quit);
    started = true;
}

int widestExploreWindow()
{
    startExploreDisplay();
    // Before a mode is set, the format is that of the display's best mode,
    // which the window's 8-bit surface is converted to. A row's bytes are
    // rounded up to a multiple of 4, and both it and the window's own
    // surface must fit.
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    const int bytes = info != nullptr && info->vfmt != nullptr ? std::max<int>(1, info->vfmt->BytesPerPixel) : 4;
    return 65532 / bytes;
}

SDL_Surface *openExploreWindow(int W, int H)
{
    startExploreDisplay();
    SDL_Surface *surface = SDL_SetVideoMode(W, H, 8, SDL_HWSURFACE | SDL_HWPALETTE | SDL_RESIZABLE);
    if (surface == nullptr)
        panic("Couldn't set video mode: %s\n", SDL_GetError());
    SDL_Color palette[256];
    fillPalette(palette);
    SDL_SetColors(surface, palette, 0, 256);
    return surface;
}

void showSlots(SDL_Surface *surface, const unsigned char *slots, int W, int H)
{
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0)
        return;
    unsigned char *pixels = static_cast<unsigned char *>(surface->pixels);
    // Copies only what both sizes share: with W 800 and a surface 640 wide, each row copies 640
    // bytes while the source still advances 800.
    for (int j = 0; j < H && j < surface->h; j++)
        std::memcpy(pixels + static_cast<size_t>(j) * surface->pitch, slots + static_cast<size_t>(j) * W,
                    static_cast<size_t>(W < surface->w ? W : surface->w));
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}

void setExploreCaption(const std::string &text)
{
    SDL_WM_SetCaption(text.c_str(), text.c_str());
}

void waitForDisplay(int timeoutMs)
{
    SDL_SysWMinfo info;
    // SDL_GetWMInfo needs the version filled in beforehand.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
        struct pollfd connection = {ConnectionNumber(info.info.x11.display), POLLIN, 0};
        // A signal ends poll early, so the caller can check for termination at once.
        poll(&connection, 1, timeoutMs);
    } else {
        // Without an X connection to poll, timeoutMs is ignored.
        SDL_Delay(10);
    }
}

#include "explore/window.h"

#include "display/display.h"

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
    // which the window's surface is converted to. A row's bytes are
    // rounded up to a multiple of 4, and both it and the window's own
    // surface must fit.
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    const int bytes = info != nullptr && info->vfmt != nullptr ? std::max<int>(1, info->vfmt->BytesPerPixel) : 4;
    return 65532 / bytes;
}

SDL_Surface *openExploreWindow(int W, int H)
{
    startExploreDisplay();
    SDL_Surface *surface = SDL_SetVideoMode(W, H, 32, SDL_SWSURFACE | SDL_RESIZABLE);
    if (surface == nullptr)
        panic("Couldn't set video mode: %s\n", SDL_GetError());
    return surface;
}

void showRgb(SDL_Surface *surface, const uint8_t *rgb, int W, int H)
{
    if (surface->format->BytesPerPixel != 4)
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0)
        return;
    const SDL_PixelFormat *f = surface->format;
    const int w = W < surface->w ? W : surface->w, h = H < surface->h ? H : surface->h;
    auto *pixels = static_cast<unsigned char *>(surface->pixels);
    // On the window's thread alone: the frame thread's team draws, and a
    // team of this thread's own would cost threads and their memory.
    for (int j = 0; j < h; j++) {
        auto *row = reinterpret_cast<Uint32 *>(pixels + static_cast<size_t>(j) * surface->pitch);
        const uint8_t *p = rgb + 3 * static_cast<size_t>(j) * W;
        for (int i = 0; i < w; i++, p += 3)
            row[i] = static_cast<Uint32>(p[0]) << f->Rshift | static_cast<Uint32>(p[1]) << f->Gshift |
                     static_cast<Uint32>(p[2]) << f->Bshift;
    }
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
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
        struct pollfd connection = {ConnectionNumber(info.info.x11.display), POLLIN, 0};
        poll(&connection, 1, timeoutMs);
    } else {
        SDL_Delay(10);
    }
}

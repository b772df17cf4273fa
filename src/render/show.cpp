// Showing a finished frame. The passes write rows MAXX bytes apart; when
// the surface's own rows are further apart (a pitch wider than the image),
// the display gives the passes a buffer of their own and the rows are
// copied into the surface here, so the picture is never sheared.
#include "render/passes.h"

#include "mandel/globals.h"

#include <SDL.h>

#include <cstring>

void showFrame()
{
    if (surface == nullptr)
        return;
    unsigned char *pixels = static_cast<unsigned char *>(surface->pixels);
    if (buffer != pixels) {
        for (int j = 0; j < MAXY; j++)
            std::memcpy(pixels + j * surface->pitch, buffer + j * MAXX, MAXX);
    }
    SDL_UpdateRect(surface, 0, 0, MAXX, MAXY);
}

#include "display/display.h"

#include "render/frame.h"

#include <SDL.h>

int kbhit(int *xx, int *yy)
{
    const Uint8 *keys = SDL_GetKeyState(nullptr);
    if (keys[SDLK_ESCAPE])
        return INPUT_QUIT;

    // One event per call; only a close request matters, the rest is
    // dropped. The poll also brings the key and mouse state up to date.
    SDL_Event event;
    if (SDL_PollEvent(&event) && event.type == SDL_QUIT)
        return INPUT_QUIT;

    int x, y;
    const Uint8 buttons = SDL_GetMouseState(&x, &y);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) {
        *xx = x;
        *yy = y;
        return ZOOM_IN;
    }
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) {
        *xx = x;
        *yy = y;
        return ZOOM_OUT;
    }
    return INPUT_NONE;
}

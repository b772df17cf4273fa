// Process entry. SDL 1.2 has no main wrapper on Linux, so this is it: the
// start-up thread gets flush-to-zero before any frame is drawn.
#include "mandel/viewer.h"
#include "shared/fpu.h"

#include <SDL.h>

// Where SDL would rename main to SDL_main, keep this one as the real entry.
#undef main

int main(int argc, char *argv[])
{
    setFlushToZero();
    return SDL_main(argc, argv);
}

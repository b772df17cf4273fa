#pragma once

#include <SDL.h>

// The colour of every escape count. Slots 0-127 hold eight bands of
// sixteen shades; slots 128-255 repeat them, so the counts 128-238 that
// the kernels produce are as visible as the lower ones.
void fillPalette(SDL_Color palette[256]);

/*
 * Defines the shared render state: a 480 x 360 size and null pointers.
 */
#include "mandel/globals.h"

int MAXX = 480;
int MAXY = 360;
SDL_Surface *surface = nullptr;
unsigned char *buffer = nullptr;
unsigned char *previewBufferOriginal = nullptr;
unsigned char *previewBufferFiltered = nullptr;

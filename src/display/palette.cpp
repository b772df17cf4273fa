/*
 * Computes the colours by arithmetic: a single pass over sixteen shades sets all eight bands of
 * the lower half, which is then copied upward.
 */
#include "display/palette.h"

static void setSlot(SDL_Color *slot, int red, int green, int blue)
{
    slot->r = static_cast<Uint8>(red);
    slot->g = static_cast<Uint8>(green);
    slot->b = static_cast<Uint8>(blue);
}

void fillPalette(SDL_Color palette[256])
{
    for (int k = 0; k < 16; k++) {
        const int up = 16 * k;
        const int ramp = k <= 8 ? 16 * k : 16 * (16 - k);
        // At k = 0 blue is 256 % 256 = 0, so slot 0 is black; k = 1 gives 16, 0, 240.
        setSlot(&palette[k], up, 0, (256 - up) % 256);
        setSlot(&palette[16 + k], 0, up, 0);
        setSlot(&palette[32 + k], 0, 0, up);
        setSlot(&palette[48 + k], up, up, 0);
        setSlot(&palette[64 + k], 0, up, up);
        setSlot(&palette[80 + k], up, 0, up);
        setSlot(&palette[96 + k], up, up, up);
        setSlot(&palette[112 + k], ramp, ramp, ramp);
    }
    for (int slot = 128; slot < 256; slot++)
        palette[slot] = palette[slot - 128];
}

/*
 * Copies classicSlotColour's answer into all 256 SDL entries, leaving their fourth byte unset.
 */
#include "display/palette.h"

#include "colour/classic.h"

void fillPalette(SDL_Color palette[256])
{
    for (int slot = 0; slot < 256; slot++) {
        const Rgb8 c = classicSlotColour(slot);
        palette[slot].r = c.r;
        palette[slot].g = c.g;
        palette[slot].b = c.b;
    }
}

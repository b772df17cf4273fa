// The speed test's palette, the one place it is defined: eight bands of
// sixteen shades in slots 0 - 127, repeated in 128 - 255. The window's
// 8-bit palette and the colouring's "classic" both read it.
#pragma once

#include "colour/colouring.h"

Rgb8 classicSlotColour(int slot);

// The slot of a count: 0 stays 0, 1 .. 255 are their own slots, and
// larger counts go round 1 .. 255 again.
inline unsigned char classicSlot(uint32_t count)
{
    return static_cast<unsigned char>(count == 0 ? 0 : 1 + (count - 1) % 255);
}

/*
 * Works out a classic colour by arithmetic from its slot: the band picks the channels, the place
 * within it their strength.
 */
#include "colour/classic.h"

Rgb8 classicSlotColour(int slot)
{
    const int band = (slot % 128) / 16, k = slot % 16;
    const int up = 16 * k;
    const auto v = [](int x) { return static_cast<uint8_t>(x); };
    switch (band) {
    case 0: return {v(up), 0, v((256 - up) % 256)};
    case 1: return {0, v(up), 0};
    case 2: return {0, 0, v(up)};
    case 3: return {v(up), v(up), 0};
    case 4: return {0, v(up), v(up)};
    case 5: return {v(up), 0, v(up)};
    case 6: return {v(up), v(up), v(up)};
    default: {
        // Rises to 128 at k = 8, then falls to 16 at k = 15.
        const int ramp = k <= 8 ? 16 * k : 16 * (16 - k);
        return {v(ramp), v(ramp), v(ramp)};
    }
    }
}

/*
 * Defines the kernels' constant vectors; the header's extern declarations give these const arrays
 * external linkage.
 */
#include "render/constants.h"

alignas(16) const double ones[2] = {1.0, 1.0};
alignas(16) const double fours[2] = {4.0, 4.0};
alignas(16) const float onesf[4] = {1.0f, 1.0f, 1.0f, 1.0f};
alignas(16) const float foursf[4] = {4.0f, 4.0f, 4.0f, 4.0f};
alignas(16) const uint32_t allbits[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};

// Constant vectors of the escape-time kernels. Each is one 16-byte SSE
// register's worth, 16-byte aligned so the kernels can use aligned loads;
// start-up checks that alignment at run time.
#pragma once

#include <cstdint>

extern const double ones[2];
extern const double fours[2];
extern const float onesf[4];
extern const float foursf[4];
extern const uint32_t allbits[4];

// Digests of a few frames as they must come out, whatever changes in the
// kernels or the model: a change to both at once still shows here. The
// digest is the report's: FNV-1a over the escape counts read as
// little-endian 64-bit words.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// 480 x 360, the viewer's start view (-2.2, -1.1) to (1.0, 1.1).
constexpr uint64_t GOLDEN_START_FLOAT = 0x67716bae8f42e341;
constexpr uint64_t GOLDEN_START_DOUBLE = 0x1e5c263b1b6143f9;
// 480 x 360, the tour's last frame: 1400 steps in and 1399 out about (144, 162).
constexpr uint64_t GOLDEN_TOUR_LAST = 0x5b5d1b3b51f0dd4f;

// Written here again, not taken from mandel-bench, so that the test does
// not trust the code it checks.
inline uint64_t goldenDigest(const std::vector<uint8_t> &pixels)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t k = 0; k + 8 <= pixels.size(); k += 8) {
        uint64_t word = 0;
        for (int b = 7; b >= 0; b--)
            word = word << 8 | pixels[k + b];
        h = (h ^ word) * 0x100000001b3ull;
    }
    return h;
}

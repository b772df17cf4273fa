// Gives the render globals an image of a chosen size backed by vectors, as
// mandel-bench does, with no window.
#pragma once

#include "mandel/globals.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImageStorage {
    std::vector<uint8_t> pixels, original, filtered;

    void resize(int width, int height)
    {
        MAXX = width;
        MAXY = height;
        surface = nullptr;
        pixels.assign(static_cast<std::size_t>(width) * height, 0xff);
        original.assign(pixels.size() / 16, 0xff);
        filtered.assign(pixels.size() / 16, 0xff);
        buffer = pixels.data();
        previewBufferOriginal = original.data();
        previewBufferFiltered = filtered.data();
    }
};

// Gives the render globals an image of a chosen size with no window, as
// mandel-bench does, every byte 0xff to start with.
#pragma once

#include "mandel/globals.h"
#include "shared/headless_image.h"

#include <cstdint>

struct ImageStorage : HeadlessImage {
    void resize(int width, int height) { attach(width, height, 0xff); }
};

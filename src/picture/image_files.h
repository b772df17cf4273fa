// An explore frame as a file: its counts as PGM, or the picture on screen
// as a palette PNG carrying the view in text chunks.
#pragma once

#include "display/png_image.h"

#include <cstdint>
#include <cstdio>

// The largest budget whose counts a PGM holds (16-bit samples).
constexpr uint32_t MOST_PGM_BUDGET = 65536;

// Binary PGM of W x H counts: maxval 255 with one byte a count for
// budgets up to 256, otherwise maxval 65535 with two bytes (the high one
// first). The budget must be at most MOST_PGM_BUDGET.
bool writeCountsPgm(std::FILE *file, const uint32_t *counts, int W, int H, uint32_t budget);

// 8-bit palette PNG of W x H palette slots in the viewer's colours, with
// a tEXt chunk for each (keyword, text) pair, flushed.
bool writeSlotsPng(std::FILE *file, const unsigned char *slots, int W, int H, const PngText &text);

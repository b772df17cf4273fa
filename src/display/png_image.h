// Images as PNG files through libpng: pictures of palette slots as 8-bit
// palette PNGs in the display's colours (the benchmark's --png), and the
// pictures' sRGB triples (saves, stills, movie frames).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// (keyword, text) pairs, one tEXt chunk each.
using PngText = std::vector<std::pair<std::string, std::string>>;

// Encodes W x H slots, row j at j * W, to `file`, or appends them to
// `bytes` when file is null. False if libpng fails.
bool encodePalettePng(std::FILE *file, std::vector<unsigned char> *bytes, const unsigned char *slots, int W, int H,
                      const PngText &text);

// Encodes W x H sRGB triples, row j at 3 j W, to `file`. False if libpng
// fails.
bool encodeRgbPng(std::FILE *file, const unsigned char *rgb, int W, int H, const PngText &text);

// A picture of palette slots as an 8-bit palette PNG in the display's
// colours: the benchmark's --png, the explore viewer's saves and
// mandel-bench --at's stills all come through here.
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

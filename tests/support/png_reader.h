// PNG files the programs under test wrote, read back with libpng.
#pragma once

#include <png.h>

#include <map>
#include <string>
#include <vector>

struct PngImage {
    bool ok = false; // read, and an 8-bit palette or RGB image
    int width = 0, height = 0, colourType = -1;
    std::vector<png_color> palette;
    std::vector<unsigned char> indices; // a palette slot a pixel, row by row (palette images)
    std::vector<unsigned char> rgb;     // red, green, blue a pixel, row by row (both kinds)
    std::map<std::string, std::string> text;
};

// What of the image at path could be read; ok says whether all of it.
PngImage readPng(const std::string &path);

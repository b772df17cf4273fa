// True-colour PNGs of pictures, with the view and the colouring in their
// text chunks so that the line they carry reopens the same picture; and
// reading them back (the tests, and anything that reopens a saved view).
#pragma once

#include "colour/colouring.h"
#include "display/png_image.h"
#include "view/view.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The line that opens the view in a W x H window (picture/save.h) and the
// colouring's options (colouringArguments).
std::string reopenCommand(const ExploreView &view, uint32_t budget, int W, int H, const Colouring &colouring);

// Title, Software, Comment (the command above), mandel-re, mandel-im,
// mandel-width, mandel-iterations, the colouring's keys and
// mandel-samples.
PngText pictureText(const ExploreView &view, uint32_t budget, int W, int H, const Colouring &colouring, int samples);

// Writes W x H sRGB pixels (3 bytes each, row by row) as an 8-bit RGB PNG
// with the text chunks, flushed. False if libpng or the file fails.
bool writeRgbPng(std::FILE *file, const uint8_t *rgb, int W, int H, const PngText &text);

// Reads any PNG as 8-bit RGB with its text chunks. False with one line in
// *problem if the file cannot be read or is no PNG.
bool readRgbPng(const std::string &path, int *W, int *H, std::vector<uint8_t> *rgb, PngText *text,
                std::string *problem);

// Saves the picture as explore mode does (explore/save.h): in `folder`,
// under the first free name of `when`, never over a file. Returns the
// name, or "" with what went wrong in *problem.
std::string savePicture(const std::string &folder, std::time_t when, const ExploreView &view, uint32_t budget,
                        const Colouring &colouring, int samples, const uint8_t *rgb, int W, int H,
                        std::string *problem);

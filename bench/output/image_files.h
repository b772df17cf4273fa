// The last frame as an image file: its raw escape counts, or the picture
// the viewer shows.
#pragma once

#include <cstdio>
#include <vector>

// Binary PGM (P5, maxval 255) of buffer, one byte per escape count.
bool writePgm(std::FILE *file);

// 8-bit palette PNG of buffer with the viewer's colour table.
bool writePng(std::FILE *file);

// The same PNG into memory.
bool encodePng(std::vector<unsigned char> *bytes);

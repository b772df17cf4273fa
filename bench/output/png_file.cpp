// The PNG half of image_files.h: the last frame in the display's colours.
#include "output/image_files.h"

#include "display/png_image.h"
#include "mandel/globals.h"

bool writePng(std::FILE *file)
{
    return encodePalettePng(file, nullptr, buffer, MAXX, MAXY, {});
}

bool encodePng(std::vector<unsigned char> *bytes)
{
    bytes->clear();
    return encodePalettePng(nullptr, bytes, buffer, MAXX, MAXY, {});
}

// The PNG half of image_files.h: libpng, with the palette of the display.
#include "image_files.h"

#include "display/palette.h"
#include "mandel/globals.h"

#include <png.h>

#include <csetjmp>

// Leaves the stream open for the caller to commit; data still in its buffer may fail only at
// fclose.
bool writePng(std::FILE *file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error in the calls below by jumping back here, where setjmp then returns
    // nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    SDL_Color colours[256];
    fillPalette(colours);
    png_color palette[256];
    for (int k = 0; k < 256; k++)
        palette[k] = png_color{colours[k].r, colours[k].g, colours[k].b};

    png_init_io(png, file);
    png_set_IHDR(png, info, MAXX, MAXY, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes it out ahead of the rows.
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    // One byte per pixel, an index into the palette; row 2 starts at byte 2 * MAXX.
    for (int j = 0; j < MAXY; j++)
        png_write_row(png, buffer + static_cast<size_t>(j) * MAXX);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The PNG half of image_files.h: libpng, with the palette of the display.
#include "output/image_files.h"

#include "display/palette.h"
#include "mandel/globals.h"

#include <png.h>

#include <csetjmp>

static void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *bytes = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

static void flushNothing(png_structp) {}

// Writes buffer through libpng to `file`, or to `bytes` when file is null.
static bool encode(std::FILE *file, std::vector<unsigned char> *bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    SDL_Color colours[256];
    fillPalette(colours);
    png_color palette[256];
    for (int k = 0; k < 256; k++)
        palette[k] = png_color{colours[k].r, colours[k].g, colours[k].b};

    if (file)
        png_init_io(png, file);
    else
        png_set_write_fn(png, bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, MAXX, MAXY, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int j = 0; j < MAXY; j++)
        png_write_row(png, buffer + static_cast<size_t>(j) * MAXX);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePng(std::FILE *file)
{
    return encode(file, nullptr);
}

bool encodePng(std::vector<unsigned char> *bytes)
{
    bytes->clear();
    return encode(nullptr, bytes);
}

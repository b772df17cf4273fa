/*
 * Decodes a PNG file with libpng into a PngImage that tests can compare. readPng owns the FILE and
 * closes it once decode returns; decode takes the libpng calls in their required order: info,
 * rows, end. Pixels and ok are set for 8-bit palette and 8-bit RGB images alone, while other kinds
 * come back with their size, colour type, palette and text but ok false.
 */
#include "png_reader.h"

#include <cstdio>

namespace {

// libpng reports errors by longjmp, so nothing here needs cleaning up but
// its own structures.
PngImage decode(std::FILE *file)
{
    PngImage image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngImage();
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // The palette array belongs to libpng and goes with the read struct, so its entries are copied
    // out.
    if (png_get_PLTE(png, info, &colours, &count))
        image.palette.assign(colours, colours + count);
    png_textp chunks = nullptr;
    // This finds the text chunks that stand before the image data. Those after it are not
    // collected, because png_read_end below is given no info struct. A repeated key keeps its last
    // text.
    const int texts = png_get_text(png, info, &chunks, nullptr);
    for (int k = 0; k < texts; k++)
        image.text[chunks[k].key] = std::string(chunks[k].text, chunks[k].text_length);
    if (image.colourType == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
        image.indices.resize(static_cast<size_t>(image.width) * image.height);
        for (int j = 0; j < image.height; j++)
            png_read_row(png, image.indices.data() + static_cast<size_t>(j) * image.width, nullptr);
        png_read_end(png, nullptr);
        image.ok = true;
        for (unsigned char slot : image.indices) {
            // A slot past the end of the palette becomes black: with 2 palette entries, slot 5
            // gives 0, 0, 0.
            const png_color c = slot < image.palette.size() ? image.palette[slot] : png_color{0, 0, 0};
            image.rgb.insert(image.rgb.end(), {c.red, c.green, c.blue});
        }
    } else if (image.colourType == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
        image.rgb.resize(3 * static_cast<size_t>(image.width) * image.height);
        for (int j = 0; j < image.height; j++)
            png_read_row(png, image.rgb.data() + 3 * static_cast<size_t>(j) * image.width, nullptr);
        png_read_end(png, nullptr);
        image.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace

PngImage readPng(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return PngImage();
    PngImage image = decode(file);
    std::fclose(file);
    return image;
}

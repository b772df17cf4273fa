/*
 * Both public encoders go through encodeWithText, which wraps the pairs as libpng text chunks, and
 * then encode, which writes header, colour information, text and rows in that order. A palette
 * pointer selects one-byte slots, a null one RGB triples; a null file sends the output to the byte
 * vector instead. The file is left open for the caller to close.
 */
#include "display/png_image.h"

#include "display/palette.h"

#include <png.h>

#include <csetjmp>

static void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *bytes = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// A null flush callback would make libpng fall back to its own, which takes the io pointer for a
// FILE; here it is a vector.
static void flushNothing(png_structp) {}

// libpng's part, with nothing in its frame that a longjmp could leave
// half made.
static bool encode(std::FILE *file, std::vector<unsigned char> *bytes, const unsigned char *pixels, int W, int H,
                   const png_color *palette, png_text *chunks, int count)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in the calls below jumps back here and ends in false; what was already
    // written stays in the file or vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_write_fn(png, bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, W, H, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette)
        png_set_PLTE(png, info, palette, 256);
    else // the pictures' triples are sRGB
        png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (count > 0)
        png_set_text(png, info, chunks, count);
    png_write_info(png, info);
    // A row is W bytes of slots or 3 W of triples: 640 pixels take 640 or 1920.
    const size_t row = static_cast<size_t>(W) * (palette ? 1 : 3);
    for (int j = 0; j < H; j++)
        png_write_row(png, const_cast<unsigned char *>(pixels) + row * j);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

static bool encodeWithText(std::FILE *file, std::vector<unsigned char> *bytes, const unsigned char *pixels, int W,
                           int H, const png_color *palette, const PngText &text)
{
    // The chunks borrow the characters of text rather than copy them, and this vector is still
    // freed after a libpng error, because the longjmp lands inside encode.
    std::vector<png_text> chunks(text.size());
    for (size_t k = 0; k < text.size(); k++) {
        chunks[k] = png_text();
        chunks[k].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[k].key = const_cast<char *>(text[k].first.c_str());
        chunks[k].text = const_cast<char *>(text[k].second.c_str());
        chunks[k].text_length = text[k].second.size();
    }
    return encode(file, bytes, pixels, W, H, palette, chunks.data(), static_cast<int>(chunks.size()));
}

bool encodePalettePng(std::FILE *file, std::vector<unsigned char> *bytes, const unsigned char *slots, int W, int H,
                      const PngText &text)
{
    SDL_Color colours[256];
    fillPalette(colours);
    png_color palette[256];
    for (int k = 0; k < 256; k++)
        palette[k] = png_color{colours[k].r, colours[k].g, colours[k].b};
    return encodeWithText(file, bytes, slots, W, H, palette, text);
}

bool encodeRgbPng(std::FILE *file, const unsigned char *rgb, int W, int H, const PngText &text)
{
    return encodeWithText(file, nullptr, rgb, W, H, nullptr, text);
}

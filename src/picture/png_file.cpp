/*
 * Saves pictures as RGB PNGs that describe themselves, and reads such files back. On the way out,
 * savePicture builds the text chunks with pictureText and hands saveFile a callback that encodes
 * through writeRgbPng. On the way in, readRgbPng checks the signature and owns the file handle,
 * while decode drives libpng and fills the caller's vectors.
 */
#include "picture/png_file.h"

#include "picture/save.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

std::string reopenCommand(const ExploreView &view, uint32_t budget, int W, int H, const Colouring &colouring)
{
    return reopenCommand(view, budget, W, H) + colouringArguments(colouring);
}

PngText pictureText(const ExploreView &view, uint32_t budget, int W, int H, const Colouring &colouring, int samples)
{
    PngText text = viewText(view, budget, W, H);
    // viewText has already put in a Comment without the colouring; it is replaced in place, so the
    // keyword appears once.
    for (auto &chunk : text)
        if (chunk.first == "Comment")
            chunk.second = reopenCommand(view, budget, W, H, colouring);
    for (auto &chunk : colouringText(colouring))
        text.push_back(chunk);
    text.push_back({"mandel-samples", std::to_string(samples)});
    return text;
}

namespace {

// Where decode puts its results. The vectors are the caller's, reached by pointer; the size is set
// only once the whole file has been read.
struct Reading {
    int width = 0, height = 0;
    std::vector<uint8_t> *rgb;
    PngText *text;
};

bool decode(std::FILE *file, Reading *r)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so each later call can end in this branch. png
    // and info are set before setjmp and not changed until cleanup, so their values still hold
    // after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Together these bring the samples to three bytes a pixel, the size the buffer below assumes:
    // palettes and low-bit greys are expanded, 16-bit samples cut to 8, and alpha dropped without
    // blending.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const png_uint_32 W = png_get_image_width(png, info), H = png_get_image_height(png, info);
    r->rgb->resize(3 * static_cast<size_t>(W) * H);
    for (png_uint_32 j = 0; j < H; j++)
        png_read_row(png, r->rgb->data() + 3 * static_cast<size_t>(j) * W, nullptr);
    // Reading to the end before asking for the text also collects chunks stored after the pixels.
    png_read_end(png, info);
    png_textp chunks = nullptr;
    const int count = png_get_text(png, info, &chunks, nullptr);
    for (int k = 0; k < count; k++)
        r->text->push_back({chunks[k].key, std::string(chunks[k].text, chunks[k].text_length)});
    r->width = static_cast<int>(W);
    r->height = static_cast<int>(H);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool writeRgbPng(std::FILE *file, const uint8_t *rgb, int W, int H, const PngText &text)
{
    // The flush brings out write errors, such as a full disk, that buffering would hide until the
    // close.
    return encodeRgbPng(file, rgb, W, H, text) && std::fflush(file) == 0;
}

bool readRgbPng(const std::string &path, int *W, int *H, std::vector<uint8_t> *rgb, PngText *text,
                std::string *problem)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *problem = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    unsigned char signature[8];
    const bool png = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    // decode expects the stream at its start, signature included.
    std::rewind(file);
    Reading r;
    r.rgb = rgb;
    r.text = text;
    // Emptied because decode appends chunks. After a failure they may hold part of the file, while
    // *W and *H are left untouched.
    rgb->clear();
    text->clear();
    const bool read = png && decode(file, &r);
    std::fclose(file);
    if (!read) {
        *problem = "'" + path + "' is " + (png ? "a damaged PNG" : "not a PNG");
        return false;
    }
    *W = r.width;
    *H = r.height;
    return true;
}

std::string savePicture(const std::string &folder, std::time_t when, const ExploreView &view, uint32_t budget,
                        const Colouring &colouring, int samples, const uint8_t *rgb, int W, int H,
                        std::string *problem)
{
    const PngText text = pictureText(view, budget, W, H, colouring, samples);
    return saveFile(
        folder, when, [&](std::FILE *file) { return writeRgbPng(file, rgb, W, H, text); }, problem);
}

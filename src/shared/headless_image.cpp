/*
 * Lends vectors owned by the object to the render globals, which stay valid only while it lives
 * and is not attached again.
 */
#include "shared/headless_image.h"

#include "mandel/globals.h"

#include <cstddef>

HeadlessImage::~HeadlessImage()
{
    // A later image may have taken the global over; its pointer must survive this one's end.
    if (!pixels.empty() && buffer == pixels.data())
        buffer = nullptr;
    if (!original.empty() && previewBufferOriginal == original.data())
        previewBufferOriginal = nullptr;
    if (!filtered.empty() && previewBufferFiltered == filtered.data())
        previewBufferFiltered = nullptr;
}

void HeadlessImage::attach(int width, int height, unsigned char fill)
{
    attachPreviews(width, height, fill);
    surface = nullptr;
    pixels.assign(static_cast<std::size_t>(width) * height, fill);
    // Read only after assign, which may move the storage.
    buffer = pixels.data();
}

void HeadlessImage::attachPreviews(int width, int height, unsigned char fill)
{
    MAXX = width;
    MAXY = height;
    // Widened before multiplying, so large sizes don't overflow int; 1600 by 800 gives 80000
    // cells.
    const std::size_t cells = static_cast<std::size_t>(width) * height / 16;
    original.assign(cells, fill);
    filtered.assign(cells, fill);
    previewBufferOriginal = original.data();
    previewBufferFiltered = filtered.data();
}

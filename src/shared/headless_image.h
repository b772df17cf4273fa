// An image held in memory for frames drawn without a window: the
// benchmark's frames, the redraw of a report's last frame, the tests. It
// points the render globals at storage of its own and takes them back
// when it goes.
#pragma once

#include <vector>

struct HeadlessImage {
    HeadlessImage() = default;
    HeadlessImage(const HeadlessImage &) = delete;
    HeadlessImage &operator=(const HeadlessImage &) = delete;
    // The globals that still point here are set to null.
    ~HeadlessImage();

    // Sets MAXX and MAXY (a multiple of 16 and of 4), sizes the escape
    // counts and both preview grids with every byte `fill`, and points
    // buffer and the preview buffers at them. There is no surface.
    void attach(int width, int height, unsigned char fill = 0);

    // The same for the preview grids alone, when a window's surface holds
    // the escape counts; buffer and surface are left to the window.
    void attachPreviews(int width, int height, unsigned char fill = 0);

    // The escape counts, MAXY rows of MAXX bytes, and the two preview grids.
    std::vector<unsigned char> pixels, original, filtered;
};

/*
 * Writes a frame's counts as PGM or its palette slots as PNG to a stream the caller opened and
 * must close.
 */
#include "picture/image_files.h"

#include <cassert>
#include <vector>

bool writeCountsPgm(std::FILE *file, const uint32_t *counts, int W, int H, uint32_t budget)
{
    assert(budget <= MOST_PGM_BUDGET);
    // One byte suffices up to a budget of 256 provided counts stay below the budget, so at most
    // 255.
    const bool wide = budget > 256;
    if (std::fprintf(file, "P5\n%d %d\n%d\n", W, H, wide ? 65535 : 255) < 0)
        return false;
    std::vector<unsigned char> row(static_cast<size_t>(W) * (wide ? 2 : 1));
    for (int j = 0; j < H; j++) {
        const uint32_t *c = counts + static_cast<size_t>(j) * W;
        for (int i = 0; i < W; i++) {
            if (wide) {
                // A count of 300 is stored as 1, 44.
                row[2 * i] = static_cast<unsigned char>(c[i] >> 8);
                row[2 * i + 1] = static_cast<unsigned char>(c[i]);
            } else {
                row[i] = static_cast<unsigned char>(c[i]);
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size())
            return false;
    }
    // Rows may still sit in the stream's buffer, so the caller's flush or close must be checked
    // too.
    return true;
}

bool writeSlotsPng(std::FILE *file, const unsigned char *slots, int W, int H, const PngText &text)
{
    if (!encodePalettePng(file, nullptr, slots, W, H, text))
        return false;
    return std::fflush(file) == 0 && !std::ferror(file);
}

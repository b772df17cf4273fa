/*
 * Dumps the global pixel buffer as binary PGM; a failed header or short write returns false.
 */
#include "output/image_files.h"

#include "mandel/globals.h"

#include <cstddef>

bool writePgm(std::FILE *file)
{
    if (std::fprintf(file, "P5\n%d %d\n255\n", MAXX, MAXY) < 0)
        return false;
    const size_t bytes = static_cast<size_t>(MAXX) * MAXY;
    return std::fwrite(buffer, 1, bytes, file) == bytes;
}

// mandel-bench: renders frames headless with the viewer's own frame code
// (preview, culling, the SSE kernels, the OpenMP row loops) into memory of
// its own, and reports the rendering speed.
#include "options.h"
#include "pending_file.h"

#include "mandel/fpu.h"
#include "mandel/frame.h"
#include "mandel/globals.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static bool writePgm(std::FILE *file)
{
    if (std::fprintf(file, "P5\n%d %d\n255\n", MAXX, MAXY) < 0)
        return false;
    const size_t bytes = static_cast<size_t>(MAXX) * MAXY;
    return std::fwrite(buffer, 1, bytes, file) == bytes;
}

int main(int argc, char **argv)
{
    setFlushToZero();

    BenchOptions options;
    const int status = parseBenchOptions(argc, argv, &options);
    if (status >= 0)
        return status;

    PendingFile pgm;
    if (!options.pgmPath.empty() && !openPendingFile(options.pgmPath, &pgm)) {
        std::fprintf(stderr, "mandel-bench: cannot write '%s': %s\n", options.pgmPath.c_str(),
                     std::strerror(errno));
        return EXIT_USAGE;
    }

    MAXX = options.width;
    MAXY = options.height;
    std::vector<unsigned char> image(static_cast<size_t>(MAXX) * MAXY);
    std::vector<unsigned char> original(image.size() / 16), filtered(image.size() / 16);
    buffer = image.data();
    previewBufferOriginal = original.data();
    previewBufferFiltered = filtered.data();

    double xld, yld, xru, yru;
    startView(&xld, &yld, &xru, &yru);
    if (options.haveView) {
        xld = options.xld;
        yld = options.yld;
        xru = options.xru;
        yru = options.yru;
    }
    const int precision = options.precision >= 0 ? options.precision : precisionFor(xld, xru);

    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < options.frames; frame++)
        drawFrame(precision, xld, yld, xru, yru);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double seconds = elapsed.count();
    std::printf("size: %d x %d, %s precision\n", MAXX, MAXY, precision ? "double" : "single");
    std::printf("frames: %d\n", options.frames);
    std::printf("seconds: %.3f\n", seconds);
    std::printf("frames/sec: %.2f\n", seconds > 0 ? options.frames / seconds : 0.0);

    if (pgm.file != nullptr && !commitPendingFile(&pgm, writePgm(pgm.file))) {
        std::fprintf(stderr, "mandel-bench: cannot write '%s': %s\n", options.pgmPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

#include "mandel/startup.h"

#include "display/display.h"
#include "display/message_box.h"
#include "explore/entrance.h"
#include "mandel/captions.h"
#include "mandel/globals.h"
#include "render/constants.h"
#include "render/kernel_choice.h"
#include "shared/version.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool alignedTo16(const void *address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)));
    return text[7] == '0';
}

void checkAlignment(const float *testAlignment)
{
    const void *objects[] = {testAlignment, ones, onesf, fours, foursf, allbits};
    for (const void *object : objects) {
        if (!alignedTo16(object)) {
            messageBox(alignmentFailure, alignmentCaption, MESSAGE_ERROR);
            std::exit(1);
        }
    }
}

void answerHelpOrVersion(int argc, char *argv[])
{
    if (argc < 2)
        return;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printUsage();
        std::exit(0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("mandel %s\n%s", mandelVersion(), versionNotice);
        std::exit(0);
    }
}

// atoi's reading of the text, with values beyond int held at its limits
// instead of wrapping.
static int sizeArgument(const char *text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void chooseImageSize(int argc, char *argv[])
{
    if (argc != 3) {
        MAXX = 480;
        MAXY = 360;
        return;
    }
    MAXX = sizeArgument(argv[1]) / 16 * 16;
    MAXY = sizeArgument(argv[2]) / 16 * 16;
}

void checkImageSize(int argc, char *argv[])
{
    const char *width = argc == 3 ? argv[1] : "480";
    const char *height = argc == 3 ? argv[2] : "360";
    const int most = MOST_WINDOW_SIDE / 16 * 16;
    if (MAXX < 16 || MAXY < 16 || MAXX > most || MAXY > most) {
        std::fprintf(stderr,
                     "mandel: width and height '%s' '%s' give a %d x %d image; each must be from "
                     "16 to %d (both are rounded down to a multiple of 16)\n",
                     width, height, MAXX, MAXY, most);
        std::exit(EXIT_UNUSABLE);
    }
    const long long pixels = static_cast<long long>(MAXX) * MAXY;
    if (pixels > INT32_MAX) {
        std::fprintf(stderr,
                     "mandel: width and height '%s' '%s' give a %d x %d image of %lld pixels; at "
                     "most %d pixels are accepted\n",
                     width, height, MAXX, MAXY, pixels, INT32_MAX);
        std::exit(EXIT_UNUSABLE);
    }
}

void allocatePreviewBuffers()
{
    const int bytes = MAXX * MAXY / 16;
    previewBufferOriginal = static_cast<unsigned char *>(std::malloc(bytes));
    previewBufferFiltered = static_cast<unsigned char *>(std::malloc(bytes));
    if (previewBufferOriginal == nullptr || previewBufferFiltered == nullptr) {
        std::fprintf(stderr, "mandel: out of memory: cannot allocate two preview grids of %d bytes "
                             "for a %d x %d image\n",
                     bytes, MAXX, MAXY);
        std::exit(1);
    }
}

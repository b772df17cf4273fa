/*
 * Checks and prepares what the speed test needs before its first frame. The size functions share
 * MAXX and MAXY and must run in order: chooseImageSize sets them, imageSizeUsable judges them, and
 * allocatePreviewBuffers relies on that verdict. Failures of the last two come back as text for
 * the caller to show, while checkAlignment shows its own box.
 */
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
    // Eight hex digits hold the low 32 bits, so text[7] is the last digit, which is 0 exactly for
    // multiples of 16: ...7f30 passes, ...7f38 fails.
    return text[7] == '0';
}

bool checkAlignment(const float *testAlignment)
{
    const void *objects[] = {testAlignment, ones, onesf, fours, foursf, allbits};
    for (const void *object : objects) {
        if (!alignedTo16(object)) {
            messageBox(alignmentFailure, alignmentCaption, MESSAGE_ERROR);
            return false;
        }
    }
    return true;
}

bool answeredHelpOrVersion(int argc, char *argv[])
{
    // Without this test argv[1] could be null, which strcmp must not get.
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printUsage();
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("mandel %s\n%s", mandelVersion(), versionNotice);
        return true;
    }
    return false;
}

// atoi's reading of the text, with values beyond int held at its limits
// instead of wrapping.
static int sizeArgument(const char *text)
{
    // Text without leading digits reads as 0, which imageSizeUsable later rejects.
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
    // Integer division drops the remainder: 1000 / 16 is 62, giving 992, and 15 gives 0.
    MAXX = sizeArgument(argv[1]) / 16 * 16;
    MAXY = sizeArgument(argv[2]) / 16 * 16;
}

bool imageSizeUsable(int argc, char *argv[], std::string *problem)
{
    // The message quotes the arguments as typed beside the rounded size, so the user can see what
    // rounding did.
    const std::string width = argc == 3 ? argv[1] : "480";
    const std::string height = argc == 3 ? argv[2] : "360";
    const std::string image = "width and height '" + width + "' '" + height + "' give a " + std::to_string(MAXX) +
                              " x " + std::to_string(MAXY) + " image";
    const int most = MOST_WINDOW_SIDE / 16 * 16;
    if (MAXX < 16 || MAXY < 16 || MAXX > most || MAXY > most) {
        *problem = image + "; each must be from 16 to " + std::to_string(most) +
                   " (both are rounded down to a multiple of 16)";
        return false;
    }
    // Widened before multiplying, since two sides of 65520 give 4292870400, beyond a 32-bit int.
    const long long pixels = static_cast<long long>(MAXX) * MAXY;
    if (pixels > INT32_MAX) {
        *problem = image + " of " + std::to_string(pixels) + " pixels; at most " + std::to_string(INT32_MAX) +
                   " pixels are accepted";
        return false;
    }
    return true;
}

bool allocatePreviewBuffers(std::string *problem)
{
    // One byte a cell: 480 x 360 gives 10800, or 120 x 90. The product fits an int only because
    // imageSizeUsable has capped the pixels.
    const int bytes = MAXX * MAXY / 16;
    previewBufferOriginal = static_cast<unsigned char *>(std::malloc(bytes));
    previewBufferFiltered = static_cast<unsigned char *>(std::malloc(bytes));
    if (previewBufferOriginal == nullptr || previewBufferFiltered == nullptr) {
        *problem = "out of memory: cannot allocate two preview grids of " + std::to_string(bytes) + " bytes for a " +
                   std::to_string(MAXX) + " x " + std::to_string(MAXY) + " image";
        return false;
    }
    return true;
}

#include "movie/frame_picture.h"

#include "deep/deep_counts.h"
#include "counts/frame.h"
#include "picture/png_file.h"
#include "picture/save.h"
#include "picture/still.h"

#include <cstdio>
#include <cstdlib>

int takeColouringOption(int argc, char **argv, int *k, MovieColouring *colouring, std::string *problem)
{
    static const char *const withValue[] = {"--palette", "--density", "--offset", "--inside"};
    const std::string option = argv[*k];
    if (option == "--log-density") {
        colouring->arguments.push_back(option);
        return 1;
    }
    for (const char *name : withValue)
        if (option == name) {
            if (*k + 1 >= argc) {
                *problem = option + " needs a value";
                return -1;
            }
            colouring->arguments.push_back(option);
            colouring->arguments.push_back(argv[++*k]);
            return 1;
        }
    return 0;
}

namespace {

// The colouring the arguments give, as explore mode reads them.
bool colouringOf(const MovieColouring &movie, Colouring *colouring, std::string *problem)
{
    *colouring = defaultColouring();
    std::vector<std::string> words = movie.arguments;
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    const int argc = static_cast<int>(argv.size());
    for (int k = 0; k < argc; k++) {
        const int took = parseColouringOption(argc, argv.data(), &k, colouring, problem);
        if (took == 0)
            *problem = "'" + words[static_cast<size_t>(k)] + "' is not a colouring option";
        if (took <= 0)
            return false;
    }
    return true;
}

} // namespace

bool colouringDrawable(const MovieColouring &colouring, std::string *problem)
{
    Colouring c;
    if (!colouringOf(colouring, &c, problem))
        return false;
    if (colouring.samples < 1 || colouring.samples > MOST_SAMPLES) {
        *problem = "--samples " + std::to_string(colouring.samples) + ": from 1 to " + std::to_string(MOST_SAMPLES);
        return false;
    }
    return true;
}

bool drawFramePng(const ExploreView &view, int W, int H, uint32_t budget, const MovieColouring &colouring, int kernel,
                  const PngText &text, std::vector<unsigned char> *png)
{
    png->clear();
    Colouring c;
    std::string problem;
    if (!colouringOf(colouring, &c, &problem))
        return false;
    // A deep frame from the orbit of its own view, as a still of it is
    // drawn: an orbit kept from an earlier frame would serve, but might
    // change a few pixels.
    if (engineFor(view, W, H, budget) == ENGINE_DEEP)
        deepEngine().forgetOrbitUnlessMadeFor(deepViewOf(view, W, H, budget));
    std::vector<uint8_t> rgb;
    if (drawStill(view, W, H, budget, c, colouring.samples, kernel, &rgb) == ENGINE_NONE)
        return false;
    PngText chunks = pictureText(view, budget, W, H, c, colouring.samples);
    chunks.insert(chunks.end(), text.begin(), text.end());
    char *data = nullptr;
    size_t size = 0;
    std::FILE *memory = open_memstream(&data, &size);
    if (memory == nullptr)
        return false;
    const bool written = writeRgbPng(memory, rgb.data(), W, H, chunks);
    std::fclose(memory);
    if (written)
        png->assign(data, data + size);
    std::free(data);
    return written;
}

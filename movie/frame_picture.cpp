/*
 * Turns one planned frame into a PNG in memory and sorts out the colouring options that go with
 * it. drawFramePng goes from the engines' iteration counts to palette slots to the encoded file,
 * and gives up at the first step that reports failure. The colouring it is handed does not reach
 * the pixels, so a plan has to pass colouringDrawable before its frames are drawn.
 */
#include "movie/frame_picture.h"

#include "deep/deep_counts.h"
#include "counts/frame.h"
#include "picture/save.h"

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
            // *k moves only once a value is known to follow, so on -1 it still points at the
            // option itself.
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

bool colouringDrawable(const MovieColouring &colouring, std::string *problem)
{
    if (!colouring.arguments.empty() || colouring.samples != 1) {
        *problem = "frames are drawn in the viewer's palette with one sample a pixel: no colouring options";
        return false;
    }
    return true;
}

bool drawFramePng(const ExploreView &view, int W, int H, uint32_t budget, const MovieColouring &, int kernel,
                  const PngText &text, std::vector<unsigned char> *png)
{
    png->clear();
    std::vector<uint32_t> counts(static_cast<size_t>(W) * H);
    // A deep frame from the orbit of its own view, as a still of it is
    // drawn: an orbit kept from an earlier frame would serve, but might
    // change a few pixels.
    if (engineFor(view, W, H, budget) == ENGINE_DEEP)
        deepEngine().forgetOrbitUnlessMadeFor(deepViewOf(view, W, H, budget));
    if (drawCounts(view, W, H, budget, counts.data(), kernel) == ENGINE_NONE)
        return false;
    std::vector<unsigned char> slots(counts.size());
    countsToSlots(counts.data(), counts.size(), slots.data());
    PngText chunks = viewText(view, budget, W, H);
    chunks.insert(chunks.end(), text.begin(), text.end());
    if (!encodePalettePng(nullptr, png, slots.data(), W, H, chunks)) {
        // Keeps the promise of an empty *png on failure, whatever the encoder had already put
        // there.
        png->clear();
        return false;
    }
    return true;
}

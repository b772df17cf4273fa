// The picture of a view as an 8-bit sRGB image, with one or more samples
// a pixel averaged in linear light.
//
// Sample k of a pixel lies at offset sampleOffset(k) (in pixels) from the
// pixel's point in the grid (explore/view.h): sample 0 at the point
// itself, so one sample is the picture explore mode draws while moving;
// the later ones spread over the pixel's square on a jittered grid, each
// prefix of 4, 16, 64 ... as even as the one before. A pass of samples is
// one whole frame of the view moved by that offset.
#pragma once

#include "colour/colouring.h"
#include "view/view.h"

#include <cstdint>
#include <functional>
#include <vector>

constexpr int MOST_SAMPLES = 1024;

// The offset of sample k in pixels, each coordinate in [-0.5, 0.5).
void sampleOffset(int k, double *dx, double *dy);

// The view moved by (dx, dy) pixels of a W-pixel window, exactly.
ExploreView shiftedView(const ExploreView &view, int W, double dx, double dy);

// One sample a pixel straight to sRGB (3 bytes a pixel): the picture of
// counts and values, as SampleSum would give it for them alone.
void colourPixels(const uint32_t *counts, const double *values, size_t pixels, const ColourMap &colours,
                  uint8_t *rgb);

// The sums of samples in linear light, pass by pass: explore mode's
// refinement and the stills both add to one.
class SampleSum {
public:
    SampleSum(int W, int H);
    int samples() const { return count; }
    // Back to no samples, keeping the memory.
    void clear();
    // Draws sample number samples() and adds it in. Returns the engine
    // (ENGINE_NONE: nothing added).
    int addSample(const ExploreView &view, uint32_t budget, const ColourMap &colours, int kernel);
    // Adds a sample already drawn (counts and values of the shifted view).
    void add(const uint32_t *counts, const double *values, const ColourMap &colours);
    // The mean of the samples so far as sRGB, 3 bytes a pixel, row by row.
    void toRgb(std::vector<uint8_t> *rgb) const;

private:
    int width, height, count = 0;
    std::vector<float> sum; // 3 a pixel
    std::vector<uint32_t> counts; // of the samples addSample draws, once it has
    std::vector<double> values;
};

// The still of a view at W x H with `samples` samples a pixel, as sRGB
// (3 bytes a pixel). progress(done, of) is called after each sample pass.
// Returns the engine (ENGINE_NONE: nothing drawn).
int drawStill(const ExploreView &view, int W, int H, uint32_t budget, const Colouring &colouring, int samples,
              int kernel, std::vector<uint8_t> *rgb, const std::function<void(int, int)> &progress = nullptr);

#include "run/runner.h"

#include "run/progress.h"
#include "run/scalar_frame.h"
#include "run/window.h"

#include "mandel/globals.h"
#include "render/frame.h"
#include "shared/team.h"

#include <chrono>
#include <cstring>
#include <omp.h>

void renderFrame(Renderer renderer, int kernel, const FrameView &v)
{
    if (renderer == RENDER_SCALAR) {
        prepareTeam(); // as drawFrame does, so both renderers meet the load alike
        drawScalarFrame(v.precision, v.xld, v.yld, v.xru, v.yru);
    } else {
        drawFrame(kernel, v.precision, v.xld, v.yld, v.xru, v.yru);
    }
}

// FNV-1a over 64-bit words, the last one padded with zeros: the image is a
// whole number of words, but a preview of W x H / 16 cells need not be.
static uint64_t digest(uint64_t h, const unsigned char *bytes, size_t size)
{
    for (size_t k = 0; k < size; k += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + k, size - k < 8 ? size - k : 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    return h;
}

uint64_t pixelDigest()
{
    return digest(0xcbf29ce484222325ull, buffer, static_cast<size_t>(MAXX) * MAXY);
}

// A pixel digest carried on over the two preview buffers.
static uint64_t withPreviews(uint64_t h)
{
    const size_t pixels = static_cast<size_t>(MAXX) * MAXY;
    h = digest(h, previewBufferOriginal, pixels / 16);
    return digest(h, previewBufferFiltered, pixels / 16);
}

uint64_t frameDigest()
{
    return withPreviews(pixelDigest());
}

bool runWorkload(const Workload &workload, Renderer renderer, int kernel, int threads, Progress *progress,
                 const FrameSinks &records, RunTimes *times)
{
    if (!teamAdapts)
        omp_set_num_threads(threads);
    const size_t n = workload.frames.size();
    times->frameSeconds.assign(n, 0.0);
    times->frameTeams.assign(n, 0);
    times->seconds = 0;
    if (records.work)
        records.work->resize(n);
    if (records.frameDigests)
        records.frameDigests->resize(n);
    if (records.pixelDigests)
        records.pixelDigests->resize(n);

    for (size_t k = 0; k < n; k++) {
        const FrameView &v = workload.frames[k];
        const auto start = std::chrono::steady_clock::now();
        renderFrame(renderer, kernel, v);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        times->frameSeconds[k] = elapsed.count();
        times->seconds += elapsed.count();
        times->frameTeams[k] = frameTeam; // as counted inside the frame

        if (records.work)
            (*records.work)[k] = measureFrameWork(v.precision);
        if (records.frameDigests || records.pixelDigests) {
            // The image is read once even when both digests are wanted.
            const uint64_t pixels = pixelDigest();
            if (records.frameDigests)
                (*records.frameDigests)[k] = withPreviews(pixels);
            if (records.pixelDigests)
                (*records.pixelDigests)[k] = pixels;
        }
        if (progress)
            progress->frameDone(v.phase, static_cast<int>(k + 1), static_cast<int>(n), times->seconds);
        if (windowClosed())
            return false;
    }
    return true;
}

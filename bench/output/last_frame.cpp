/*
 * Rebuilds a report's workload from its recorded settings, renders only the final frame and
 * returns it as a PNG. The result stays empty unless frame count and digest both match the report.
 */
#include "output/last_frame.h"

#include "options.h"
#include "output/image_files.h"
#include "record/report_record.h"
#include "run/runner.h"
#include "run/workload.h"

#include "render/frame.h"
#include "render/kernel_choice.h"
#include "shared/headless_image.h"

#include <climits>

// Larger images are left out of the page rather than drawn for it.
constexpr long long MOST_PIXELS = 1LL << 26;

static BenchOptions optionsOf(const WorkloadRecord &w)
{
    BenchOptions o;
    o.warmup = 0;
    // Any text other than "float" or "double" becomes -1, the automatic choice.
    o.precision = w.precision == "float" ? PRECISION_FLOAT : w.precision == "double" ? PRECISION_DOUBLE : -1;
    if (w.kind == "tour") {
        // haveView stays false here, which is what makes runsTour() true.
        o.frames = w.frames_per_phase;
    } else {
        o.haveView = true;
        o.xld = w.xld;
        o.yld = w.yld;
        o.xru = w.xru;
        o.yru = w.yru;
        o.frames = w.frames;
    }
    return o;
}

std::vector<unsigned char> redrawLastFrame(const ReportRecord &r)
{
    const int width = r.context.width, height = r.context.height;
    // The cast widens the product before it can overflow int; 8192 x 8192 is exactly 1 << 26 and
    // still passes.
    if (width <= 0 || height <= 0 || width % 16 != 0 || height % 4 != 0 ||
        static_cast<long long>(width) * height > MOST_PIXELS || r.frames.empty() || r.workload.frames <= 0)
        return {};
    HeadlessImage image;
    image.attach(width, height);

    const Workload workload = buildWorkload(optionsOf(r.workload));
    std::vector<unsigned char> png;
    // Equal sizes also mean back() has a frame, since r.frames is not empty.
    if (workload.frames.size() == r.frames.size()) {
        renderFrame(RENDER_VECTOR, KERNEL_SSE, workload.frames.back()); // every kernel draws the same frame
        if (frameDigestText(pixelDigest()) == r.frames.back().digest)
            encodePng(&png);
    }
    return png;
}

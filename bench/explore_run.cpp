/*
 * Times one view with each chosen kernel and reports the frames/s. runAtView fills one AtFrame,
 * whose buffers the warm-up and timed frames share, and calls timedRuns per kernel for the rates.
 * After each later kernel its last counts must equal the first kernel's, or the run ends without a
 * report. The figures gather in an AtViewRecord, which the printed table and the report files both
 * draw on. The team must be set up before the first frame, and the load snapshots enclose the
 * whole kernel loop.
 */
#include "explore_run.h"

#include "options.h"
#include "output/outputs.h"
#include "record/at_view_record.h"
#include "record/report_record.h"
#include "record/stats.h"
#include "record_kinds.h"
#include "report/at_view_report.h"
#include "run/deep_check.h"
#include "run/progress.h"
#include "run/system_info.h"
#include "run/team_size.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "picture/image_files.h"
#include "picture/png_file.h"
#include "picture/save.h"
#include "picture/colour_values.h"
#include "picture/still.h"
#include "render/kernel_choice.h"
#include "shared/load.h"
#include "shared/team.h"
#include "view/budget.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

namespace {

// What a frame is drawn with and into. The kernel, size and budget have no defaults and must be
// set before timedFrame. `counts` and `values` hold one entry a pixel and `rgb` three; the last
// two stay empty unless `colours` is set. `colours` is borrowed, so the map must outlive the
// frame.
struct AtFrame {
    int kernel;
    int width, height;
    uint32_t budget;
    std::vector<uint32_t> counts;
    // With --picture: each frame is the picture explore mode shows, its
    // samples coloured and summed, then made sRGB.
    const ColourMap *colours = nullptr;
    int samples = 1;
    std::unique_ptr<SampleSum> sum; // kept from frame to frame, as explore mode keeps it while it refines
    std::vector<double> values;
    std::vector<uint8_t> rgb;
};

// One frame, timed.
double timedFrame(const ExploreView &view, AtFrame *f)
{
    // The steady clock does not jump when the system time is set, so a difference of two readings
    // is a true duration.
    const auto start = std::chrono::steady_clock::now();
    if (f->colours) {
        drawColourValues(view, f->width, f->height, f->budget, f->kernel, f->counts.data(), f->values.data());
        // With one sample the values become pixels directly, and no SampleSum is needed.
        if (f->samples == 1) {
            colourPixels(f->counts.data(), f->values.data(), f->counts.size(), *f->colours, f->rgb.data());
        } else {
            // Made by the first frame that needs it, so that its allocation falls into the warm-up
            // when there is one.
            if (!f->sum)
                f->sum = std::make_unique<SampleSum>(f->width, f->height);
            SampleSum &sum = *f->sum;
            // The sum outlives the frame, so without this the samples of the frame before would be
            // added in again.
            sum.clear();
            sum.add(f->counts.data(), f->values.data(), *f->colours);
            // Starts at 1 because the frame drawn above already counts as the first sample: 4
            // samples are one add and three addSample calls.
            for (int k = 1; k < f->samples; k++)
                sum.addSample(view, f->budget, *f->colours, f->kernel);
            sum.toRgb(&f->rgb);
        }
    } else {
        drawCounts(view, f->width, f->height, f->budget, f->counts.data(), f->kernel);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// The frames/s of each run of `frames` frames; with --check, each deep
// frame is held to the direct render after its time is taken.
std::vector<double> timedRuns(const BenchOptions &o, AtFrame *f, Progress *progress, DeepFrameChecker *checker,
                              DeepCheck *check)
{
    // One rate per run, in order. The seconds start again at 0 for each run, and only the time
    // timedFrame returns goes into them: 60 frames in 1.5 s give 40. A run that measured no time
    // gets 0 instead of a division by zero.
    std::vector<double> rates;
    for (int r = 0; r < o.repeat; r++) {
        progress->startStage(std::string(kernelName(f->kernel)) + ", run " + std::to_string(r + 1) + "/" +
                             std::to_string(o.repeat));
        double seconds = 0;
        for (int k = 0; k < o.frames; k++) {
            seconds += timedFrame(o.at, f);
            // The checker reads f->counts, so it must run before the next frame overwrites them.
            if (o.check && engineFor(o.at, f->width, f->height, f->budget) == ENGINE_DEEP)
                checker->check(deepViewOf(o.at, f->width, f->height, f->budget), f->counts.data(), check);
            progress->frameDone(-1, k + 1, o.frames, seconds);
        }
        rates.push_back(seconds > 0 ? o.frames / seconds : 0.0);
    }
    return rates;
}

void printView(std::FILE *to, const BenchOptions &o, const AtFrame &f, int threads, bool adapts)
{
    std::fprintf(to, "view:       --at %s\n", viewArguments(o.at).c_str());
    std::fprintf(to, "image:      %d x %d, budget %u, %s lanes\n", f.width, f.height, f.budget,
                 engineName(engineFor(o.at, f.width, f.height, f.budget)));
    printCpuQuota(to);
    std::fprintf(to, "threads:    %s%d\n", adapts ? "up to " : "", threads);
    std::fprintf(to, "frames:     %d a run after %d of warm-up, %d %s\n", o.frames, o.warmup, o.repeat,
                 o.repeat == 1 ? "run" : "runs");
    std::fflush(to);
}

// Each kernel's frames/s, the last deep frame's reference orbit and skip
// steps, and the check, from the record the report files are drawn from.
void printFigures(std::FILE *to, const AtViewRecord &record, const DeepCheck &check)
{
    // The figures come from the record, while the check is printed from the DeepCheck itself. The
    // deep line and the check appear only when the record is marked for them.
    std::fprintf(to, "%-10s %12s\n", "kernel", "frames/s");
    for (const AtKernelRecord &k : record.kernels)
        std::fprintf(to, "%-10s %12.3f\n", k.kernel.c_str(), k.frames_per_second);
    if (record.deep)
        std::fprintf(to, "deep:       %s\n", atDeepText(record.deep_frame).c_str());
    if (record.checked)
        printDeepCheck(to, check);
    std::fflush(to);
}

// The picture as explore mode saves it, with its samples, a progress line
// for them when there is more than one.
std::vector<uint8_t> picture(const BenchOptions &o, const AtFrame &f)
{
    Progress progress(progressWanted(o.quiet) && o.samples > 1);
    progress.startStage(std::to_string(o.samples) + " samples a pixel");
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> rgb;
    // Draws the view anew rather than reusing f.rgb, which is empty without --picture. f.kernel is
    // by now the last kernel timed.
    drawStill(o.at, f.width, f.height, f.budget, o.colouring, o.samples, f.kernel, &rgb, [&](int done, int of) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        progress.frameDone(-1, done, of, elapsed.count());
    });
    progress.clear();
    return rgb;
}

// The picture as PNG, in memory, for the page.
std::vector<unsigned char> pngBytes(const std::vector<uint8_t> &rgb, const AtFrame &f, const PngText &text)
{
    char *data = nullptr;
    size_t size = 0;
    // open_memstream grows a buffer of its own and stores its address and size in `data` and
    // `size`.
    std::FILE *memory = open_memstream(&data, &size);
    if (memory == nullptr)
        return {};
    const bool written = writeRgbPng(memory, rgb.data(), f.width, f.height, text);
    // The address and size are settled only once the stream is flushed or closed, so this must
    // come before they are read. The buffer then belongs to the caller and is freed whether or not
    // the writing worked; a failure gives an empty vector.
    std::fclose(memory);
    std::vector<unsigned char> bytes;
    if (written)
        bytes.assign(data, data + size);
    std::free(data);
    return bytes;
}

bool writeFiles(const BenchOptions &o, const AtFrame &f, const AtViewRecord &record, Outputs *outputs)
{
    // The still can cost many samples a pixel, so it is drawn only when a PNG or the HTML page
    // will show it, and once for both.
    const std::vector<uint8_t> rgb = outputs->png.file || outputs->html.file ? picture(o, f) : std::vector<uint8_t>();
    const PngText text = pictureText(o.at, f.budget, f.width, f.height, o.colouring, o.samples);
    bool ok = writeImageFiles(
        outputs, [&](std::FILE *file) { return writeCountsPgm(file, f.counts.data(), f.width, f.height, f.budget); },
        [&](std::FILE *file) { return writeRgbPng(file, rgb.data(), f.width, f.height, text); });
    // `&=` does not short-circuit: the text files are attempted even after an image file has
    // failed, and either failure makes the result false.
    if (outputs->json.file || outputs->markdown.file || outputs->html.file)
        ok &= writeTextOutputs(outputs, recordFileText<AtViewKind>(record), atViewMarkdown(record),
                               outputs->html.file ? atViewHtml(record, pngBytes(rgb, f, text)) : "");
    return ok;
}

// What the report files say beside the figures: the machine and the
// team, the view and its frames.
AtViewRecord atViewRecord(const BenchOptions &o, const AtFrame &f, const SystemInfo &system, int threads)
{
    // Filled before any frame is drawn. The kernels' rates, the load during the runs, the deep
    // frame's figures and the check are added by runAtView afterwards.
    AtViewRecord r;
    r.context = machineContext(system);
    r.context.width = f.width;
    r.context.height = f.height;
    r.context.threads = threads;
    r.context.kernel = kernelName(o.kernels[0]);
    for (int kernel : o.kernels)
        r.context.kernels.push_back(kernelName(kernel));
    // re and im are recorded as text, which keeps digits beyond the 15 to 17 a double holds; the
    // width goes in as a double.
    r.re = o.at.reText;
    r.im = o.at.imText;
    r.view_width = viewWidth(o.at).toDouble();
    r.budget = static_cast<int>(f.budget);
    r.engine = engineName(engineFor(o.at, f.width, f.height, f.budget));
    r.frames = o.frames;
    r.warmup_frames = o.warmup;
    r.repeat = o.repeat;
    r.checked = o.check;
    return r;
}

AtDeepRecord atDeepRecord(const DeepFrameNote &note)
{
    const DeepStats &s = note.stats;
    // At least 1, so that a note without pixels gives zeros instead of a division by zero. The
    // last three figures are means per pixel: 50 rebases over 200 pixels give 0.25. The second is
    // a share of the iterations: 750 skipped of 1000 give 0.75.
    const double pixels = static_cast<double>(std::max<uint64_t>(1, s.pixels));
    return AtDeepRecord{note.referenceSeconds, s.iterations ? static_cast<double>(s.skipped) / s.iterations : 0.0,
                        s.perturbed / pixels, s.rebases / pixels, s.proved / pixels};
}

// The CPUs' times advance in clock ticks of 10 ms: a shorter stretch says
// little about the other work.
constexpr double LEAST_LOAD_SECONDS = 0.1;

} // namespace

int runAtView(const BenchOptions &o, Outputs *outputs, std::FILE *reportTo)
{
    AtFrame f;
    f.width = o.width;
    f.height = o.height;
    // A budget that is not positive in the options means one derived from the width of the view.
    f.budget = o.iterations > 0 ? o.iterations : automaticBudget(viewWidth(o.at));
    // The cast comes before the product, which could overflow an int: 50000 x 50000 is 2.5
    // thousand million.
    f.counts.assign(static_cast<size_t>(f.width) * f.height, 0);
    // Lives to the end of the function, because f.colours points at it during every timed frame.
    const ColourMap colours(o.colouring);
    if (o.picture) {
        f.colours = &colours;
        f.samples = o.samples;
        f.values.assign(f.counts.size(), 0.0);
        f.rgb.assign(3 * f.counts.size(), 0);
    }
    // Tested before anything is drawn, so a budget that the PGM cannot hold is refused without
    // waiting for the runs.
    if (!o.pgmPath.empty() && f.budget > MOST_PGM_BUDGET) {
        std::fprintf(stderr, "mandel-bench: --pgm: the automatic budget of %u is more than a PGM holds; give "
                             "--iterations %u or less\n",
                     f.budget, MOST_PGM_BUDGET);
        abandonOutputs(outputs);
        return 2;
    }
    const int threads = runTeam(o.threads);
    omp_set_num_threads(threads);
    const bool adapts = runTeamAdapts(o.threads);
    if (adapts)
        startTeam();

    const int engine = engineFor(o.at, f.width, f.height, f.budget);
    printView(reportTo, o, f, threads, adapts);

    // The machine is described only for a report file: its reading of the
    // other work takes a quarter of a second.
    const bool reports = outputs->json.file || outputs->markdown.file || outputs->html.file;
    AtViewRecord record = atViewRecord(o, f, reports ? gatherSystemInfo() : SystemInfo(), threads);
    // The stretch measured runs from here to the end of the kernel loop, so it takes in the
    // warm-up and any checks as well as the timed frames.
    const LoadSnapshot before = takeLoadSnapshot();
    Progress progress(progressWanted(o.quiet));
    std::vector<uint32_t> first;
    DeepFrameChecker checker;
    DeepCheck check;
    for (size_t n = 0; n < o.kernels.size(); n++) {
        f.kernel = o.kernels[n];
        progress.startStage(std::string("warm-up, ") + kernelName(f.kernel));
        for (int k = 0; k < o.warmup; k++)
            timedFrame(o.at, &f);
        const std::vector<double> runs = timedRuns(o, &f, &progress, &checker, &check);
        record.kernels.push_back({kernelName(f.kernel), medianOf(runs), runs});
        // The first kernel's last frame is the reference. The comparison is exact: one differing
        // count ends the run with status 1 and abandons the outputs, since rates of kernels that
        // draw different frames do not compare.
        if (n == 0) {
            first = f.counts;
        } else if (f.counts != first) {
            progress.clear();
            std::fprintf(stderr, "mandel-bench: the %s kernel draws another frame than %s\n", kernelName(f.kernel),
                         kernelName(o.kernels[0]));
            abandonOutputs(outputs);
            return 1;
        }
    }
    // The progress line goes before the figures are printed, so that the two do not mix on a
    // terminal.
    progress.clear();
    const LoadReading load = loadBetween(before, takeLoadSnapshot());
    // After a shorter stretch the field keeps the value it had, and the figure is not reported as
    // measured.
    if (load.seconds >= LEAST_LOAD_SECONDS)
        record.context.other_busy_cpus_during_runs = load.otherCpus;
    record.deep = engine == ENGINE_DEEP;
    // Read before writeFiles, which may draw the view again for the still.
    if (record.deep)
        record.deep_frame = atDeepRecord(lastDeepFrame());
    record.check = deepCheckRecord(check);

    printFigures(reportTo, record, check);
    // A failed check keeps its evidence: the files are written all the
    // same, as the deep tour's are, and the run ends with status 1.
    const bool written = writeFiles(o, f, record, outputs);
    if (check.framesBelow > 0) {
        std::fprintf(stderr, "mandel-bench: %d deep frames match the direct render below %.1f %%\n", check.framesBelow,
                     100.0 * deepCheckBound());
        return 1;
    }
    return written ? 0 : 1;
}

// Explore mode in a real X server with real input: the frames against the
// scalar model, the keys, the wheel, dragging, resizing, saving (and the
// benchmark drawing the saved view again), the zoom paced in time, the
// rest while nothing moves, and quitting.
#include "explore_session.h"
#include "harness.h"
#include "png_reader.h"

#include "counts/frame.h"
#include "explore_model.h"
#include "picture/save.h"
#include "render/kernel_choice.h"
#include "view/budget.h"
#include "view/view.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Both sides divide by 8, so the eighth of the window that an arrow key moves is a whole number of
// pixels, 20 across or 15 down.
constexpr int W = 160, H = 120;

int processors()
{
    return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

ExploreView viewOf(const char *re, const char *im, const char *width)
{
    ExploreView v;
    std::string problem;
    EXPECT_TRUE(parseView(re, im, width, &v, &problem)) << problem;
    return v;
}

// A PNG's pixels as the window's are read: 0xRRGGBB.
std::vector<uint32_t> pngPixels(const PngImage &png)
{
    std::vector<uint32_t> pixels(png.rgb.size() / 3);
    for (size_t k = 0; k < pixels.size(); k++)
        pixels[k] = uint32_t(png.rgb[3 * k]) << 16 | uint32_t(png.rgb[3 * k + 1]) << 8 | png.rgb[3 * k + 2];
    return pixels;
}

// The picture the model draws for a view, in the palette's colours: the
// scalar model's for the lanes, but for the few pixels that their frames
// drawn again count afresh (each checked here to be that count); for the
// deep engine (held to the direct render by its own tests) its frame drawn
// here from a reference at the view's centre, as the viewer's first frame
// of a view has it.
std::vector<uint32_t> modelPicture(const ExploreView &v, int w, int h, uint32_t budget)
{
    const int engine = engineFor(v, w, h, budget);
    std::vector<uint32_t> counts(static_cast<size_t>(w) * h);
    drawCounts(v, w, h, budget, counts.data(), KERNEL_SSE);
    if (engine != ENGINE_DEEP) {
        const std::vector<uint32_t> model =
            modelExploreFrame(v.re.get(), v.im.get(), v.width, w, h, budget, engine == ENGINE_DOUBLE);
        size_t afresh = 0;
        for (size_t k = 0; k < counts.size(); k++)
            if (counts[k] != model[k]) {
                double x, y;
                const int i = static_cast<int>(k % w), j = static_cast<int>(k / w);
                EXPECT_EQ(counts[k], doubleDoubleCount(v, w, h, i, j, budget, &x, &y)) << i << ", " << j;
                afresh++;
            }
        EXPECT_LE(afresh, counts.size() / 1000);
    }
    std::vector<uint32_t> colours(counts.size());
    for (size_t k = 0; k < counts.size(); k++)
        colours[k] = paletteColour(paletteSlot(counts[k]));
    return colours;
}

// The number after `label` in the caption.
double captionNumber(const std::string &caption, const std::string &label)
{
    // strtod stops at the first character that is not part of a number, so the label "width "
    // reads 3.2 from "width 3.2, 256 iterations". A missing label gives -1, which no width can be.
    const size_t at = caption.find(label);
    return at == std::string::npos ? -1 : std::strtod(caption.c_str() + at + label.size(), nullptr);
}

// Compares pixel for pixel, with no tolerance. The expected picture is worked out once, before
// polling, and a capture of another size counts as not yet equal.
bool showsModel(Explore *s, const ExploreView &v, uint32_t budget, int w = W, int h = H)
{
    const std::vector<uint32_t> expected = modelPicture(v, w, h, budget);
    return pollUntil(20.0, [&] { return s->picture() == expected; });
}

TEST(Explore, FramesAreTheModelsOnEitherPrecision)
{
    struct Case {
        const char *re, *im, *width, *budget;
    } cases[] = {
        {"-0.75", "0", "3.2", "64"},                                // float lanes
        {"-0.743643887037", "0.131825904205", "1e-9", "256"},       // double lanes
        {"-0.743643887037", "0.131825904205", "1e-9", "2000"},      // the deep engine, for its budget
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Explore s;
        s.start({std::to_string(W), std::to_string(H), "--at", c.re, c.im, c.width, "--iterations", c.budget});
        EXPECT_TRUE(showsModel(&s, viewOf(c.re, c.im, c.width), std::atoi(c.budget))) << s.title();
    }
}

// The picture moved by (dx, dy) pixels: where both show the same points,
// the same colours.
// The picture moved by (dx, dy) pixels: where both show the same points,
// the same colours. Only a view away from both axes shows exactly the same
// points: a moved centre is a new decimal, within 1e-17 of a pixel of the
// exact one, and near 0 that difference is not lost in the rounding.
bool shiftedBy(const std::vector<uint32_t> &before, const std::vector<uint32_t> &after, int dx, int dy)
{
    // Pixel (i, j) afterwards must be pixel (i - dx, j - dy) from before; pixels that came in from
    // outside have no partner and are passed over. With dx = -20, columns 0 to 139 are compared
    // with 20 to 159.
    for (int j = 0; j < H; j++)
        for (int i = 0; i < W; i++)
            if (i - dx >= 0 && i - dx < W && j - dy >= 0 && j - dy < H &&
                after[j * W + i] != before[(j - dy) * W + (i - dx)])
                return false;
    return true;
}

// Away from both axes, with detail everywhere.
// With a budget the double lanes draw, so that a moved view shows the
// same counts at the same points whatever reference the deep engine kept.
const char *const OFF_AXES[] = {"--at", "-0.7", "0.4", "0.5", "--iterations", "256"};

TEST(Explore, KeysChangeTheBudgetTheRateAndTheView)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H)});
    const ExploreView start = startView(W, H);
    ASSERT_TRUE(showsModel(&s, start, 256));
    EXPECT_NE(s.title().find("width 3.2, 256 iterations (auto), zoom x2/s"), std::string::npos) << s.title();

    // Each step starts from the state the one before left: 256 doubles to 512, halves twice to
    // 128, then goes back to automatic. The comma matters, since "256 iterations," does not match
    // "256 iterations (auto),". The rate's steps are uneven: 2 to 4 doubles it, 2 to 1.41 divides
    // it by about the square root of 2.
    const struct {
        unsigned long key;
        const char *caption;
    } steps[] = {
        {XK_plus, "512 iterations,"},  {XK_minus, "256 iterations,"}, {XK_minus, "128 iterations,"},
        {XK_a, "256 iterations (auto)"}, {XK_bracketright, "zoom x4/s"}, {XK_bracketleft, "zoom x2/s"},
        {XK_bracketleft, "zoom x1.41/s"},
    };
    for (const auto &step : steps) {
        s.key(step.key);
        EXPECT_TRUE(s.captionSays(step.caption)) << s.title() << " for " << step.caption;
    }
    EXPECT_TRUE(showsModel(&s, start, 256)) << "the budget is back to automatic";
}

TEST(Explore, ArrowsMoveTheViewAndHomeGoesBack)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H), OFF_AXES[0], OFF_AXES[1], OFF_AXES[2], OFF_AXES[3], OFF_AXES[4],
             OFF_AXES[5]});
    ASSERT_TRUE(s.captionSays("width 0.5,"));
    const ExploreView start = startView(W, H);
    // The arrows move the view by an eighth of the window: the picture
    // moves the other way.
    const struct {
        unsigned long key;
        int dx, dy;
    } arrows[] = {{XK_Right, -W / 8, 0}, {XK_Down, 0, -H / 8}, {XK_Left, W / 8, 0}};
    for (const auto &arrow : arrows) {
        const std::vector<uint32_t> before = s.picture();
        s.key(arrow.key);
        EXPECT_TRUE(pollUntil(20.0, [&] {
            const std::vector<uint32_t> now = s.picture();
            return now != before && shiftedBy(before, now, arrow.dx, arrow.dy);
        })) << arrow.dx << " " << arrow.dy;
    }
    for (unsigned long reset : {XK_Home, XK_r}) {
        s.key(XK_Right);
        EXPECT_TRUE(pollUntil(20.0, [&] { return s.picture() != modelPicture(start, W, H, 256); }));
        s.key(reset);
        EXPECT_TRUE(showsModel(&s, start, 256)) << "back to the start view";
    }
}

TEST(Explore, WheelZoomsOneStepANotchAboutThePointer)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H)});
    ASSERT_TRUE(showsModel(&s, startView(W, H), 256));
    movePointer(s.x.display, s.window, 40, 30);
    setButton(s.x.display, 4, true);
    setButton(s.x.display, 4, false);
    ExploreView in = startView(W, H);
    // One notch of the wheel, which X reports as button 4 for up and 5 for down, divides the width
    // by the square root of 2: 3.2 becomes about 2.263.
    zoomAbout(&in, W, H, 40, 30, std::sqrt(2.0));
    ASSERT_TRUE(s.captionSays("width " + widthText(in.width) + ",")) << s.title();
    EXPECT_TRUE(showsModel(&s, in, automaticBudget(in.width)));
    setButton(s.x.display, 5, true);
    setButton(s.x.display, 5, false);
    // Read as a number with a tolerance, since dividing and then multiplying by a rounded square
    // root of 2 need not give back 3.2 to the last bit.
    EXPECT_TRUE(pollUntil(20.0, [&] { return std::fabs(captionNumber(s.title(), "width ") - 3.2) < 1e-12; }))
        << s.title();
}

TEST(Explore, DraggingMovesThePictureWithThePointer)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H), OFF_AXES[0], OFF_AXES[1], OFF_AXES[2], OFF_AXES[3], OFF_AXES[4],
             OFF_AXES[5]});
    ASSERT_TRUE(s.captionSays("width 0.5,"));
    struct Drag {
        unsigned button;
        bool shift;
        int dx, dy;
    } drags[] = {{2, false, 30, 20}, {1, true, -25, 9}};
    for (const Drag &d : drags) {
        const std::vector<uint32_t> before = s.picture();
        movePointer(s.x.display, s.window, 60, 50);
        if (d.shift)
            setKey(s.x.display, XK_Shift_L, true);
        setButton(s.x.display, d.button, true);
        for (int step = 1; step <= 5; step++)
            movePointer(s.x.display, s.window, 60 + d.dx * step / 5, 50 + d.dy * step / 5);
        setButton(s.x.display, d.button, false);
        if (d.shift)
            setKey(s.x.display, XK_Shift_L, false);
        EXPECT_TRUE(pollUntil(20.0, [&] {
            const std::vector<uint32_t> now = s.picture();
            return now != before && shiftedBy(before, now, d.dx, d.dy);
        })) << "button " << d.button;
        EXPECT_NE(s.title().find("width 0.5,"), std::string::npos) << "a drag does not zoom: " << s.title();
    }
}

TEST(Explore, ResizingKeepsTheCentreAndThePixelSize)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H), "--at", "-0.5", "0.25", "1.6"});
    ASSERT_TRUE(s.captionSays("width 1.6,"));
    // A pixel stays 1.6 / 160 = 0.01 wide, so 320 pixels show a width of 3.2. The extra 40 rows
    // add height without changing the width in the caption.
    resizeWindow(s.x.display, s.window, 2 * W, H + 40);
    ASSERT_TRUE(s.captionSays("width 3.2,")) << s.title();
    EXPECT_TRUE(pollUntil(20.0, [&] {
        return s.picture() == modelPicture(viewOf("-0.5", "0.25", "3.2"), 2 * W, H + 40, automaticBudget(3.2));
    }));
}

// The words of a command line.
std::vector<std::string> words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TEST(Explore, SavesThePictureWithItsViewNeverOverAnotherFile)
{
    const std::string folder = scratchFolder("mandel-explore");
    ASSERT_FALSE(folder.empty());
    // Files with the names of the next few minutes are taken already.
    const std::time_t now = std::time(nullptr);
    constexpr int TAKEN = 300;
    for (int k = 0; k < TAKEN; k++)
        std::ofstream(folder + "/" + saveName(now + k, 1)) << "taken";
    Explore s;
    s.start({std::to_string(W), std::to_string(H), "--at", "-0.7436438870371587", "0.1318259042053", "3e-7",
             "--iterations", "256"},
            {}, folder);
    ASSERT_TRUE(s.captionSays("frames/s"));
    movePointer(s.x.display, s.window, 20, 100); // a zoom step about here, so the centre has many digits
    setButton(s.x.display, 4, true);
    setButton(s.x.display, 4, false);
    ASSERT_TRUE(s.captionSays("width 2.1213203435596"));
    s.key(XK_s);
    ASSERT_TRUE(pollUntil(20.0, [&] { return s.viewer->out().find('\n') != std::string::npos; })) << s.viewer->err();
    const std::string line = s.viewer->out().substr(0, s.viewer->out().find('\n'));
    ASSERT_EQ(line.rfind("saved ", 0), 0u) << line;
    const size_t colon = line.find(": ");
    const std::string name = line.substr(6, colon - 6), command = line.substr(colon + 2);
    EXPECT_NE(name.find("-2.png"), std::string::npos) << name << ": the taken name is left alone";
    for (int k = 0; k < TAKEN; k++) {
        std::ifstream taken(folder + "/" + saveName(now + k, 1));
        std::string text;
        taken >> text;
        EXPECT_EQ(text, "taken");
    }
    PngImage saved = readPng(folder + "/" + name);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, W);
    EXPECT_EQ(saved.text["Comment"], command);
    const std::vector<std::string> args = words(command);
    ASSERT_EQ(args.size(), 10u) << command;
    ASSERT_EQ(args[0] + " " + args[1] + " " + args[2] + " " + args[6] + " " + args[8] + " " + args[9],
              "mandel --explore --at --iterations --palette classic");
    EXPECT_EQ(saved.text["mandel-re"], args[3]);
    EXPECT_EQ(saved.text["mandel-width"], args[5]);

    // The benchmark draws the line's view as the same picture.
    Launch bench;
    bench.program = MANDEL_BENCH_BINARY;
    bench.args = {"--at", args[3], args[4], args[5], "--iterations", args[7], "--size", std::to_string(W),
                  std::to_string(H), "--frames", "1", "--png", folder + "/bench.png", "--quiet", "--palette", "classic"};
    const Finished f = runToEnd(bench, 120.0);
    ASSERT_EQ(f.status, 0) << f.err;
    PngImage again = readPng(folder + "/bench.png");
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.rgb == saved.rgb) << "mandel-bench --at draws another picture than the one saved";
    EXPECT_EQ(again.text["Comment"], command);

    // With the folder gone a save fails, says so, and the viewer goes on.
    std::filesystem::remove_all(folder);
    s.key(XK_s);
    EXPECT_TRUE(pollUntil(20.0, [&] { return s.viewer->err().find("not saved") != std::string::npos; }));
    EXPECT_TRUE(s.viewer->running());
}

// Processor time of a process so far, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in brackets and may itself hold spaces or brackets,
    // so splitting starts behind the last ')'. Skipping 2 characters lands on field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // k is the field's number as proc(5) counts them from 1: 14 is the time spent in user mode and
    // 15 in the kernel, both summed over the process's threads.
    for (int k = 3; k <= 15 && fields >> field; k++) {
        if (k == 14)
            utime = std::atoll(field.c_str());
        if (k == 15)
            stime = std::atoll(field.c_str());
    }
    // Both are in clock ticks: with 100 ticks a second, 3 + 2 ticks are 0.05 s.
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

TEST(Explore, RestsWhileNothingMoves)
{
    Explore s;
    s.start({std::to_string(W), std::to_string(H)}, {"OMP_NUM_THREADS=" + std::to_string(processors())});
    ASSERT_TRUE(showsModel(&s, startView(W, H), 256));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = cpuSeconds(s.viewer->pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double used = cpuSeconds(s.viewer->pid) - before;
    EXPECT_LT(used, 0.05) << "seconds of processor time over 5 idle seconds";
}

// How far a held button zoomed in `seconds`, from the caption's width.
double zoomWhileHeld(const std::vector<std::string> &env, const std::vector<std::string> &args, double seconds,
                     std::string *title)
{
    Explore s;
    std::vector<std::string> all = {std::to_string(W), std::to_string(H)};
    all.insert(all.end(), args.begin(), args.end());
    s.start(all, env);
    if (!showsModel(&s, startView(W, H), 256))
        return 0;
    movePointer(s.x.display, s.window, W / 2, H / 2);
    setButton(s.x.display, 1, true);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    setButton(s.x.display, 1, false);
    std::string last;
    // Settled: the same caption twice, 200 ms apart.
    pollUntil(20.0, [&] {
        const std::string now = s.title();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return now == s.title() && now.find("frames/s") != std::string::npos;
    });
    *title = s.title();
    // The start width over the present one: a caption of 0.8 gives x4. A caption without a width
    // gives -3.2, which fails the caller's lower bound.
    return 3.2 / captionNumber(*title, "width ");
}

TEST(Explore, ZoomIsPacedInTimeWhateverTheFrameRate)
{
    const int all = processors();
    const struct {
        std::vector<std::string> env, args;
    } runs[] = {
        // A budget the double lanes draw, so that the frames stay short
        // beside the pacing measured (past 256 the deep engine draws).
        {{"OMP_NUM_THREADS=1"}, {"--fps", "20", "--iterations", "256"}},
        {{"OMP_NUM_THREADS=" + std::to_string(all)}, {"--fps", "0", "--iterations", "256"}},
    };
    double zoom[2];
    for (int k = 0; k < 2; k++) {
        std::string title;
        zoom[k] = zoomWhileHeld(runs[k].env, runs[k].args, 2.0, &title);
        std::printf("[   NOTE   ] %s: zoom x%.3f after 2 s held; %s\n", runs[k].env[0].c_str(), zoom[k], title.c_str());
        // x2 a second: about x4, within wide bounds for a busy machine.
        EXPECT_GT(zoom[k], 2.8) << title;
        EXPECT_LT(zoom[k], 5.7) << title;
    }
    EXPECT_LT(std::fabs(std::log(zoom[0] / zoom[1])), std::log(1.1)) << zoom[0] << " against " << zoom[1];
}

TEST(Explore, EscapeOrClosingQuitsAndPrintsTheFrameRate)
{
    for (bool close : {false, true}) {
        Explore s;
        s.start({std::to_string(W), std::to_string(H)});
        ASSERT_TRUE(s.captionSays("frames/s"));
        if (close)
            requestClose(s.x.display, s.window);
        else
            s.key(XK_Escape);
        ASSERT_TRUE(s.viewer->waitExit(20.0));
        EXPECT_EQ(s.viewer->status, 0);
        const std::string out = s.viewer->out();
        EXPECT_EQ(out.rfind("Frames/sec: ", 0), 0u) << out;
        // The first newline is the last character, so there is exactly one line. On empty output
        // both sides would be npos and agree; the check before this one catches that.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
}

// The picture as mandel-bench --at draws it with the options given.
std::vector<uint32_t> benchPicture(const std::string &folder, std::vector<std::string> args)
{
    Launch bench;
    bench.program = MANDEL_BENCH_BINARY;
    bench.args = std::move(args);
    const std::vector<std::string> more = {"--size", std::to_string(W), std::to_string(H), "--frames", "1",
                                           "--png", folder + "/bench.png", "--quiet"};
    bench.args.insert(bench.args.end(), more.begin(), more.end());
    const Finished f = runToEnd(bench, 120.0);
    EXPECT_EQ(f.status, 0) << f.err;
    return pngPixels(readPng(folder + "/bench.png"));
}

// At rest the picture refines to 4, then 16 samples a pixel, the one
// mandel-bench draws with --samples 16.
TEST(Explore, PictureRefinesAtRestToTheStillOfItsSamples)
{
    const std::string folder = scratchFolder("mandel-explore");
    ASSERT_FALSE(folder.empty());
    const std::vector<std::string> view = {"--at", "-0.7435669", "0.1314023", "0.004", "--iterations", "1000"};
    std::vector<std::string> sixteen = view, one = view;
    sixteen.insert(sixteen.end(), {"--samples", "16"});
    const std::vector<uint32_t> refined = benchPicture(folder, sixteen);
    const std::vector<uint32_t> single = benchPicture(folder, one);
    ASSERT_FALSE(refined.empty());
    ASSERT_NE(refined, single);

    Explore s;
    s.colouring = {};
    std::vector<std::string> args = {std::to_string(W), std::to_string(H)};
    args.insert(args.end(), view.begin(), view.end());
    s.start(args, {}, folder);
    ASSERT_TRUE(s.captionSays(", 16 samples")) << s.title();
    EXPECT_TRUE(pollUntil(20.0, [&] { return s.picture() == refined; })) << "the refined picture is not the still's";
}

// By the cusp of the cardioid every sample takes thousands of iterations a
// pixel: refining to 1024 samples would take minutes. A key that changes
// the colours drops it at once and shows one sample in the new colours,
// then the refinement starts again; s saves the most refined picture, and
// the line it prints draws it again.
TEST(Explore, AKeyStopsTheRefinementAtOnceAndSSavesTheMostRefinedPicture)
{
    const std::string folder = scratchFolder("mandel-explore");
    ASSERT_FALSE(folder.empty());
    const std::vector<std::string> view = {"--at", "0.25", "0.000001", "2e-7", "--iterations", "20000"};
    std::vector<std::string> one = view;
    one.insert(one.end(), {"--offset", "0.0625"});
    const std::vector<uint32_t> moved = benchPicture(folder, one);

    Explore s;
    s.colouring = {};
    std::vector<std::string> args = {std::to_string(W), std::to_string(H), "--samples", "1024"};
    args.insert(args.end(), view.begin(), view.end());
    s.start(args, {}, folder);
    ASSERT_TRUE(s.captionSays(", 4 samples")) << s.title();
    s.key(XK_o);
    ASSERT_TRUE(s.captionSays("offset 0.0625, 1 sample")) << s.title();
    EXPECT_TRUE(pollUntil(20.0, [&] { return s.picture() == moved; })) << "the one sample in the new colours";
    ASSERT_TRUE(s.captionSays("offset 0.0625, 4 samples")) << "the refinement starts again: " << s.title();

    const std::vector<uint32_t> shown = s.picture();
    s.key(XK_s);
    ASSERT_TRUE(pollUntil(20.0, [&] { return s.viewer->out().find('\n') != std::string::npos; })) << s.viewer->err();
    const std::string line = s.viewer->out().substr(0, s.viewer->out().find('\n'));
    const size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    const PngImage saved = readPng(folder + "/" + line.substr(6, colon - 6));
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.text.count("mandel-samples"), 1u);
    const std::string samples = saved.text.at("mandel-samples");
    EXPECT_GE(std::atoi(samples.c_str()), 4);
    if (s.picture() == shown) { // no pass ended while saving
        EXPECT_EQ(pngPixels(saved), shown) << "the saved picture is not the one shown";
    }
    std::vector<std::string> again = words(line.substr(colon + 2));
    ASSERT_GT(again.size(), 2u);
    again.erase(again.begin(), again.begin() + 2); // mandel --explore
    std::vector<std::string> expected = view;
    expected.insert(expected.end(), {"--offset", "0.0625"});
    EXPECT_EQ(again, expected);
    again.insert(again.end(), {"--samples", samples});
    EXPECT_EQ(benchPicture(folder, again), pngPixels(saved)) << "the line reopens another picture";
}

} // namespace

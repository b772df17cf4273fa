// The real mandel-movie: frames that are mandel-bench --at's stills of the
// same views pixel for pixel, renders killed and resumed, shards and
// ranges, two renders on one folder, the preview, the status, and the
// video read back with ffprobe.
#include "movie_folder.h"
#include "text_lines.h"

#include "counts/frame.h"
#include "movie/frame_file.h"
#include "movie/plan.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

// 20 frames at 160 x 90 from the whole set to 1e-40 wide at i: float,
// double and deep frames, three orbits.
const std::vector<std::string> SMALL_PLAN = {"--to", "0", "1", "1e-40", "--seconds", "2", "--fps", "10",
                                             "--size", "160", "90"};

void plan(const std::string &folder, std::vector<std::string> options = SMALL_PLAN)
{
    options.insert(options.begin(), {"plan", folder});
    const Finished f = runMovie(options);
    ASSERT_EQ(f.status, 0) << f.err;
}

void render(const std::string &folder, std::vector<std::string> options = {})
{
    options.insert(options.begin(), {"render", folder, "--quiet"});
    const Finished f = runMovie(options);
    ASSERT_EQ(f.status, 0) << f.err;
}

MoviePlan readBack(const std::string &folder)
{
    MoviePlan p;
    std::string problem;
    EXPECT_TRUE(readPlan(folder, &p, &problem)) << problem;
    return p;
}

// A second folder with the same plan, for a render to compare with.
void copyPlan(const std::string &from, const std::string &to)
{
    std::filesystem::create_directories(to);
    std::filesystem::copy_file(planPath(from), planPath(to));
}

TEST(MovieRender, FramesAreTheStillsOfMandelBenchAtPixelForPixel)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir);
    render(dir);
    const MoviePlan p = readBack(dir);
    std::set<int> engines;
    for (int number : {1, 6, 9, 12, 16, 20}) {
        const PlannedFrame &f = p.frames[number - 1];
        SCOPED_TRACE("frame " + std::to_string(number) + ", --at " + viewArguments(f.view));
        engines.insert(f.engine);
        const std::string still = t / ("still-" + std::to_string(number) + ".png");
        const Finished b = runBench({"--at", f.view.reText, f.view.imText, widthText(viewWidth(f.view)),
                                     "--iterations", std::to_string(f.budget), "--size", "160", "90", "--frames", "1",
                                     "--png", still});
        ASSERT_EQ(b.status, 0) << b.err;
        const RgbPicture expected = readRgb(still), got = readRgb(framePath(dir, number));
        ASSERT_EQ(expected.width, 160);
        ASSERT_EQ(got.width, 160);
        ASSERT_EQ(got.height, 90);
        EXPECT_TRUE(got.rgb == expected.rgb);
    }
    // The float lanes draw no budget above 64, so a movie's frames have
    // the double lanes (the start view's 256) and the deep engine.
    EXPECT_EQ(engines, (std::set<int>{ENGINE_DOUBLE, ENGINE_DEEP}));
}

// A target below the range of a double, about the point i: the last
// frames, deep and deeper than a double's range, are the stills too.
TEST(MovieRender, FramesBelowTheRangeOfADoubleAreTheStillsToo)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir, {"--to", "0", "1", "1e-330", "--iterations", "20000", "--seconds", "1", "--fps", "10", "--size", "64",
               "36"});
    const MoviePlan p = readBack(dir);
    // The last frame a double holds the width of, and the target.
    int inDouble = 0;
    while (inDouble + 1 < 10 && p.frames[inDouble + 1].view.widthScale == 0)
        inDouble++;
    ASSERT_LT(inDouble, 9);
    for (int number : {inDouble + 1, 10}) {
        const PlannedFrame &f = p.frames[number - 1];
        SCOPED_TRACE("frame " + std::to_string(number) + ", --at " + viewArguments(f.view));
        EXPECT_EQ(f.engine, ENGINE_DEEP);
        render(dir, {"--frames", std::to_string(number) + "-" + std::to_string(number)});
        const std::string still = t / ("still-" + std::to_string(number) + ".png");
        const Finished b = runBench({"--at", f.view.reText, f.view.imText, widthText(viewWidth(f.view)),
                                     "--iterations", std::to_string(f.budget), "--size", "64", "36", "--frames", "1",
                                     "--png", still});
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_TRUE(readRgb(framePath(dir, number)).rgb == readRgb(still).rgb);
    }
}

// A picture saved with its view and colouring (as explore mode and
// mandel-bench --at save them) as the target: the film ends on that very
// picture, in its colours.
TEST(MovieRender, PlanToASavedPictureEndsOnIt)
{
    TempFolder t;
    const std::string still = t / "saved.png";
    const Finished b = runBench({"--at", "-0.743643887037151", "0.131825904205330", "1e-7", "--iterations", "3000",
                                 "--size", "96", "54", "--frames", "1", "--palette", "fire", "--density", "64", "--png", still});
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string dir = t / "movie";
    plan(dir, {"--to", still, "--seconds", "1", "--fps", "10", "--size", "96", "54"});
    const MoviePlan p = readBack(dir);
    EXPECT_EQ(p.frames.back().view.reText, "-0.743643887037151");
    EXPECT_EQ(p.frames.back().view.width, 1e-7);
    EXPECT_EQ(p.frames.back().budget, 3000u);
    render(dir, {"--frames", "10-10"});
    EXPECT_TRUE(readRgb(framePath(dir, 10)).rgb == readRgb(still).rgb);
}

TEST(MovieRender, ShardsAndRangesDrawTheirFramesAndTogetherAllOnceAlike)
{
    TempFolder t;
    plan(t / "whole");
    render(t / "whole");
    const auto whole = frameFiles(t / "whole");
    ASSERT_EQ(whole.size(), 20u);

    std::map<std::string, int> drawn;
    for (int k = 1; k <= 3; k++) {
        const std::string dir = t / ("shard" + std::to_string(k));
        copyPlan(t / "whole", dir);
        render(dir, {"--shard", std::to_string(k) + "/3"});
        for (const auto &[name, bytes] : frameFiles(dir)) {
            drawn[name]++;
            EXPECT_EQ(bytes, whole.at(name)) << name;
        }
    }
    EXPECT_EQ(drawn.size(), whole.size());
    for (const auto &[name, times] : drawn)
        EXPECT_EQ(times, 1) << name;

    copyPlan(t / "whole", t / "range");
    render(t / "range", {"--frames", "3-5"});
    std::set<std::string> names;
    for (const auto &[name, bytes] : frameFiles(t / "range"))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"frame-000003.png", "frame-000004.png", "frame-000005.png"}));
}

// A render is killed while it draws; every frame under its final name is
// whole, status saw it running, and the next render draws the rest, frames
// byte for byte those of a render never stopped.
TEST(MovieRender, ResumesAfterKillMinusNine)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir, {"--to", "0", "1", "1e-60", "--seconds", "4", "--fps", "10", "--size", "240", "136"});
    Launch launch;
    launch.program = MANDEL_MOVIE_PATH;
    launch.args = {"render", dir, "--threads", "1"};
    Child child(launch);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(pollUntil(60, [&] { return frameFiles(dir).size() >= 3 || !child.running(); }));
    ASSERT_TRUE(child.running()) << "the render ended before it could be killed";
    const Finished status = runMovie({"status", dir});
    child.kill();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("render:   "), std::string::npos) << status.out;
    EXPECT_NE(status.out.find(" left at "), std::string::npos) << status.out;

    const MoviePlan p = readBack(dir);
    const auto before = frameFiles(dir);
    ASSERT_LT(before.size(), 40u);
    for (const auto &[name, bytes] : before) {
        std::string why;
        const int number = std::stoi(name.substr(6, 6));
        EXPECT_EQ(checkFrameFile(dir + "/" + name, number, p.digest, 240, 136, true, &why), FrameState::OURS)
            << name << ": " << why;
    }
    const Finished again = runMovie({"render", dir, "--quiet"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find(std::to_string(before.size()) + " there already"), std::string::npos) << again.out;
    // The killed render's temporary is gone, and so is its note.
    for (const auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string()[0] == '.', false) << e.path();

    copyPlan(dir, t / "clean");
    render(t / "clean");
    EXPECT_TRUE(frameFiles(dir) == frameFiles(t / "clean"));
}

// SIGTERM, as a scheduler sends at a time limit: the frame in flight is
// finished, the render stops with one line, and leaves no temporary or note.
TEST(MovieRender, StopsAfterTheFrameInFlightOnSigterm)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir, {"--to", "0", "1", "1e-60", "--seconds", "4", "--fps", "10", "--size", "240", "136"});
    Launch launch;
    launch.program = MANDEL_MOVIE_PATH;
    launch.args = {"render", dir, "--threads", "1", "--quiet"};
    Child child(launch);
    ASSERT_TRUE(pollUntil(60, [&] { return frameFiles(dir).size() >= 2 || !child.running(); }));
    ASSERT_TRUE(child.running()) << "the render ended before the signal";
    child.signal(SIGTERM);
    ASSERT_TRUE(child.wait(60));
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(lines(child.err()).size(), 1u) << child.err();
    EXPECT_NE(child.err().find("render again"), std::string::npos) << child.err();
    const MoviePlan p = readBack(dir);
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name[0], '.') << name;
        if (name.rfind("frame-", 0) == 0) {
            std::string why;
            EXPECT_EQ(checkFrameFile(e.path(), std::stoi(name.substr(6, 6)), p.digest, 240, 136, true, &why),
                      FrameState::OURS)
                << name << ": " << why;
        }
    }
}

TEST(MovieRender, TwoRendersOnOneFolderAtOnceLeaveTheSameFrames)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir);
    Launch launch;
    launch.program = MANDEL_MOVIE_PATH;
    launch.args = {"render", dir, "--quiet", "--threads", "2"};
    Child first(launch), second(launch);
    ASSERT_TRUE(first.wait(120) && second.wait(120));
    EXPECT_EQ(first.status, 0) << first.err();
    EXPECT_EQ(second.status, 0) << second.err();
    copyPlan(dir, t / "clean");
    render(t / "clean");
    EXPECT_TRUE(frameFiles(dir) == frameFiles(t / "clean"));
}

TEST(MovieRender, PreviewDrawsEveryKthFrameSmallAside)
{
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir);
    render(dir, {"--preview", "8"});
    EXPECT_TRUE(frameFiles(dir).empty());
    std::set<std::string> names;
    for (const auto &[name, bytes] : frameFiles(dir + "/preview"))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"frame-000001.png", "frame-000009.png", "frame-000017.png",
                                            "frame-000020.png"}));
    const RgbPicture small = readRgb(dir + "/preview/frame-000009.png");
    EXPECT_EQ(small.width, 40);
    EXPECT_EQ(small.height, 22);
}

// ffprobe's view of a video: "codec width height frames".
std::string probe(const std::string &video)
{
    Launch launch;
    launch.program = "/usr/bin/ffprobe";
    launch.args = {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", video};
    const Finished f = runToEnd(launch, 60);
    return f.out;
}

TEST(MovieEncode, VideoHasEveryFrameAtTheSizeReadBackWithFfprobe)
{
    if (access("/usr/bin/ffprobe", X_OK) != 0)
        GTEST_SKIP() << "ffprobe is missing: install Debian's package ffmpeg";
    TempFolder t;
    const std::string dir = t / "movie";
    plan(dir);
    render(dir);
    for (const auto &[options, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, "film.mp4"}, {{"--lossless"}, "lossless.mkv"}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"encode", dir, t / name, "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        const Finished f = runMovie(args);
        ASSERT_EQ(f.status, 0) << f.err;
        EXPECT_NE(f.out.find("20 frames, 160 x 90"), std::string::npos) << f.out;
        EXPECT_EQ(probe(t / name), "h264,160,90,20\n");
    }
    // An output that exists is kept unless --force is given.
    const std::string kept = fileBytes(t / "film.mp4");
    const Finished refused = runMovie({"encode", dir, t / "film.mp4", "--quiet", "--quality", "40"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(fileBytes(t / "film.mp4"), kept);
    const Finished forced = runMovie({"encode", dir, t / "film.mp4", "--quiet", "--quality", "40", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(fileBytes(t / "film.mp4"), kept);
}

} // namespace

// mandel-movie's refusals: bad command lines, targets the engines cannot
// draw, outputs that exist, a plan or frame tampered with, ffmpeg missing
// and a full disk. Each is one line on standard error and a non-zero
// status, and leaves what was there as it was.
#include "movie_folder.h"
#include "text_lines.h"

#include "movie/frame_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const std::vector<std::string> SMALL = {"--to", "0", "1", "1e-20", "--seconds", "1", "--fps", "10",
                                        "--size", "64", "36"};

std::vector<std::string> planArgs(const std::string &folder, std::vector<std::string> more = SMALL)
{
    more.insert(more.begin(), {"plan", folder});
    return more;
}

void expectOneLine(const Finished &f, int status, const std::string &says)
{
    EXPECT_EQ(f.status, status) << f.err;
    EXPECT_EQ(lines(f.err).size(), 1u) << f.err;
    EXPECT_NE(f.err.find(says), std::string::npos) << f.err;
}

TEST(MovieFaults, BadCommandLinesAreRefusedBeforeAnythingIsWritten)
{
    TempFolder t;
    const std::string dir = t / "movie";
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{}, "a command is needed"},
        {{"film"}, "not a command"},
        {{"plan", dir}, "--to"},
        {{"plan", dir, "--to", "0", "1"}, "--to"},
        {{"plan", dir, "--to", "0", "1", "0"}, "--to"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--size", "65", "36"}, "even"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--fps", "0"}, "--fps"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--seconds", "nan"}, "--seconds"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--samples", "0"}, "--samples"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--iterations", "0"}, "--iterations"},
        {{"plan", dir, "--to", "0", "1", "1e-20000"}, "deeper than"},
        {{"plan", dir, "--to", "0", "1", "1e-30", "--iterations", "20000000"}, "budget"},
        {{"plan", dir, "--to", t / "none.png"}, "none.png"},
        {{"plan", dir, "--to", "0", "1", "1e-3", "--wobble"}, "--wobble"},
        {{"render", dir, "--shard", "0/3"}, "--shard"},
        {{"render", dir, "--shard", "4/3"}, "--shard"},
        {{"render", dir, "--shard", "1/3", "--frames", "1-2"}, "one of them"},
        {{"render", dir, "--frames", "5-2"}, "--frames"},
        {{"render", dir, "--kernel", "mmx"}, "--kernel"},
        {{"encode", dir}, "encode"},
        {{"status"}, "status"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " ... " + c.args.back());
        expectOneLine(runMovie(c.args), 2, c.says);
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
}

TEST(MovieFaults, ExistingPlanAndTamperedPlanOrFramesAreRefusedByName)
{
    TempFolder t;
    const std::string dir = t / "movie";
    ASSERT_EQ(runMovie(planArgs(dir)).status, 0);
    ASSERT_EQ(runMovie({"render", dir, "--quiet"}).status, 0);
    const std::string plan = fileBytes(dir + "/plan.json");
    const auto frames = frameFiles(dir);

    // Another plan over it: refused, both kept.
    expectOneLine(runMovie(planArgs(dir, {"--to", "0", "1", "1e-9", "--size", "64", "36"})), 1, "--force");
    EXPECT_EQ(fileBytes(dir + "/plan.json"), plan);
    EXPECT_TRUE(frameFiles(dir) == frames);

    // A frame of another plan in its place: render and encode name it.
    TempFolder other;
    ASSERT_EQ(runMovie(planArgs(other / "m", {"--to", "0", "1", "1e-9", "--seconds", "1", "--fps", "10", "--size",
                                              "64", "36"}))
                  .status,
              0);
    ASSERT_EQ(runMovie({"render", other / "m", "--quiet", "--frames", "4-4"}).status, 0);
    std::filesystem::copy_file(framePath(other / "m", 4), framePath(dir, 4),
                               std::filesystem::copy_options::overwrite_existing);
    expectOneLine(runMovie({"render", dir, "--quiet"}), 1, "frame-000004.png");
    expectOneLine(runMovie({"encode", dir, t / "a.mp4", "--quiet"}), 1, "frame-000004.png");

    // A frame whose pixels were changed: its checksum tells, at encode.
    std::string damaged = frames.at("frame-000004.png");
    damaged[damaged.size() - 30] ^= 0x20;
    std::ofstream(framePath(dir, 4), std::ios::binary) << damaged;
    expectOneLine(runMovie({"encode", dir, t / "a.mp4", "--quiet"}), 1, "frame-000004.png");
    EXPECT_FALSE(std::filesystem::exists(t / "a.mp4"));

    // A frame missing: encode says how many, render draws it again.
    std::filesystem::remove(framePath(dir, 4));
    expectOneLine(runMovie({"encode", dir, t / "a.mp4", "--quiet"}), 1, "1 of 10 frames are not drawn");
    ASSERT_EQ(runMovie({"render", dir, "--quiet"}).status, 0);
    EXPECT_TRUE(frameFiles(dir) == frames);

    // The plan edited: every command names it.
    std::string edited = plan;
    edited.replace(edited.find("\"iterations\": "), 14, "\"iterations\": 1");
    std::ofstream(dir + "/plan.json") << edited;
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"render", dir}, {"status", dir}, {"encode", dir, t / "a.mp4"}})
        expectOneLine(runMovie(args), 1, dir + "/plan.json");
    EXPECT_TRUE(frameFiles(dir) == frames);
}

TEST(MovieFaults, EncodeWithoutFfmpegSaysWhichPackage)
{
    TempFolder t;
    const std::string dir = t / "movie";
    ASSERT_EQ(runMovie(planArgs(dir)).status, 0);
    ASSERT_EQ(runMovie({"render", dir, "--quiet"}).status, 0);
    expectOneLine(runMovie({"encode", dir, t / "a.mp4"}, {"PATH=" + t.path()}), 1, "package ffmpeg");
    EXPECT_FALSE(std::filesystem::exists(t / "a.mp4"));
}

// A disk that fills while frames are written: one line, no frame cut
// short under its final name, and once there is room the same render goes
// on to the end. Needs root for the small file system it mounts.
TEST(MovieFaults, FullDiskStopsCleanlyAndTheRenderResumes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    TempFolder t;
    const std::string disk = t / "disk";
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=48k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string dir = disk + "/movie";
    ASSERT_EQ(runMovie(planArgs(dir, {"--to", "0", "1", "1e-20", "--seconds", "2", "--fps", "10", "--size", "160",
                                      "90"}))
                  .status,
              0);
    const Finished full = runMovie({"render", dir, "--quiet"});
    expectOneLine(full, 1, "No space left on device");
    const auto drawn = frameFiles(dir);
    ASSERT_LT(drawn.size(), 20u);
    ASSERT_EQ(runMovie({"status", dir}).status, 0);
    for (const auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".frame-", 0), 0u) << "a temporary left: " << e.path();

    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0) << std::strerror(errno);
    const Finished resumed = runMovie({"render", dir, "--quiet"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const auto all = frameFiles(dir);
    EXPECT_EQ(all.size(), 20u);
    for (const auto &[name, bytes] : drawn)
        EXPECT_EQ(all.at(name), bytes) << name;
}

} // namespace

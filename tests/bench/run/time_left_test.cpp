// The progress line's time left, for a job planned by hand and frames
// reported with made-up times: the stages to come count, each by its cost,
// at the pace of the first kernel's runs once one has run.
#include "run/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// What `write` puts on standard error.
std::string captured(const std::function<void()> &write)
{
    std::fflush(stderr);
    std::FILE *capture = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    write();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(capture);
    char text[256] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, capture);
    std::fclose(capture);
    return std::string(text, size);
}

// The time left the progress line shows for one frame ("1:05").
std::string lineFor(Progress *progress, int done, int total, double seconds)
{
    const std::string line = captured([&] { progress->frameDone(-1, done, total, seconds); });
    const size_t end = line.find(" left");
    if (end == std::string::npos)
        return line;
    const size_t start = line.rfind(' ', end - 1) + 1;
    return line.substr(start, end - start);
}

TEST(ProgressTimeLeft, CountsTheWholeJob)
{
    Progress progress(true);
    progress.startStage("warm-up");
    EXPECT_EQ(lineFor(&progress, 10, 20, 1.0), "0:01") << "without a plan, the stage alone";

    // Two runs of the first kernel, then a team of a quarter the threads.
    progress.planJob({{100, 1.0}, {100, 1.0}, {100, 4.0}});
    const struct {
        bool newStage;
        int done;
        double seconds;
        const char *left;
    } frames[] = {
        {true, 50, 5.0, "0:55"},   // 5 s of this run, 10 of the next, 40 of the small team's
        {false, 100, 10.0, "0:50"},
        {true, 50, 2.5, "0:43"},   // 2.5 s of this faster run, 40 at the first run's pace
        {false, 100, 5.0, "0:20"}, // the last run of the first kernel sets the pace
        {true, 10, 5.0, "0:45"},   // the small team at its own pace
        {false, 100, 50.0, "0:00"},
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << f.done << " at " << f.seconds << " s");
        if (f.newStage)
            progress.startStage("run");
        EXPECT_EQ(lineFor(&progress, f.done, 100, f.seconds), f.left);
    }
    EXPECT_EQ(captured([&] { progress.clear(); }), "\r\033[K");
}

TEST(ProgressTimeLeft, RoughTimes)
{
    EXPECT_EQ(aboutText(0.2), "about 1 second");
    EXPECT_EQ(aboutText(40), "about 40 seconds");
    EXPECT_EQ(aboutText(200), "about 3 minutes");
    EXPECT_DOUBLE_EQ(jobSeconds({{100, 1.0}, {50, 4.0}}, 0.01), 3.0);
}

} // namespace

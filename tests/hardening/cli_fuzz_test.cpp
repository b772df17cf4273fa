// Random command lines for the programs: numbers at the edges of int,
// huge and tiny floats, nan and inf, empty and very long strings, unknown
// and half-given options. Each run must end with one of the documented
// statuses and never by a signal. Runs that are still going after a while
// had valid arguments (a viewer on the dummy video driver never quits by
// itself); they are stopped and count as fine.
#include "launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// In a scratch folder of its own, on SDL's dummy video driver with two
// OpenMP threads, for at most the given seconds.
Finished runIsolated(const std::string &program, const std::vector<std::string> &args, double seconds)
{
    static std::string folder;
    if (folder.empty())
        folder = scratchFolder("mandel-fuzz");
    Launch launch;
    launch.program = program;
    launch.args = args;
    launch.folder = folder;
    launch.env = {"SDL_VIDEODRIVER=dummy", "OMP_NUM_THREADS=2", "DISPLAY"};
    return runToEnd(launch, seconds);
}

const std::vector<std::string> &valuePool()
{
    static const std::vector<std::string> pool = {
        "0", "1", "-1", "4", "15", "16", "17", "-20", "32", "48", "64", "100", "401", "480", "600",
        "800x", "100000", "2147483647", "-2147483648", "2147483648", "99999999999999999999",
        "1e308", "-1e308", "1e-320", "4.9e-324", "1.7976931348623157e308", "nan", "-nan", "inf",
        "-inf", "NaN", "", " ", "0x10", " 12", "12abc", "-0", "0.5", "-2.2", "1.1", "3", "1",
        std::string(5000, '7'), std::string(4096, 'x'), "auto", "float", "double", "-", "--",
        "f.pgm", "out/none/x.png", "/", "a.json",
    };
    return pool;
}

const std::vector<std::string> &benchFlags()
{
    static const std::vector<std::string> flags = {
        "--size", "--view", "--precision", "--frames", "--pgm", "--png", "--json", "--help",
        "--tour", "--repeat", "--threads", "--scaling", "--scalar", "--window", "--quiet",
        "--warmup", "--bogus", "-x", "--size=16", "--frames=0", "--markdown", "--html", "--wide", "compare",
    };
    return flags;
}

std::string describe(const std::vector<std::string> &args)
{
    std::ostringstream out;
    for (const std::string &a : args)
        out << " '" << (a.size() > 40 ? a.substr(0, 40) + "...(" + std::to_string(a.size()) + ")" : a) << "'";
    return out.str();
}

template <typename T>
const T &pick(std::mt19937 &rng, const std::vector<T> &v)
{
    return v[rng() % v.size()];
}

std::vector<std::string> randomBenchArgs(std::mt19937 &rng)
{
    std::vector<std::string> args;
    const int words = 1 + rng() % 7;
    for (int w = 0; w < words; w++)
        args.push_back(rng() % 3 == 0 ? pick(rng, valuePool()) : pick(rng, benchFlags()));
    return args;
}

void fuzz(const char *program, const std::set<int> &statuses, int cases, unsigned start,
          std::vector<std::string> (*generate)(std::mt19937 &))
{
    std::mt19937 rng(start);
    for (int n = 0; n < cases; n++) {
        const std::vector<std::string> args = generate(rng);
        const Finished r = runIsolated(program, args, 1.5);
        SCOPED_TRACE(testing::Message() << "case " << n << " of generator start " << start << ":" << describe(args));
        ASSERT_FALSE(r.signaled) << "ended by signal " << r.signal;
        if (!r.timedOut) {
            EXPECT_TRUE(statuses.count(r.status)) << "undocumented exit status " << r.status;
        }
    }
}

TEST(CommandLineFuzz, BenchEndsWithADocumentedStatus)
{
    fuzz(MANDEL_BENCH_PATH, {0, 1, 2}, 250, 7, randomBenchArgs);
}

#ifdef MANDEL_MOVIE_PATH
// A command, a folder (often the one an earlier case planned), then
// options and values.
std::vector<std::string> randomMovieArgs(std::mt19937 &rng)
{
    static const std::vector<std::string> commands = {"plan", "render", "encode", "status", "--help", "film", ""};
    static const std::vector<std::string> flags = {
        "--to", "--seconds", "--fps", "--size", "--iterations", "--ease", "--samples", "--force", "--shard",
        "--frames", "--preview", "--kernel", "--threads", "--quiet", "--quality", "--lossless", "--palette",
        "--density", "1/2", "3-1", "0", "1", "1e-20", "movie", "movie/plan.json", "v.mp4",
    };
    std::vector<std::string> args = {pick(rng, commands)};
    if (rng() % 4 != 0)
        args.push_back(rng() % 2 ? "movie" : pick(rng, valuePool()));
    const int words = rng() % 8;
    for (int w = 0; w < words; w++)
        args.push_back(rng() % 3 == 0 ? pick(rng, valuePool()) : pick(rng, flags));
    return args;
}

TEST(CommandLineFuzz, MovieEndsWithADocumentedStatus)
{
    fuzz(MANDEL_MOVIE_PATH, {0, 1, 2}, 200, 13, randomMovieArgs);
}
#endif

#ifdef MANDEL_VIEWER_PATH
std::vector<std::string> randomViewerArgs(std::mt19937 &rng)
{
    // Only a width and height together are read; any other count starts
    // the default window, so those are tried now and then, not often.
    std::vector<std::string> args;
    const int words = rng() % 8 == 0 ? rng() % 4 : 2;
    for (int w = 0; w < words; w++)
        args.push_back(pick(rng, valuePool()));
    return args;
}

TEST(CommandLineFuzz, ViewerEndsWithADocumentedStatus)
{
    fuzz(MANDEL_VIEWER_PATH, {0, 1, 2}, 120, 11, randomViewerArgs);
}
#endif

} // namespace

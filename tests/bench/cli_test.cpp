// The real mandel-bench on its command line: every bad argument is one line
// on standard error, status 2 and no file; a one-frame run writes exactly
// the frame the scalar model draws, whatever the number of threads.
#include "kernel_names.h"
#include "run_bench.h"
#include "scalar_model.h"
#include "views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One row of the table below. The words in args go to the program as they stand, one argument
// each, so a value with spaces or an empty string needs no quoting.
struct BadCall {
    const char *what;
    std::vector<std::string> args;
    // Matched as a plain substring of standard error, so a row can hold just the part of the
    // message that matters to it.
    const char *mentions; // the line must name the problem
};

// Several rows sit just past a limit. 100 is 6 x 16 + 4, and 362 is 90 x 4 + 2. 65536 x 65536
// passes both of those rules, but its product is 2^32, which 32 bits would turn into 0. 2147483648
// is one more than an int holds, while 2147483647 fits and so has to meet the option's own limit.
// From -1e308 to 1e308 is 2e308, beyond the largest double. A leading minus does not make an
// option: -4 is read as a number and refused for its value, whereas -h leaves --view short of an
// edge.
const BadCall BAD_CALLS[] = {
    {"unknown option", {"--bogus"}, "--bogus"},
    {"option glued to its value", {"--frames=3"}, "--frames=3"},
    {"missing value", {"--frames"}, "--frames"},
    {"missing second size", {"--size", "480"}, "--size"},
    {"missing view edges", {"--view", "0", "0", "1"}, "--view"},
    {"text for a number", {"--frames", "ten"}, "ten"},
    {"number with trailing text", {"--repeat", "3x"}, "3x"},
    {"text for a size", {"--size", "abc", "360"}, "abc"},
    {"text for an edge", {"--view", "-2", "-1", "one", "1"}, "one"},
    {"infinite edge", {"--view", "-2", "-1", "inf", "1"}, "inf"},
    {"width not a multiple of 16", {"--size", "100", "360"}, "100"},
    {"height not a multiple of 4", {"--size", "480", "362"}, "362"},
    {"zero width", {"--size", "0", "360"}, "0"},
    {"negative height", {"--size", "480", "-4"}, "-4"},
    {"image too large", {"--size", "65536", "65536"}, "65536 x 65536 is 4294967296 pixels"},
    {"window too wide for X", {"--window", "--size", "65536", "16"}, "65535"},
    {"no frames", {"--frames", "0"}, "--frames"},
    {"no runs", {"--repeat", "0"}, "--repeat"},
    {"no threads", {"--threads", "0"}, "--threads"},
    {"negative busy threads", {"--busy", "-1"}, "--busy"},
    {"too many busy threads", {"--busy", "1025"}, "1025"},
    {"negative warm-up", {"--warmup", "-1"}, "--warmup"},
    // Limits, so that a run can neither exhaust memory nor start more
    // threads than the runtime can.
    {"frames beyond int", {"--frames", "2147483648"}, "too large"},
    {"too many frames", {"--frames", "2147483647"}, "--frames"},
    {"too many warm-up frames", {"--warmup", "2147483647"}, "--warmup"},
    {"too many runs", {"--repeat", "2147483647"}, "--repeat"},
    {"too many timed frames together", {"--frames", "1000000", "--repeat", "3"}, "--repeat 3"},
    {"too many timed frames on every kernel", {"--frames", "400000", "--repeat", "2", "--kernel", "all"}, "kernels time"},
    {"too many threads", {"--threads", "100000"}, "--threads"},
    // An option where a value should be names the option that lacks it.
    {"file name is an option", {"--json", "--quiet"}, "--json"},
    {"file name is the end of options", {"--pgm", "--"}, "--pgm"},
    {"height is an option", {"--size", "960", "--quiet"}, "--size"},
    {"edge is a short option", {"--view", "0", "0", "1", "-h"}, "--view"},
    {"precision is an option", {"--precision", "--json", "x"}, "--precision"},
    {"empty view", {"--view", "0", "0", "0", "0"}, "empty"},
    {"inverted view", {"--view", "1", "1", "0", "0"}, "inverted"},
    {"view narrower than a normal double", {"--view", "1e-310", "1e-310", "2e-310", "2e-310"},
     "1e-310 wide and 1e-310 high; each must be at least the smallest normal double, 2.2250738585072014e-308"},
    {"view lower than a normal double", {"--view", "-2", "0", "1", "1e-309"}, "3 wide and 1e-309 high"},
    {"view wider than doubles hold", {"--view", "-1e308", "0", "1e308", "1"}, "--view"},
    {"unknown precision", {"--precision", "single"}, "single"},
    {"unknown kernel", {"--kernel", "avx512"}, "'avx512' is not a kernel; kernels available here: " BASE_KERNEL ", " MULTI_KERNEL},
    {"kernel without a name", {"--kernel"}, "--kernel needs a value"},
    {"tour with a view", {"--tour", "--view", "-2", "-1", "1", "1"}, "--tour"},
    {"one file for two outputs", {"--pgm", "x", "--png", "x"}, "x"},
    {"empty file name", {"--json", ""}, "--json"},
    {"one file for JSON and HTML", {"--json", "r", "--html", "r"}, "'r'"},
    {"HTML without a file", {"--html"}, "--html"},
    {"Markdown in a missing folder", {"--frames", "1", "--markdown", "no/such/r.md"}, "no/such/r.md"},
    {"HTML in a missing folder", {"--frames", "1", "--html", "no/such/r.html"}, "no/such/r.html"},
    {"PGM in a missing folder", {"--frames", "1", "--pgm", "no/such/f.pgm"}, "no/such/f.pgm"},
    {"PGM path is a folder", {"--frames", "1", "--pgm", "."}, "'.'"},
    {"PNG in a missing folder", {"--frames", "1", "--png", "no/such/f.png"}, "no/such/f.png"},
    {"JSON in a missing folder", {"--frames", "1", "--json", "no/such/r.json"}, "no/such/r.json"},
    // Explore views.
    {"view with two values", {"--at", "1", "2"}, "--at needs three values"},
    {"centre not a number", {"--at", "one", "0", "1"}, "'one' is not a decimal number"},
    {"centre not finite", {"--at", "0", "nan", "1"}, "'nan'"},
    {"zero width", {"--at", "0", "0", "0"}, "must be above 0"},
    {"negative width", {"--at", "0", "0", "-1"}, "must be above 0"},
    {"infinite width", {"--at", "0", "0", "inf"}, "'inf' is not a finite number"},
    {"width below what is drawn", {"--at", "-0.75", "0.1", "1e-10100"}, "deeper than"},
    {"no iterations", {"--at", "0", "0", "1", "--iterations", "0"}, "--iterations"},
    {"too many iterations", {"--at", "0", "0", "1", "--iterations", "100000001"}, "too large"},
    {"iterations without a view", {"--iterations", "1000"}, "--iterations goes with --at"},
    {"view of either kind", {"--at", "0", "0", "1", "--view", "0", "0", "1", "1"}, "--at and --view"},
    {"view and a run it has not", {"--at", "0", "0", "1", "--scalar"}, "--at and --scalar"},
    {"counts beyond 16-bit PGM", {"--at", "0", "0", "1", "--iterations", "65537", "--pgm", "f.pgm"}, "65536"},
    // Colouring and samples.
    {"unknown palette", {"--at", "0", "0", "1", "--palette", "sunrise"}, "unknown palette 'sunrise' (the palettes are azure"},
    {"missing palette file", {"--at", "0", "0", "1", "--palette", "no/such.txt"}, "palette file 'no/such.txt': No such file"},
    {"palette without a name", {"--at", "0", "0", "1", "--palette"}, "--palette needs a value"},
    {"density of 0", {"--at", "0", "0", "1", "--density", "0"}, "--density '0'"},
    {"density not a number", {"--at", "0", "0", "1", "--density", "nan"}, "--density 'nan'"},
    {"offset not a number", {"--at", "0", "0", "1", "--offset", "inf"}, "--offset 'inf'"},
    {"inside colour not #RRGGBB", {"--at", "0", "0", "1", "--inside", "black"}, "--inside 'black'"},
    {"no samples", {"--at", "0", "0", "1", "--samples", "0"}, "--samples"},
    {"too many samples", {"--at", "0", "0", "1", "--samples", "1025"}, "at most 1024"},
    {"a palette without a view", {"--palette", "fire"}, "go with --at"},
    {"samples without a view", {"--samples", "4"}, "go with --at"},
    {"good output, then a bad one",
     {"--frames", "1", "--pgm", "good.pgm", "--json", "no/such/r.json"},
     "no/such/r.json"},
};

// Runs each row in the real program and checks the status, both output streams and the folder, so
// a bad call has to be refused before anything is printed to standard output or left on disk.
TEST(BenchCommandLine, BadArgumentsGiveOneLineStatusTwoAndNoFiles)
{
    for (const BadCall &c : BAD_CALLS) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so that a file left by one call cannot be blamed on another.
        // Relative names such as good.pgm would turn up here.
        const std::string folder = makeScratchFolder();
        const BenchRun run = runBench(folder, c.args, 2);
        EXPECT_EQ(run.status, 2);
        // Counting newlines checks both that the message is a single line and that it ends with
        // one; a message without its newline would count 0.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "the run must not start";
        // The last row is the strictest here: good.pgm could be written, yet it must not remain
        // once the JSON path fails. Indexing entry 0 is sound because gtest evaluates the streamed
        // text only when the expectation fails, that is, when the folder has an entry.
        EXPECT_TRUE(folderEntries(folder).empty()) << "left behind: " << folderEntries(folder)[0];
    }
}

// OpenMP settings the runtime rejects (it would warn, take its default and
// leave the team fixed), or that ask for more threads than can start.
struct ThreadSetting {
    const char *what;
    // args are appended to a short run's own options; env holds NAME=value settings for the
    // program's environment.
    std::vector<std::string> args, env;
    const char *mentions; // nullptr: the run goes ahead
};

// 4294967298 is 2^32 + 2, so a 32-bit count would silently become 2; the message must quote the
// digits as they were given. Two rows set --threads against a bad OMP_NUM_THREADS: a well-formed
// count that is too large gives way to the option, but text such as abc is refused even then. The
// last row shows that spaces, capitals and a comma-separated list are accepted forms.
const ThreadSetting THREAD_SETTINGS[] = {
    {"too many threads", {}, {"OMP_NUM_THREADS=100000"}, "OMP_NUM_THREADS '100000' asks for more threads"},
    {"too many to hold in 32 bits, shown as given", {}, {"OMP_NUM_THREADS=99999999999"}, "'99999999999'"},
    {"too many, which the runtime would wrap to 2", {}, {"OMP_NUM_THREADS=4294967298"}, "'4294967298'"},
    {"no threads", {}, {"OMP_NUM_THREADS=0"}, "OMP_NUM_THREADS '0' is not a number of threads"},
    {"a negative count", {}, {"OMP_NUM_THREADS=-1"}, "'-1'"},
    {"text for a count", {}, {"OMP_NUM_THREADS=abc"}, "'abc'"},
    {"text for OMP_DYNAMIC", {}, {"OMP_DYNAMIC=garbage"}, "OMP_DYNAMIC 'garbage' is neither true nor false"},
    {"--threads does not mend the form of OMP_NUM_THREADS", {"--threads", "2"}, {"OMP_NUM_THREADS=abc"}, "'abc'"},
    {"--threads above OMP_THREAD_LIMIT", {"--threads", "4"}, {"OMP_THREAD_LIMIT=2"},
     "--threads 4: OMP_THREAD_LIMIT lets at most 2 threads run"},
    {"--threads replaces a count too large", {"--threads", "2"}, {"OMP_NUM_THREADS=100000"}, nullptr},
    {"a list of counts for nested levels", {}, {"OMP_NUM_THREADS= 2 , 1", "OMP_DYNAMIC= FALSE "}, nullptr},
};

// Covers refusals and accepted settings in one loop; a null mentions selects the second kind.
TEST(BenchCommandLine, ThreadSettingsOfTheEnvironmentThatCannotBeUsedAreRefused)
{
    for (const ThreadSetting &c : THREAD_SETTINGS) {
        SCOPED_TRACE(c.what);
        // Rows that are accepted draw for real, so the run is as short as it can be: one frame of
        // 64 x 48, which keeps to the multiples of 16 and 4, timed once with no warm-up.
        std::vector<std::string> args = {"--size", "64", "48", "--frames", "1", "--warmup", "0", "--repeat", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BenchRun run = runBench(makeScratchFolder(), args, 0, c.env);
        // This branch has to come first and leave the loop body, since searching for a null
        // pointer further down would be undefined behaviour.
        if (c.mentions == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "") << "the runtime has nothing to say either";
            continue;
        }
        EXPECT_EQ(run.status, 2);
        // With a start position of 0, rfind can match only at the very beginning, so 0 means that
        // the text starts with the prefix. A warning printed ahead of the program's message would
        // fail here.
        EXPECT_EQ(run.err.rfind("mandel-bench: ", 0), 0u) << "the runtime's own warning is not let through: " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Looks for each name as a substring of the help on standard output. A new option is checked only
// once it is added to this list.
TEST(BenchCommandLine, HelpListsEveryOption)
{
    const BenchRun run = runBench(makeScratchFolder(), {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char *option : {"--size", "--view", "--tour", "--precision", "--frames", "--warmup", "--repeat",
                               "--threads", "--scaling", "--busy", "--scalar", "--window", "--json", "--pgm",
                               "--png", "--markdown", "--html", "--wide", "--quiet", "--version", "compare",
                               "--kernel", "--at", "--iterations"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST(BenchCommandLine, VersionNamesTheProgramAndRunsNothing)
{
    const std::string folder = makeScratchFolder();
    // The --png after --version would normally create a file. The empty folder checked at the end
    // shows that --version wins and no output is left behind.
    const BenchRun run = runBench(folder, {"--version", "--png", "never.png"});
    EXPECT_EQ(run.status, 0);
    // The version macro must be a string literal, because it is joined to the text before it at
    // compile time. Only the start of the output is compared, so more may follow on the line.
    EXPECT_EQ(run.out.rfind("mandel-bench " MANDEL_PROJECT_VERSION, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("MIT License"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(folderEntries(folder).empty());
}

// Builds the exact bytes expected in the file: the header, then the model's pixels at one byte
// each. A 64 x 16 frame gives 13 header bytes and 1024 pixels. Copying by iterators keeps pixels
// of value 0, which would end a C string.
std::string pgmOf(const ModelFrame &f)
{
    return "P5\n" + std::to_string(f.width) + " " + std::to_string(f.height) + "\n255\n" +
           std::string(f.pixels.begin(), f.pixels.end());
}

// Draws each view once with the model, then has the program draw it in three ways and compares the
// files byte for byte.
TEST(BenchCommandLine, OneFramePgmIsTheModelFrameWithOneAndManyThreadsOnEitherKernel)
{
    for (const TestView &v : VIEWS) {
        SCOPED_TRACE(v.name);
        const ModelFrame model = modelFrame(v.width, v.height, v.precision, v.left(), v.bottom(), v.right(), v.top());
        const std::string expected = pgmOf(model);
        const struct {
            const char *kernel;
            // Neighbouring runs differ in one thing: the second adds threads to the first, and the
            // third changes the kernel of the second. Which of them fails therefore hints at the
            // cause.
            int threads;
        } runs[] = {{BASE_KERNEL, 1}, {BASE_KERNEL, 8}, {"auto", 8}};
        for (const auto &r : runs) {
            SCOPED_TRACE(testing::Message() << r.kernel << " kernel, " << r.threads << " threads");
            const int threads = r.threads;
            const std::string folder = makeScratchFolder();
            // The edges go in the order left, bottom, right, top, the same order in which the
            // model took them above. The program gets them as text and has to parse them itself.
            std::vector<std::string> args = {"--size", std::to_string(v.width), std::to_string(v.height), "--view",
                                             v.xld, v.yld, v.xru, v.yru, "--frames", "1", "--pgm", "f.pgm",
                                             "--kernel", r.kernel};
            // Without v.given the option is left out, and the program must arrive by itself at the
            // precision the model used, or the pixels are compared against the wrong frame.
            if (v.given) {
                args.push_back("--precision");
                args.push_back(v.precision == 1 ? "double" : "float");
            }
            const BenchRun run = runBench(folder, args, threads);
            // A failed ASSERT leaves the whole test, so the remaining views are not tried; without
            // a good run there may be no file to read.
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string pgm = readFile(folder + "/f.pgm");
            ASSERT_EQ(pgm.size(), expected.size());
            // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both
            // binary frames on a failure.
            EXPECT_TRUE(pgm == expected) << "the PGM differs from the model frame";
            // The requested file must be the only entry, so a leftover temporary fails the test
            // too.
            EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"f.pgm"});
        }
    }
}

} // namespace

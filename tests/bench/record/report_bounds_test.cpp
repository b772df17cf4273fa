// What compare does with files built to exhaust it: nesting deep enough to
// overflow a stack, a FIFO that never stops sending white space, a report
// too large for the memory the process may have. Each is refused on one
// short line, never with a crash or a hang.
#include "launcher.h"
#include "run_bench.h"
#include "short_tour.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using nlohmann::json;

namespace {

std::string nested(int depth)
{
    return std::string(depth, '[') + "0" + std::string(depth, ']');
}

// One line naming the problem, and nothing written.
void expectOneShortLine(const BenchRun &run, int status, const std::string &mentions)
{
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 300);
    EXPECT_LT(run.err.size(), 200u) << run.err.substr(0, 300);
    EXPECT_NE(run.err.find(mentions), std::string::npos) << run.err.substr(0, 300);
    EXPECT_EQ(run.out, "");
}

TEST(BenchReportBounds, DeepNestingIsRefusedNamingTheField)
{
    const std::string folder = makeScratchFolder();
    ASSERT_EQ(runBench(folder, {"--size", "64", "48", "--frames", "2", "--repeat", "1", "--json", "v.json"}).status, 0);
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    ASSERT_TRUE(writeFile(folder + "/d.json", d.json.dump()));

    // The nested value replaces a field of a real report.
    auto withNested = [&](const std::string &report, const std::string &field, int depth) {
        std::string text = readFile(folder + "/" + report);
        const size_t at = text.find("\"" + field + "\":");
        const size_t end = text.find_first_of(",}", at);
        return text.substr(0, at) + "\"" + field + "\": " + nested(depth) + text.substr(end);
    };
    const struct {
        const char *name, *first;
        std::string text;
        const char *mentions;
    } cases[] = {
        {"whole.json", "v.json", nested(100000), "\"[0][0][0][0][0][0]...\" is nested more than"},
        {"cpu.json", "v.json", withNested("v.json", "cpu", 100000), "\"context.cpu[0][0][0][0]...\""},
        {"tens.json", "v.json", withNested("v.json", "version", 30000), "\"context.version[0]"},
        {"tour.json", "d.json", withNested("d.json", "kernel", 100000), "levels deep"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(folder + "/" + c.name, c.text));
        expectOneShortLine(runBench(folder, {"compare", c.first, c.name}), 2, c.mentions);
    }
}

TEST(BenchReportBounds, AFifoOfEndlessWhiteSpaceIsRefused)
{
    const std::string folder = makeScratchFolder();
    ASSERT_EQ(runBench(folder, {"--size", "64", "48", "--frames", "2", "--repeat", "1", "--json", "v.json"}).status, 0);
    const std::string fifo = folder + "/f.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    // Sends spaces until the reader closes its end (or gives up after a
    // minute, so that a reader that never opens it does not hang the test).
    std::thread sender([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, 0);
        const std::string spaces(1 << 16, ' ');
        while (write(fd, spaces.data(), spaces.size()) > 0 && std::chrono::steady_clock::now() < deadline) {
        }
        close(fd);
    });
    const BenchRun run = runBench(folder, {"compare", "v.json", "f.json"});
    sender.join();
    expectOneShortLine(run, 2, "white space");
}

TEST(BenchReportBounds, AReportTooLargeForTheMemoryLeftIsRefusedAsOutOfMemory)
{
#ifdef MANDEL_SANITIZE
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    if (underEmulator())
        GTEST_SKIP() << "qemu does not hold the program it runs to the limit on its address space";
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/d.json", d.json.dump()));
    // Some 30 MB: a hundred thousand stops.
    json big = d.json;
    json stops = json::array();
    while (stops.size() < 104000)
        for (const json &stop : d.json["deep_tour"]["stops"])
            stops.push_back(stop);
    big["deep_tour"]["stops"] = stops;
    ASSERT_TRUE(writeFile(folder + "/big.json", big.dump(2)));

    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = {"compare", "d.json", "big.json"};
    launch.folder = folder;
    launch.addressSpace = 150LL << 20;
    const Finished f = runToEnd(launch, 120.0);
    EXPECT_FALSE(f.signaled) << "ended by signal " << f.signal;
    EXPECT_EQ(f.status, 1) << f.err;
    EXPECT_EQ(f.err.rfind("mandel-bench compare: out of memory reading 'big.json'", 0), 0u) << f.err;
    EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;

    // With the memory it needs the same file is read, and refused for what
    // it holds.
    const BenchRun unlimited = runBench(folder, {"compare", "d.json", "big.json"});
    EXPECT_EQ(unlimited.status, 2) << unlimited.err;
    EXPECT_NE(unlimited.err.find("stops"), std::string::npos) << unlimited.err;
}

} // namespace

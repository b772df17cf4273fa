// mandel-bench's output files against what stands at their paths: devices
// (copies made with mknod), FIFOs, symlinks, hard links, files with
// permissions of their own, folders the user may not write, standard
// output, two names for one file; and every way a run can end early. What
// is not a regular file is written through, never replaced; a regular
// file keeps its permissions and links; no temporary is ever left behind.
#include "launcher.h"
#include "run_bench.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const std::vector<std::string> SHORT_RUN = {"--size", "64", "16", "--frames", "1", "--warmup", "0", "--repeat", "1",
                                            "--quiet"};

std::vector<std::string> shortRunWith(std::vector<std::string> more)
{
    std::vector<std::string> args = SHORT_RUN;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Two threads: tiny frames on a busy machine are slow with a team as large
// as the machine.
BenchRun runShort(const std::string &folder, const std::vector<std::string> &more)
{
    return runBench(folder, shortRunWith(more), 2);
}

void writeFile(const std::string &path, const std::string &text, mode_t mode)
{
    ::writeFile(path, text);
    chmod(path.c_str(), mode);
}

// "" when the text is a whole report, else what is wrong with it.
std::string reportProblem(const std::string &text)
{
    try {
        const nlohmann::json report = nlohmann::json::parse(text);
        return report.is_object() && report.value("schema", "") == "mandel-bench/1" ? "" : "not a report";
    } catch (const nlohmann::json::exception &e) {
        return e.what();
    }
}

struct stat statOf(const std::string &path)
{
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}

// The entries of a folder that look like a claimed output's temporary.
std::vector<std::string> temporaries(const std::string &folder)
{
    std::vector<std::string> found;
    for (const std::string &name : folderEntries(folder)) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.size() - dot == 7)
            found.push_back(name);
    }
    return found;
}

// The temporaries a running program holds open in a folder: named ones
// (NAME.XXXXXX) and unnamed ones, which /proc shows as "#N (deleted)".
size_t openTemporaries(const Child &child, const std::string &folder)
{
    const std::string fds = "/proc/" + std::to_string(child.pid) + "/fd";
    DIR *dir = opendir(fds.c_str());
    if (dir == nullptr)
        return 0;
    size_t found = 0;
    while (const dirent *entry = readdir(dir)) {
        char link[PATH_MAX];
        const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0)
            continue;
        const std::string to(link, static_cast<size_t>(n)), prefix = folder + "/";
        if (to.rfind(prefix, 0) != 0 || to.find('/', prefix.size()) != std::string::npos)
            continue;
        const std::string name = to.substr(prefix.size());
        const size_t dot = name.rfind('.');
        const bool named = dot != std::string::npos && name.size() - dot == 7;
        const bool unnamed = name[0] == '#' && name.size() > 10 && name.compare(name.size() - 10, 10, " (deleted)") == 0;
        found += named || unnamed;
    }
    closedir(dir);
    return found;
}

// Whether the folder's file system makes unnamed files (O_TMPFILE).
bool hasUnnamedFiles(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool makeDevice(const std::string &path, mode_t type, int major, int minor)
{
    return mknod(path.c_str(), type | 0600, makedev(major, minor)) == 0;
}

TEST(BenchOutputFiles, DevicesAreWrittenThroughNeverReplaced)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making device nodes needs root";
    const std::string folder = makeScratchFolder();
    if (!makeDevice(folder + "/null", S_IFCHR, 1, 3) || !makeDevice(folder + "/full", S_IFCHR, 1, 7) ||
        !makeDevice(folder + "/disk", S_IFBLK, 1, 1))
        GTEST_SKIP() << "mknod is not allowed here";
    for (const char *device : {"/null", "/full"}) {
        const int fd = open((folder + device).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            GTEST_SKIP() << "device nodes made here cannot be opened";
        close(fd);
    }

    BenchRun run = runShort(folder, {"--json", "null"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISCHR(statOf(folder + "/null").st_mode)) << "the device was replaced";

    run = runShort(folder, {"--json", "full"});
    EXPECT_EQ(run.status, 1) << "a full device is a failure";
    EXPECT_NE(run.err.find("cannot write 'full': No space left on device"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISCHR(statOf(folder + "/full").st_mode));

    run = runShort(folder, {"--pgm", "disk"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("'disk'"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISBLK(statOf(folder + "/disk").st_mode));

    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"disk", "full", "null"}));
    for (const char *device : {"/disk", "/full", "/null"})
        unlink((folder + device).c_str());
    rmdir(folder.c_str());
}

TEST(BenchOutputFiles, FifoGivesItsReaderTheWholeFile)
{
    const std::string folder = makeScratchFolder();
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
    // The reader is there before the run (a JSON report fits in the pipe),
    // and sees the end of the data once the writer has closed it, or at
    // once if no writer ever came.
    const int reader = open((folder + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETFL, 0);
    const BenchRun run = runShort(folder, {"--json", "fifo"});
    std::string received;
    char chunk[4096];
    ssize_t n;
    while ((n = read(reader, chunk, sizeof chunk)) > 0)
        received.append(chunk, static_cast<size_t>(n));
    close(reader);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reportProblem(received), "") << received;
    EXPECT_TRUE(S_ISFIFO(statOf(folder + "/fifo").st_mode));
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"fifo"});
}

TEST(BenchOutputFiles, SymlinksAreFollowedToTheirTargets)
{
    const std::string folder = makeScratchFolder();
    mkdir((folder + "/real").c_str(), 0755);
    writeFile(folder + "/real/old.json", "old", 0644);
    ASSERT_EQ(symlink("real/old.json", (folder + "/link.json").c_str()), 0);
    ASSERT_EQ(symlink("real/new.pgm", (folder + "/dangling.pgm").c_str()), 0);
    const BenchRun run = runShort(folder, {"--json", "link.json", "--pgm", "dangling.pgm"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISLNK(statOf(folder + "/link.json").st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(folder + "/dangling.pgm").st_mode));
    EXPECT_EQ(reportProblem(readFile(folder + "/real/old.json")), "");
    EXPECT_EQ(readFile(folder + "/real/new.pgm").rfind("P5\n64 16\n255\n", 0), 0u);
    EXPECT_EQ(folderEntries(folder + "/real"), (std::vector<std::string>{"new.pgm", "old.json"}));
}

TEST(BenchOutputFiles, RegularFilesKeepTheirPermissionsAndLinks)
{
    const std::string folder = makeScratchFolder();
    writeFile(folder + "/private.json", "old", 0600);
    writeFile(folder + "/linked.pgm", "old", 0640);
    ASSERT_EQ(link((folder + "/linked.pgm").c_str(), (folder + "/other-name.pgm").c_str()), 0);
    const BenchRun run = runShort(folder, {"--json", "private.json", "--pgm", "linked.pgm"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(statOf(folder + "/private.json").st_mode & 07777, 0600u);
    EXPECT_EQ(reportProblem(readFile(folder + "/private.json")), "");
    EXPECT_EQ(statOf(folder + "/linked.pgm").st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(folder + "/linked.pgm").st_nlink, 2u) << "the hard link was broken";
    EXPECT_EQ(readFile(folder + "/other-name.pgm").rfind("P5\n64 16\n255\n", 0), 0u);
    EXPECT_TRUE(temporaries(folder).empty());

    // Root may write a read-only file, as with the shell's >; it stays read-only.
    if (geteuid() == 0) {
        writeFile(folder + "/read-only.json", "old", 0444);
        const BenchRun again = runShort(folder, {"--json", "read-only.json"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(statOf(folder + "/read-only.json").st_mode & 07777, 0444u);
        EXPECT_EQ(reportProblem(readFile(folder + "/read-only.json")), "");
    }
}

// As the user nobody: a read-only file is refused and left alone, as the
// shell's > would; a writable file in a folder it may not write is written
// in place, as >> would reach it.
TEST(BenchOutputFiles, AnUnprivilegedUserWritesWhatItMayAndOnlyThat)
{
    if (!nobodyCanRun(MANDEL_BENCH_PATH))
        GTEST_SKIP() << "needs root and a user nobody who can reach the program";
    const std::string folder = makeScratchFolder();
    chmod(folder.c_str(), 0777);
    writeFile(folder + "/read-only.json", "keep", 0444);
    mkdir((folder + "/locked").c_str(), 0755);
    writeFile(folder + "/locked/open.json", "old", 0666);

    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.folder = folder;
    launch.asNobody = true;
    launch.env = {"OMP_NUM_THREADS=2"};
    launch.args = shortRunWith({"--json", "read-only.json"});
    Finished f = runToEnd(launch, 300.0);
    EXPECT_EQ(f.status, 2) << f.err;
    EXPECT_NE(f.err.find("cannot write 'read-only.json': Permission denied"), std::string::npos) << f.err;
    EXPECT_EQ(readFile(folder + "/read-only.json"), "keep");

    launch.args = shortRunWith({"--json", "locked/open.json"});
    f = runToEnd(launch, 300.0);
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(reportProblem(readFile(folder + "/locked/open.json")), "");
    EXPECT_EQ(statOf(folder + "/locked/open.json").st_uid, 0u) << "still root's file";
    EXPECT_EQ(folderEntries(folder + "/locked"), std::vector<std::string>{"open.json"});
}

// Standard output is named through /dev/fd here, not /dev/stdout: a
// program that replaced the files it writes would replace the machine's
// own /dev/stdout.
TEST(BenchOutputFiles, StandardOutputCarriesTheFileAndTheReportMovesToStandardError)
{
    for (const char *name : {"-", "/dev/fd/1"}) {
        SCOPED_TRACE(name);
        const std::string folder = makeScratchFolder();
        const BenchRun run = runShort(folder, {"--pgm", name, "--json", "r.json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("P5\n64 16\n255\n", 0), 0u);
        EXPECT_EQ(run.out.size(), std::string("P5\n64 16\n255\n").size() + 64 * 16);
        EXPECT_NE(run.err.find("frames/s"), std::string::npos) << "the report: " << run.err;
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"r.json"});
    }
}

TEST(BenchOutputFiles, TwoNamesForOneFileAreCaught)
{
    const std::string folder = makeScratchFolder();
    writeFile(folder + "/a.pgm", "old", 0644);
    ASSERT_EQ(symlink("a.pgm", (folder + "/sym.png").c_str()), 0);
    ASSERT_EQ(link((folder + "/a.pgm").c_str(), (folder + "/hard.json").c_str()), 0);
    const std::vector<std::string> pairs[] = {
        {"--json", "x.json", "--png", "./x.json"}, // not there yet
        {"--json", "x.json", "--png", folder + "/x.json"},
        {"--pgm", "a.pgm", "--png", "sym.png"},
        {"--pgm", "a.pgm", "--json", "hard.json"},
        {"--pgm", "-", "--json", "/dev/fd/1"},
    };
    for (const std::vector<std::string> &pair : pairs) {
        SCOPED_TRACE(pair[1] + " and " + pair[3]);
        const BenchRun run = runBench(folder, shortRunWith(pair), 2);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("the same file"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(folder + "/a.pgm"), "old");
        EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"a.pgm", "hard.json", "sym.png"}));
    }
}

const std::vector<std::string> LONG_RUN = {"--size", "64", "16", "--frames", "1000000", "--repeat", "1", "--quiet",
                                           "--json", "r.json", "--pgm", "f.pgm", "--png", "f.png"};

// Every signal whose default action ends the process, sent as kill(1)
// would: the run still dies of it, and its temporaries go first. (Under
// the sanitizers a segmentation fault, a bus error and an arithmetic fault
// are the sanitizer's to report.)
std::vector<int> endingSignals()
{
    std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                                SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP, SIGABRT,
                                SIGILL,  SIGRTMIN,  SIGRTMIN + 5, SIGRTMAX};
#ifndef MANDEL_SANITIZE
    signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
    return signals;
}

// No core files from the signals that would dump one.
void noCoreFiles()
{
    rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
}

Launch longRun(const std::string &folder, const std::vector<std::string> &args)
{
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = args;
    launch.folder = folder;
    launch.env = {"OMP_NUM_THREADS=2"};
    return launch;
}

TEST(BenchOutputFiles, NoTemporaryOutlivesASignal)
{
    noCoreFiles();
    // SIGKILL cannot be caught: only a temporary without a name is safe
    // from it.
    std::vector<int> signals = endingSignals();
    if (hasUnnamedFiles(makeScratchFolder()))
        signals.push_back(SIGKILL);
    else
        std::printf("SIGKILL not tried: this file system has no unnamed files (O_TMPFILE)\n");
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        const std::string folder = makeScratchFolder();
        Child child(longRun(folder, LONG_RUN));
        ASSERT_TRUE(pollUntil(60.0, [&] { return openTemporaries(child, folder) == 3; })) << child.err();
        child.signal(sig);
        ASSERT_TRUE(child.wait(60.0));
        EXPECT_TRUE(child.signaled && child.endSignal == sig) << "status " << child.status;
        EXPECT_TRUE(folderEntries(folder).empty()) << "left behind: " << folderEntries(folder)[0];
    }
    // Killed while it replaces an existing report: the old one stays,
    // alone and whole.
    if (std::find(signals.begin(), signals.end(), SIGKILL) != signals.end()) {
        const std::string folder = makeScratchFolder();
        writeFile(folder + "/r.json", "the old report\n", 0644);
        Child child(longRun(folder, LONG_RUN));
        ASSERT_TRUE(pollUntil(60.0, [&] { return openTemporaries(child, folder) == 3; })) << child.err();
        child.signal(SIGKILL);
        ASSERT_TRUE(child.wait(60.0));
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"r.json"});
        EXPECT_EQ(readFile(folder + "/r.json"), "the old report\n");
    }
}

// compare holds its Markdown's temporary while it waits at the FIFO for a
// reader to come.
TEST(BenchOutputFiles, NoTemporaryOutlivesASignalToCompare)
{
    noCoreFiles();
    const std::string folder = makeScratchFolder();
    ASSERT_EQ(runShort(folder, {"--json", "r.json"}).status, 0);
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
    for (int sig : {SIGQUIT, SIGUSR1, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        Child child(longRun(folder, {"compare", "r.json", "r.json", "--markdown", "c.md", "--html", "fifo"}));
        ASSERT_TRUE(pollUntil(60.0, [&] { return openTemporaries(child, folder) == 1; })) << child.err();
        child.signal(sig);
        ASSERT_TRUE(child.wait(60.0));
        EXPECT_TRUE(child.signaled && child.endSignal == sig) << "status " << child.status;
        EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"fifo", "r.json"}));
    }
}

// The output's folder moved away during the run: its temporary is removed,
// or put in place, where the folder now is.
TEST(BenchOutputFiles, AFolderMovedDuringTheRunKeepsNoTemporary)
{
    const std::string folder = makeScratchFolder();
    mkdir((folder + "/out").c_str(), 0755);
    Child child(longRun(folder, {"--size", "64", "16", "--frames", "1000000", "--repeat", "1", "--quiet", "--json",
                                 "out/r.json"}));
    ASSERT_TRUE(pollUntil(60.0, [&] { return openTemporaries(child, folder + "/out") == 1; })) << child.err();
    ASSERT_EQ(rename((folder + "/out").c_str(), (folder + "/moved").c_str()), 0);
    child.signal(SIGTERM);
    ASSERT_TRUE(child.wait(60.0));
    EXPECT_TRUE(child.signaled && child.endSignal == SIGTERM) << "status " << child.status;
    EXPECT_TRUE(folderEntries(folder + "/moved").empty()) << "left behind: " << folderEntries(folder + "/moved")[0];

    // The run waits at the FIFO, after the report's temporary was made,
    // until a reader comes; by then the report's folder has moved.
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
    Child held(longRun(folder, shortRunWith({"--json", "moved/r.json", "--html", "fifo"})));
    ASSERT_TRUE(pollUntil(60.0, [&] { return openTemporaries(held, folder + "/moved") == 1; })) << held.err();
    ASSERT_EQ(rename((folder + "/moved").c_str(), (folder + "/again").c_str()), 0);
    // Not blocking: a run that never came to the FIFO must not hold the test.
    const int reader = open((folder + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char chunk[4096];
    const bool ended = pollUntil(300.0, [&] {
        while (read(reader, chunk, sizeof chunk) > 0) {
        }
        return !held.running();
    });
    close(reader);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(held.exited && held.status == 0) << held.err();
    EXPECT_EQ(folderEntries(folder + "/again"), std::vector<std::string>{"r.json"});
    EXPECT_EQ(reportProblem(readFile(folder + "/again/r.json")), "");
}

// As `mandel-bench ... | head -1` does: the reader takes the first line
// and goes. The files are written before the report that meets the closed
// pipe.
TEST(BenchOutputFiles, AReaderThatLeavesEarlyCostsNoFile)
{
    const std::string folder = makeScratchFolder();
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    // Long enough that the reader has gone well before the report.
    launch.args = {"--size", "64", "16", "--frames", "1000", "--warmup", "0", "--repeat", "1", "--quiet",
                   "--json", "r.json", "--png", "f.png"};
    launch.folder = folder;
    launch.env = {"OMP_NUM_THREADS=2"};
    launch.outFd = pipeFds[1];
    Child child(launch);
    close(pipeFds[1]);
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
    }
    close(pipeFds[0]);
    ASSERT_TRUE(child.wait(300.0));
    EXPECT_TRUE(child.signaled && child.endSignal == SIGPIPE) << "status " << child.status;
    EXPECT_EQ(reportProblem(readFile(folder + "/r.json")), "");
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"f.png", "r.json"}));
}

TEST(BenchOutputFiles, NoTemporaryOutlivesAFailedStart)
{
    const std::string folder = makeScratchFolder();
    // --window without a display: SDL cannot start.
    BenchRun run = runBench(folder, shortRunWith({"--window", "--json", "r.json"}), 2, {"SDL_VIDEODRIVER", "DISPLAY"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("Couldn't initialize SDL: ", 0), 0u) << run.err;
    EXPECT_TRUE(folderEntries(folder).empty()) << "left behind: " << folderEntries(folder)[0];

#ifndef MANDEL_SANITIZE
    // An image too large for the memory the run may have: the allocation
    // throws, and the exception ends the run on one line.
    if (underEmulator())
        GTEST_SKIP() << "qemu does not hold the program it runs to the limit on its address space";
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = {"--size", "65520", "32764", "--frames", "1", "--json", "r.json", "--pgm", "f.pgm"};
    launch.folder = folder;
    launch.env = {"OMP_NUM_THREADS=2"};
    launch.addressSpace = 1LL << 30;
    const Finished f = runToEnd(launch, 300.0);
    EXPECT_FALSE(f.signaled) << "ended by signal " << f.signal;
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "mandel-bench: out of memory\n");
    EXPECT_TRUE(folderEntries(folder).empty()) << "left behind: " << folderEntries(folder)[0];
#endif
}

} // namespace

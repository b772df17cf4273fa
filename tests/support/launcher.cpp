/*
 * Starts a program in a forked child, follows it to its end and collects what it wrote. The
 * constructor builds the environment, arguments and output files before the fork, so the child
 * only sets up its descriptors, limits and identity before execve. After that everything turns on
 * running(), which drains the terminal, reaps without blocking and records how the child ended;
 * waiting, signalling and killing go through it. runToEnd chains these steps for callers that want
 * just the result.
 */
#include "launcher.h"

#include <filesystem>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment with the launch's changes.
std::vector<std::string> environmentFor(const std::vector<std::string> &changes)
{
    std::vector<std::string> result;
    for (char **e = environ; *e != nullptr; e++)
        result.push_back(*e);
    for (const std::string &c : changes) {
        // The '=' belongs to the compared prefix, so a change to HOME leaves HOMEPAGE=x alone. A
        // bare NAME has no '=', so substr takes it whole and it yields the same prefix; it then
        // erases without adding.
        const std::string name = c.substr(0, c.find('=')) + "=";
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](const std::string &e) { return e.compare(0, name.size(), name) == 0; }),
                     result.end());
        if (c.find('=') != std::string::npos)
            result.push_back(c);
    }
    return result;
}

// The result borrows the strings' own buffers, so texts must outlive it unchanged. The closing
// null is how execve finds the end of the list.
std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> result;
    for (std::string &t : texts)
        result.push_back(&t[0]);
    result.push_back(nullptr);
    return result;
}

// In the child, before exec: what a shell gives a foreground command.
void defaultSignals()
{
    // Ignored signals and the blocked mask both survive execve, so without this the program would
    // inherit them from the test runner.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

#ifdef MANDEL_TEST_EMULATOR
// A cross build's tests run under the emulator, which the kernel does not
// know of: a program built for this machine (an ELF file of its machine)
// must be started through it too. Others, such as the build machine's own
// browser or a shell script, start as they are.
#if defined(__aarch64__)
constexpr int THIS_MACHINE = EM_AARCH64;
#else
constexpr int THIS_MACHINE = EM_X86_64;
#endif

bool builtForThisMachine(const std::string &program)
{
    Elf64_Ehdr header;
    std::ifstream in(program, std::ios::binary);
    // A file that cannot be opened or is shorter than the header fails the read, and header is
    // then not looked at.
    return in.read(reinterpret_cast<char *>(&header), sizeof header) &&
           std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_machine == THIS_MACHINE;
}

void prependEmulator(std::vector<std::string> &args)
{
    if (!builtForThisMachine(args[0]))
        return;
    // Split at white space, so an emulator given with options becomes several leading arguments.
    // Its first word ends up as args[0], the file execve starts.
    std::istringstream words(MANDEL_TEST_EMULATOR);
    std::vector<std::string> emulator;
    for (std::string word; words >> word;)
        emulator.push_back(word);
    args.insert(args.begin(), emulator.begin(), emulator.end());
}
#endif

bool becomeNobody()
{
    const passwd *user = getpwnam("nobody");
    // The groups must go while the process is still root: after setuid it may no longer change
    // them.
    return user != nullptr && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 &&
           setuid(user->pw_uid) == 0;
}

} // namespace

bool pollUntil(double seconds, const std::function<bool()> &cond, double stepSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tested before the deadline, so cond runs at least once even with zero seconds, and once
        // more after the last sleep.
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(stepSeconds));
    }
}

namespace {

// The scratch folders of this test program, removed when it ends.
class ScratchFolders {
public:
    ~ScratchFolders()
    {
        for (const std::string &path : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    void add(const std::string &path) { paths.push_back(path); }

private:
    std::vector<std::string> paths;
};

} // namespace

std::string scratchFolder(const std::string &prefix)
{
    static ScratchFolders folders;
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        return "";
    folders.add(pattern);
    return pattern;
}

Child::Child(const Launch &launch)
{
    char pattern[] = "/tmp/mandel-child-XXXXXX";
    directory_ = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    outPath_ = directory_ + "/stdout";
    errPath_ = directory_ + "/stderr";
    std::vector<std::string> env = environmentFor(launch.env);
    std::vector<std::string> args = {launch.program};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
#ifdef MANDEL_TEST_EMULATOR
    prependEmulator(args);
#endif
    std::vector<char *> envp = pointers(env), argv = pointers(args);
    // Close-on-exec drops these descriptors in the started program, while the copies dup2 makes on
    // 1 and 2 lack the flag and stay open.
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    pid = launch.terminal ? forkpty(&terminal_, nullptr, nullptr, nullptr) : fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (launch.ownGroup)
            setpgid(0, 0);
        defaultSignals();
        if (!launch.terminal) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            dup2(launch.outFd >= 0 ? launch.outFd : out, 1);
            dup2(err, 2);
        } else if (launch.outFd >= 0) {
            dup2(launch.outFd, 1);
        }
        if (launch.addressSpace > 0) {
            const rlimit limit = {static_cast<rlim_t>(launch.addressSpace), static_cast<rlim_t>(launch.addressSpace)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // The folder is entered before the rights are dropped, so nobody needs no access to it for
        // this step. A relative program path is resolved from the new folder.
        if ((!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) || (launch.asNobody && !becomeNobody()))
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the static destructors; a plain exit here would remove the scratch folders
        // the parent still uses.
        _exit(127);
    }
    ownGroup_ = launch.ownGroup && pid > 0;
    if (ownGroup_)
        setpgid(pid, pid); // as the child does, whichever runs first
    close(out);
    close(err);
    // drainTerminal reads until nothing is left, which would block on a silent child without this
    // flag.
    if (terminal_ >= 0)
        fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
}

Child::~Child()
{
    kill();
    if (terminal_ >= 0)
        close(terminal_);
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
    rmdir(directory_.c_str());
}

void Child::reap(int waitStatus)
{
    // After exit(3) status is 3; after SIGKILL endSignal is 9 and status stays -1.
    if (WIFEXITED(waitStatus)) {
        exited = true;
        status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        signaled = true;
        endSignal = WTERMSIG(waitStatus);
    }
}

// A terminal must be read as the child writes, or it stops when full.
void Child::drainTerminal()
{
    if (terminal_ < 0)
        return;
    char chunk[4096];
    ssize_t n;
    // An empty terminal and one whose child has gone both end the loop with an error from read, so
    // neither is treated as a failure.
    while ((n = read(terminal_, chunk, sizeof chunk)) > 0)
        terminalText_.append(chunk, static_cast<size_t>(n));
}

bool Child::running()
{
    drainTerminal();
    if (pid <= 0 || exited || signaled)
        return false;
    int waitStatus = 0;
    if (waitpid(pid, &waitStatus, WNOHANG) != pid)
        return true;
    reap(waitStatus);
    // Picks up what the child wrote between the first drain and its end.
    drainTerminal();
    return false;
}

bool Child::wait(double seconds)
{
    return pollUntil(seconds, [&] { return !running(); });
}

void Child::signal(int sig)
{
    // An ended child is reaped by this check and its PID may be reused, so the signal is sent only
    // while it still runs.
    if (running())
        ::kill(pid, sig);
}

void Child::kill()
{
    if (running()) {
        ::kill(ownGroup_ ? -pid : pid, SIGKILL);
        int waitStatus = 0;
        // Can wait without a deadline, as SIGKILL cannot be caught or ignored.
        waitpid(pid, &waitStatus, 0);
        reap(waitStatus);
    }
}

std::string Child::out()
{
    drainTerminal();
    return terminal_ >= 0 ? terminalText_ : readWhole(outPath_);
}

std::string Child::err() const
{
    return readWhole(errPath_);
}

Finished runToEnd(const Launch &launch, double seconds)
{
    Child child(launch);
    Finished f;
    f.timedOut = !child.wait(seconds);
    child.kill();
    // On a timeout the SIGKILL came from here, so it is not reported as the program's own end,
    // though signal still holds 9.
    f.signaled = child.signaled && !f.timedOut;
    f.signal = child.endSignal;
    f.status = child.status;
    f.out = child.out();
    f.err = child.err();
    return f;
}

bool underEmulator()
{
#ifdef MANDEL_TEST_EMULATOR
    return true;
#else
    return false;
#endif
}

bool nobodyCanRun(const std::string &program)
{
    if (getpwnam("nobody") == nullptr || geteuid() != 0)
        return false;
    // Every folder on the way must let others through, and the program be
    // executable by them.
    std::string path = program;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
        return false;
    while (path.size() > 1) {
        // From /a/b/prog this visits /a/b, /a and /. The minimum length of 1 keeps the root's
        // slash, which ends the loop.
        path = path.substr(0, std::max<size_t>(path.rfind('/'), 1));
        if (stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}

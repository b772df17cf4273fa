/*
 * Forks and execs a program in a scratch folder, then polls for its end against a deadline on the
 * monotonic clock. Descriptors, folder and environment are changed in the child alone, so the
 * caller keeps its own.
 */
#include "run_program.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

static std::string scratchFolder()
{
    // Static, so later runs in this process share the folder and find what earlier ones left
    // there.
    static std::string folder;
    if (folder.empty()) {
        char name[] = "/tmp/mandel-fuzz-XXXXXX";
        if (mkdtemp(name) != nullptr)
            folder = name;
        else
            folder = "/tmp";
    }
    return folder;
}

static long long nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

RunResult runProgram(const std::string &path, const std::vector<std::string> &args, int timeoutMs)
{
    const std::string folder = scratchFolder();
    // These pointers borrow from path and args, which must stay unchanged until execv; the null
    // ends the list.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("OMP_NUM_THREADS", "2", 1);
        unsetenv("DISPLAY");
        execv(path.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }

    RunResult result;
    const long long deadline = nowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (nowMs() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            return result;
        }
        usleep(2000);
    }
    if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.signal = WTERMSIG(status);
    } else {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

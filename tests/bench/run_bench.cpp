#include "run_bench.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string makeScratchFolder()
{
    char name[] = "/tmp/mandel-bench-test-XXXXXX";
    return mkdtemp(name) ? name : "";
}

std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

static long long nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

BenchRun runProgram(const std::string &program, const std::string &folder, const std::vector<std::string> &args,
                    const std::vector<std::pair<std::string, std::string>> &env, int timeoutSeconds)
{
    const std::string base = folder + "/../" + folder.substr(folder.rfind('/') + 1);
    const std::string outPath = base + ".stdout", errPath = base + ".stderr";
    std::vector<std::string> copies(args);
    std::vector<char *> argv;
    std::string path = program;
    argv.push_back(&path[0]);
    for (std::string &a : copies)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0); // a group of its own, so that the deadline can end its children too
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto &[name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid); // as the child does, whichever runs first
    BenchRun run;
    int status = 0;
    const long long deadline = nowMs() + 1000LL * timeoutSeconds;
    while (pid > 0) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status))
                run.status = WEXITSTATUS(status);
            break;
        }
        if (done < 0)
            break;
        if (nowMs() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        usleep(5000);
    }
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

BenchRun runBench(const std::string &folder, const std::vector<std::string> &args, int threads)
{
    std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "dummy"}}; // --window without X
    if (threads > 0)
        env.emplace_back("OMP_NUM_THREADS", std::to_string(threads));
    return runProgram(MANDEL_BENCH_PATH, folder, args, env, 1200);
}

#include "run_bench.h"

#include <algorithm>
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

BenchRun runBench(const std::string &folder, const std::vector<std::string> &args, int threads,
                  const std::vector<std::string> &settings)
{
    const std::string outPath = folder + "/../" + folder.substr(folder.rfind('/') + 1) + ".stdout";
    const std::string errPath = folder + "/../" + folder.substr(folder.rfind('/') + 1) + ".stderr";
    std::vector<char *> argv;
    std::string program = MANDEL_BENCH_PATH;
    argv.push_back(&program[0]);
    std::vector<std::string> copies(args);
    for (std::string &a : copies)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1); // --window without an X server
        if (threads > 0)
            setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        for (const std::string &s : settings) {
            const size_t equals = s.find('=');
            if (equals == std::string::npos)
                unsetenv(s.c_str());
            else
                setenv(s.substr(0, equals).c_str(), s.substr(equals + 1).c_str(), 1);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    BenchRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

/*
 * Starts programs for the tests and turns how they ended into a BenchRun, with a few file helpers
 * beside that. Both runProgram and runBench fill a Launch, pass it to runToEnd with a deadline and
 * let ended() translate the result. Of the helpers only writeFile reports failure: a folder or
 * file that cannot be read comes back empty.
 */
#include "run_bench.h"

#include "launcher.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string makeScratchFolder()
{
    return scratchFolder("mandel-bench-test");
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
    // readdir promises no order; sorted, two listings of a folder can be compared with ==.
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
    // The flush comes before the stream is tested, so a write error that would otherwise surface
    // only in the destructor still reaches the caller.
    return static_cast<bool>(out.flush());
}

static BenchRun ended(const Finished &f)
{
    BenchRun run;
    // -1 cannot be mistaken for an exit status the tests expect, such as 0 or 2.
    run.status = f.signaled || f.timedOut ? -1 : f.status;
    run.signal = f.signal;
    run.timedOut = f.timedOut;
    run.out = f.out;
    run.err = f.err;
    return run;
}

BenchRun runProgram(const std::string &program, const std::string &folder, const std::vector<std::string> &args,
                    double timeoutSeconds)
{
    Launch launch;
    launch.program = program;
    launch.args = args;
    launch.folder = folder;
    launch.ownGroup = true; // a browser starts helpers of its own
    return ended(runToEnd(launch, timeoutSeconds));
}

BenchRun runBench(const std::string &folder, const std::vector<std::string> &args, int threads,
                  const std::vector<std::string> &env)
{
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = args;
    launch.folder = folder;
    launch.env = {"SDL_VIDEODRIVER=dummy"}; // --window without an X server
    if (threads > 0)
        launch.env.push_back("OMP_NUM_THREADS=" + std::to_string(threads));
    launch.env.insert(launch.env.end(), env.begin(), env.end());
    return ended(runToEnd(launch, 900.0));
}

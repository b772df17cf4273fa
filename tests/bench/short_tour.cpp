/*
 * Keeps one table of benchmark runs, each under a short name, and hands their results to tests as
 * ShortTour values. runSharedTours() runs the whole table in parallel and stores each run's output
 * and ending beside its reports. tour() reads such a stored run back through fromFixture(), or
 * runs the recipe itself in a scratch folder. The accessors at the end keep their tour in a
 * function-local static, so a process loads or runs it once, on first use.
 */
#include "short_tour.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Each tour: its name (its files' and its folder's), and how to run it in
// a folder.
struct TourRecipe {
    const char *name;
    std::function<BenchRun(const std::string &folder)> run;
};

BenchRun runTour(const std::string &folder, const std::vector<std::string> &options, const std::string &name,
                 int threads)
{
    std::vector<std::string> args = {"--size", std::to_string(SHORT_TOUR_WIDTH), std::to_string(SHORT_TOUR_HEIGHT),
                                     "--frames", "1250", "--repeat", "2", "--warmup", "1", "--scalar",
                                     "--json", name + ".json", "--markdown", name + ".md", "--html", name + ".html"};
    // The caller's options go last, after the ones every tour of this kind shares.
    args.insert(args.end(), options.begin(), options.end());
    return runBench(folder, args, threads);
}

BenchRun runDeepTour(const std::string &folder, const std::vector<std::string> &options, const std::string &name)
{
    // No --size here: the recipes pass it in their options, as the two deep tours differ in it.
    std::vector<std::string> args = {"--tour", "deep", "--frames", "1", "--json", name + ".json",
                                     "--markdown", name + ".md", "--html", name + ".html"};
    args.insert(args.end(), options.begin(), options.end());
    return runBench(folder, args, 2);
}

const std::vector<TourRecipe> &recipes()
{
    // Built on the first call and only read afterwards, so the references recipe() returns stay
    // valid and the threads of runSharedTours() can share it.
    static const std::vector<TourRecipe> all = {
        {"r", [](const std::string &f) { return runTour(f, {"--scaling"}, "r", 3); }},
        {"k", [](const std::string &f) { return runTour(f, {"--kernel", "all"}, "k", 2); }},
        {"d", [](const std::string &f) { return runDeepTour(f, {"--size", "32", "24"}, "d"); }},
        {"e", [](const std::string &f) { return runDeepTour(f, {"--size", "16", "4", "--check"}, "e"); }},
        {"a",
         [](const std::string &f) {
             // The report names are spelled out here and must match the recipe's name, since
             // tour() parses the JSON file called after it.
             return runBench(f,
                             {"--at", "3.7e-61", "1.000000000000000000000000000000000000000000000000000000000000021",
                              "1e-60", "--iterations", "1000", "--size", "24", "16", "--frames", "2", "--kernel",
                              "all", "--check", "--json", "a.json", "--markdown", "a.md", "--html", "a.html"},
                             2);
         }},
    };
    return all;
}

const TourRecipe &recipe(const std::string &name)
{
    for (const TourRecipe &r : recipes())
        if (name == r.name)
            return r;
    // An unknown name is a mistake in the calling code, so the process ends rather than run some
    // other tour.
    std::abort();
}

// How the run ended, kept beside its files: status, signal, timed out.
const char *const ENDING = "ending", *const OUT = "out", *const ERR = "err";

void keepRun(const std::string &folder, const BenchRun &run)
{
    // fromFixture() scans these three numbers in this order; status 0, signal 0 and no timeout
    // give "0 0 0".
    writeFile(folder + "/" + ENDING,
              std::to_string(run.status) + " " + std::to_string(run.signal) + " " + std::to_string(run.timedOut) + "\n");
    writeFile(folder + "/" + OUT, run.out);
    writeFile(folder + "/" + ERR, run.err);
}

// The fixture's copy of a tour, when CTest ran them: its files are copied
// to a folder of this test's own, which the test may add files to.
bool fromFixture(const std::string &name, ShortTour *t)
{
    const char *tours = std::getenv("MANDEL_BENCH_TOURS");
    if (tours == nullptr || *tours == '\0')
        return false;
    const std::string kept = std::string(tours) + "/" + name;
    int timedOut = 0;
    // With fewer than three numbers the stored run is not used. Whatever was scanned into t->run
    // by then is overwritten when tour() runs the recipe itself.
    if (std::sscanf(readFile(kept + "/" + ENDING).c_str(), "%d %d %d", &t->run.status, &t->run.signal, &timedOut) != 3)
        return false;
    t->run.timedOut = timedOut != 0;
    t->run.out = readFile(kept + "/" + OUT);
    t->run.err = readFile(kept + "/" + ERR);
    t->folder = makeScratchFolder();
    // The three files of keepRun() are already in t->run, so only the tour's own files are copied,
    // as if it had run here.
    for (const std::string &file : folderEntries(kept))
        if (file != ENDING && file != OUT && file != ERR)
            writeFile(t->folder + "/" + file, readFile(kept + "/" + file));
    return true;
}

ShortTour tour(const std::string &name)
{
    ShortTour t;
    if (!fromFixture(name, &t)) {
        t.folder = makeScratchFolder();
        t.run = recipe(name).run(t.folder);
    }
    // A failed run leaves json null, and its test can still look at status and err. Parsing with
    // exceptions off turns malformed text into a discarded value instead of a throw.
    if (t.run.status == 0)
        t.json = nlohmann::json::parse(readFile(t.folder + "/" + name + ".json"), nullptr, false);
    return t;
}

} // namespace

const ShortTour &shortTour()
{
    static const ShortTour t = tour("r");
    return t;
}

const ShortTour &kernelsTour()
{
    static const ShortTour t = tour("k");
    return t;
}

const ShortTour &deepTour()
{
    static const ShortTour t = tour("d");
    return t;
}

const ShortTour &checkedDeepTour()
{
    static const ShortTour t = tour("e");
    return t;
}

const ShortTour &deepAtView()
{
    static const ShortTour t = tour("a");
    return t;
}

// The folder must exist already: each thread makes only the one level below it.
bool runSharedTours(const std::string &folder)
{
    std::vector<std::thread> runs;
    bool ok = true;
    std::mutex lock;
    // Each thread has its own copy of the name; folder, ok and lock are captured by reference,
    // which holds because all threads are joined before this function returns.
    for (const TourRecipe &r : recipes())
        runs.emplace_back([&, name = std::string(r.name)] {
            // A folder of its own, emptied of an earlier suite run's files.
            const std::string own = folder + "/" + name;
            mkdir(own.c_str(), 0755);
            for (const std::string &file : folderEntries(own))
                unlink((own + "/" + file).c_str());
            const BenchRun run = recipe(name).run(own);
            // Stored before the status is looked at, so a failed tour also reaches the tests with
            // its status and error text, and they need not run it again.
            keepRun(own, run);
            // Guards ok and keeps the messages apart; the tours themselves run outside the lock.
            const std::lock_guard<std::mutex> held(lock);
            if (run.status != 0) {
                std::fprintf(stderr, "the tour %s ended with status %d: %s", name.c_str(), run.status, run.err.c_str());
                ok = false;
            }
        });
    for (std::thread &t : runs)
        t.join();
    return ok;
}

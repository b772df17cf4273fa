/*
 * Runs mandel-bench with several sets of options and keeps each run's folder, outcome and parsed
 * JSON for the tests to read. Each public function holds its result in a static, so the first call
 * pays for the run and later calls return the same object. The JSON is parsed only after status 0
 * and without exceptions, so a failed run still comes back and its status should be checked before
 * the JSON is read.
 */
#include "short_tour.h"

static ShortTour runTour(const std::vector<std::string> &options, const std::string &name, int threads)
{
    ShortTour t;
    t.folder = makeScratchFolder();
    // The name is the stem of all three reports: "r" gives r.json, r.md and r.html.
    std::vector<std::string> args = {"--size", std::to_string(SHORT_TOUR_WIDTH), std::to_string(SHORT_TOUR_HEIGHT),
                                     "--frames", "1250", "--repeat", "2", "--warmup", "1", "--scalar",
                                     "--json", name + ".json", "--markdown", name + ".md", "--html", name + ".html"};
    args.insert(args.end(), options.begin(), options.end());
    t.run = runBench(t.folder, args, threads);
    if (t.run.status == 0)
        t.json = nlohmann::json::parse(readFile(t.folder + "/" + name + ".json"), nullptr, false);
    return t;
}

const ShortTour &shortTour()
{
    static const ShortTour tour = runTour({"--scaling"}, "r", 3);
    return tour;
}

const ShortTour &kernelsTour()
{
    static const ShortTour tour = runTour({"--kernel", "all"}, "k", 2);
    return tour;
}

static ShortTour runDeepTour(const std::vector<std::string> &options, const std::string &name)
{
    ShortTour t;
    t.folder = makeScratchFolder();
    // No size is set here, unlike in runTour; each caller passes its own among the options.
    std::vector<std::string> args = {"--tour", "deep", "--frames", "1", "--json", name + ".json",
                                     "--markdown", name + ".md", "--html", name + ".html"};
    args.insert(args.end(), options.begin(), options.end());
    t.run = runBench(t.folder, args, 2);
    if (t.run.status == 0)
        t.json = nlohmann::json::parse(readFile(t.folder + "/" + name + ".json"), nullptr, false);
    return t;
}

const ShortTour &deepTour()
{
    static const ShortTour tour = runDeepTour({"--size", "32", "24"}, "d");
    return tour;
}

const ShortTour &checkedDeepTour()
{
    static const ShortTour tour = runDeepTour({"--size", "16", "4", "--check"}, "e");
    return tour;
}

const ShortTour &deepAtView()
{
    static const ShortTour view = [] {
        ShortTour t;
        t.folder = makeScratchFolder();
        // The coordinates are passed as text because the second differs from 1 far beyond the 16
        // or so digits a double holds; as a double it would become exactly 1.
        t.run = runBench(t.folder,
                         {"--at", "3.7e-61", "1.000000000000000000000000000000000000000000000000000000000000021",
                          "1e-60", "--iterations", "1000", "--size", "24", "16", "--frames", "2", "--kernel", "all",
                          "--check", "--json", "a.json", "--markdown", "a.md", "--html", "a.html"},
                         2);
        if (t.run.status == 0)
            t.json = nlohmann::json::parse(readFile(t.folder + "/a.json"), nullptr, false);
        return t;
    }();
    return view;
}

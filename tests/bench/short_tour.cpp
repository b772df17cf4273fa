#include "short_tour.h"

const ShortTour &shortTour()
{
    static const ShortTour tour = [] {
        ShortTour t;
        t.folder = makeScratchFolder();
        t.run = runBench(t.folder,
                         {"--size", std::to_string(SHORT_TOUR_WIDTH), std::to_string(SHORT_TOUR_HEIGHT), "--frames", "1250", "--repeat", "2", "--warmup", "1", "--scalar",
                          "--scaling", "--json", "r.json", "--markdown", "r.md", "--html", "r.html"},
                         3);
        if (t.run.status == 0)
            t.json = nlohmann::json::parse(readFile(t.folder + "/r.json"), nullptr, false);
        return t;
    }();
    return tour;
}

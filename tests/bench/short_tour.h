// The tours that many tests read, run once per suite run by the CTest
// fixture `bench_tours` (runSharedTours() into the folder that
// MANDEL_BENCH_TOURS then names), each test taking a copy of its files;
// run once per test process where there is no fixture. One short tour with
// every report: a tiny image, 1250 frames a phase (so
// that both precisions occur), two runs, three threads, the scalar baseline
// and the scaling runs, JSON, Markdown and HTML. And the same tour with
// every kernel side by side and the scalar baseline, on two threads.
#pragma once

#include "run_bench.h"

#include <nlohmann/json.hpp>

#include <string>

constexpr int SHORT_TOUR_WIDTH = 32, SHORT_TOUR_HEIGHT = 32; // square: a start view 3.2 wide, as at 480 x 360

struct ShortTour {
    std::string folder; // holds r.json, r.md and r.html
    BenchRun run;
    nlohmann::json json;
};

const ShortTour &shortTour();
const ShortTour &kernelsTour(); // k.json, k.md and k.html

// The deep tour at a tiny size, one frame a stop, on two threads, with
// d.json, d.md and d.html (well under a second); and the same at 16 x 4,
// where double lanes draw the first stop, checked against the direct
// render, with e.json, e.md and e.html (a few seconds of MPFR).
const ShortTour &deepTour();
const ShortTour &checkedDeepTour();

// An --at view past double precision (near i, 1e-60 wide, 24 x 16, two
// frames, every kernel, checked), with a.json, a.md and a.html; its run
// is what `run` holds.
const ShortTour &deepAtView();

// Runs every tour above into a folder of its own under `folder`, beside
// how each ended; false (saying why on standard error) if one failed.
bool runSharedTours(const std::string &folder);

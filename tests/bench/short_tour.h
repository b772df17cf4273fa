// One short tour with every report, run once per test process and shared
// by the tests that read its files: 64 x 48, 1250 frames a phase (so that
// both precisions occur), two runs, three threads, the scalar baseline and
// the scaling runs, JSON, Markdown and HTML.
#pragma once

#include "run_bench.h"

#include <nlohmann/json.hpp>

#include <string>

struct ShortTour {
    std::string folder; // holds r.json, r.md and r.html
    BenchRun run;
    nlohmann::json json;
};

const ShortTour &shortTour();

// The record of an explore view drawn by --at, which its JSON file holds
// and its Markdown and HTML are drawn from. The file keeps the schema of a
// run's report ("mandel-bench/1") and its context, with an "at_view" in
// place of the workload, frames and run sets of a run; compare does not
// read it. Members are named as the JSON keys; docs/json-report.md
// documents them.
#pragma once

#include "record/deep_tour_record.h"
#include "record/report_schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One kernel's runs of the view.
struct AtKernelRecord {
    std::string kernel;
    double frames_per_second = 0;                  // the median run's
    std::vector<double> frames_per_second_of_runs; // every run, in order
};

// The last deep frame: its reference orbit and skip steps.
struct AtDeepRecord {
    double reference_seconds = 0; // the time of the orbit it was drawn from
    double skipped_share = 0;     // of a direct render's iterations, those the skip steps passed over
    double perturbed_steps_per_pixel = 0;
    double restarts_per_pixel = 0; // rebases onto the start of the reference orbit
    double proved_share = 0;       // of the pixels, those proved inside before the lanes ran
};

struct AtViewRecord {
    std::string schema = REPORT_SCHEMA;
    ContextRecord context;
    std::string re, im; // the centre as given
    double view_width = 0;
    int budget = 0;
    std::string engine; // engineName(): "float", "double" or "deep"
    int frames = 0, warmup_frames = 0, repeat = 0;
    std::vector<AtKernelRecord> kernels; // in the order they ran
    bool deep = false;                   // drawn by the deep engine: then `deep_frame` holds its figures
    AtDeepRecord deep_frame;
    bool checked = false; // --check: then `check` holds the figures
    DeepCheckRecord check;
};

nlohmann::json atViewToJson(const AtViewRecord &view);

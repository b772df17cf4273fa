// The record of a deep tour (--tour deep), which its JSON file holds and
// its Markdown, its HTML page and compare read back. The file keeps the
// schema of a run's report ("mandel-bench/1") and its context, with a
// "deep_tour" in place of the workload, frames and run sets of a run.
// Members are named as the JSON keys; docs/json-report.md documents them.
#pragma once

#include "record/report_schema.h"
#include "run/deep_tour_run.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One stop: its frames together.
struct DeepStopRecord {
    std::string width; // as the tour gives it, "1e-100"
    int budget = 0;
    int frames = 0;
    double seconds = 0;           // the frames' time, reference orbits included
    double frames_per_second = 0; // frames / seconds
    int reference_orbits = 0;
    double reference_seconds = 0;
    double skipped_share = 0;     // of a direct render's iterations, those the skip steps passed over
    double work_per_second = 0;   // a direct render's iterations / seconds
    double work_ratio = 0;        // work_per_second / the brute-force rate
};

// --check: every frame against the direct render.
struct DeepCheckRecord {
    int frames = 0;
    long long pixels = 0;          // sampled, over all frames
    double exact_share = 1;        // of them, those with the direct render's count
    double worst_frame_share = 1;
    long long largest_difference = 0;
};

struct DeepTourRecord {
    std::string schema = REPORT_SCHEMA;
    ContextRecord context;
    std::string re, im;      // the tour's point
    int width = 0, height = 0;
    std::string kernel;      // the deep frames'
    std::string brute_force_kernel;
    double brute_force_iterations_per_second = 0;
    // The whole tour, as for a stop.
    int frames = 0;
    double seconds = 0, frames_per_second = 0;
    int reference_orbits = 0;
    double reference_seconds = 0, skipped_share = 0, work_per_second = 0, work_ratio = 0;
    std::vector<DeepStopRecord> stops;
    bool checked = false; // then `check` holds the figures
    DeepCheckRecord check;
};

DeepTourRecord deepTourRecord(const DeepTourRun &run);

// The check's figures as the record gives them (those of --at's report too).
DeepCheckRecord deepCheckRecord(const DeepCheck &check);
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DeepCheckRecord, frames, pixels, exact_share, worst_frame_share,
                                   largest_difference)

nlohmann::json deepTourToJson(const DeepTourRecord &tour);

// Throws ReportError on a document that is not a deep tour of this
// schema, with a number out of its range, or with whole-tour figures that
// are not those of its stops.
DeepTourRecord deepTourFromJson(const nlohmann::json &json);

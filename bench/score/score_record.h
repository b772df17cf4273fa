// The record of a score run, which its JSON file holds and every report
// of it and compare read back. The file keeps the schema of a run's
// report ("mandel-bench/1") and its context's keys, with a "score" in
// place of the workload, frames and run sets of a run. Members are named
// as the JSON keys.
#pragma once

#include "score/suite.h"

#include "record/report_schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One workload on one team.
struct ScoreWorkloadRecord {
    std::string workload;
    std::string team; // scoreTeamName()
    int threads = 0;  // 1, or the most the whole team may use
    bool team_adapts = false;
    int median_team = 0; // threads per frame over all its runs, the median
    int frames = 0;   // in one lap of its frames
    std::vector<double> frames_per_second_of_runs; // every run, in order
    std::vector<int> laps_of_runs;                 // laps each run drew, in order
    int first_counted_run = 0; // the WINDOW_RUNS runs from here count
    double frames_per_second = 0; // their median
    double spread = 0;            // theirs: (max - min) / median
    bool settled = false;         // within SPREAD_BOUND
    double other_busy_cpus = -1;  // over all its runs; < 0 unknown
    double reference_frames_per_second = 0;
    double ratio = 0; // frames_per_second / reference
    bool noisy = false;
    std::string digest; // FNV-1a over its frames' pixel digests, 16 hex digits
};

struct TeamScoreRecord {
    std::string team; // scoreTeamName()
    double score = 0;
    bool noisy = false;
    std::vector<std::string> noisy_workloads;
};

struct ScoreRecord {
    std::string schema = REPORT_SCHEMA;
    ContextRecord context; // the machine and the build; no image, workload or team of a run
    std::string suite = SCORE_SUITE_NAME;
    int version = SCORE_SUITE_VERSION;
    bool quick = false;
    std::string kernel;
    std::string reference; // REFERENCE_MACHINE
    std::vector<TeamScoreRecord> scores;        // one thread, all threads
    std::vector<ScoreWorkloadRecord> workloads; // each workload on one thread, then each on all threads

    // The score of a team (nullptr if absent).
    const TeamScoreRecord *scoreOf(const std::string &team) const;
};

nlohmann::json scoreToJson(const ScoreRecord &score);

// Whether a JSON document is a score rather than a run's report.
bool isScoreJson(const nlohmann::json &json);

// Throws ReportError on a file that is not a score of this schema.
ScoreRecord scoreFromJson(const nlohmann::json &json);
